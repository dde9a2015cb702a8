// CCodecTiff: the codec class of TIFF files (type 7). Every page is decoded at load into a data
// block of its own; page 0 is shown and bSelectPage shows another. The libtiff handle stays
// open after the load so that tags can be read, cut off from the caller's stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codecs/tiff/tiff_client.h"
#include "image/dib_image.h"

// What the one-strip writer stores: 8 bits per sample, no compression.
struct STTiffStripInfo {
    uint32_t nWidth;
    uint32_t nHeight;
    uint16_t nSamplesPerPixel;
    uint16_t nPlanarConfig;
    uint16_t nPhotometric;
};

// One uncompressed strip of `size` bytes as a whole TIFF file written into the stream from its
// start; true when libtiff took every byte.
bool bWriteTiffStrip(CStreamHolder* stream, const STTiffStripInfo& info, const void* data,
                     uint32_t size);

class CCodecTiff final : public CDibImage {
public:
    explicit CCodecTiff(CImageLibrary* owner) : CDibImage(owner) {}
    ~CCodecTiff() override;

    // Every page decoded; the caller's error object is never written.
    bool bLoadFromStream(CStreamHolder* stream, int32_t, CXError*) override {
        return bReadPages(stream, false);
    }
    // The pages counted, each with an empty data block.
    bool bLoadInfo(CStreamHolder* stream, int32_t, CXError*) override {
        return bReadPages(stream, true);
    }
    int32_t nGetFormatNameId() override { return 1084; }
    int32_t nGetTypeId() override { return 7; }
    int32_t nGetPageCount() override { return m_nPageCount; }
    int32_t nGetCurrentPage() override { return m_nCurrentPage; }
    bool bSelectPage(int32_t index) override;
    // Tags of the last directory read (the file's last page), whatever page is shown.
    bool bGetTag(int32_t tag, CVMValue* value) override;
    // That directory's tag numbers in file order, "\r\n" between them; "" without a handle.
    LPCWSTR pGetTagList() override;
    // Copies share the pages; they have no handle, so no tags.
    CImage* pClone() override;
    CImage* pDuplicate() override;

    // "II" followed by 42 little-endian or "MM" followed by 42 big-endian.
    static bool bMatchStream(CStreamHolder* stream);

private:
    bool bReadPages(CStreamHolder* stream, bool infoOnly);
    void ReleasePages();
    CCodecTiff* pCopyWith(CImageData* data);

    int32_t m_nPageCount = 1;
    int32_t m_nCurrentPage = 0;
    std::vector<CImageData*> m_pages;  // one reference each
    std::unique_ptr<STTiffClient> m_pClient;
    TiffPtr m_tiff;
    std::vector<uint16_t> m_directoryTags;
    std::u16string m_tagList;
};
