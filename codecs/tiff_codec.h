// CCodecTiff: the codec class of TIFF files (type 7), one image per page. Its decoder is not
// part of the library yet: decoding answers false, and the object shows one page.
#pragma once

#include <cstdint>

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

    bool bLoadFromStream(CStreamHolder*, int32_t, CXError*) override { return false; }
    int32_t nGetFormatNameId() override { return 1084; }
    int32_t nGetTypeId() override { return 7; }
    int32_t nGetPageCount() override { return m_nPageCount; }
    int32_t nGetCurrentPage() override { return m_nCurrentPage; }

    // "II" followed by 42 little-endian or "MM" followed by 42 big-endian.
    static bool bMatchStream(CStreamHolder* stream);

private:
    int32_t m_nPageCount = 1;
    int32_t m_nCurrentPage = 0;
};
