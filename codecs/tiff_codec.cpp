/*
 * Holds the pages of a TIFF file as reference-counted data blocks and answers tag queries from a
 * libtiff handle kept after the load. Both load forms run through bReadPages, which drops the old
 * state, walks the directory chain, fills one block per page, notes the last directory's tags and
 * then cuts the handle off from the stream before it attaches page 0. Copies share the page blocks
 * by taking references of their own. bWriteTiffStrip stands apart and writes a small file in a
 * single strip.
 */
#include "codecs/tiff_codec.h"

#include <tiffio.h>

#include <cstdint>
#include <new>
#include <unordered_set>

#include "codecs/stream_probe.h"
#include "codecs/tiff/tiff_page.h"
#include "codecs/tiff/tiff_tags.h"
#include "foundation/stream_holder.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"

namespace {

// Pages and pixels one file may bring: every page is decoded at load.
constexpr size_t kMaxTiffPages = 4096;
// The limit for a single image also bounds all pages of a file together.
constexpr uint64_t kMaxTiffTotalPixels = kMaxDibPixels;

}  // namespace

bool CCodecTiff::bMatchStream(CStreamHolder* stream) {
    uint8_t head[8] = {};
    if (nReadStreamHead(stream, head, sizeof(head)) < 8) return false;
    return (head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
           (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42);
}

CCodecTiff::~CCodecTiff() {
    ReleasePages();
}

// Gives back the one reference held per entry; clearing the list keeps a second call from
// releasing them again.
void CCodecTiff::ReleasePages() {
    for (CImageData* page : m_pages)
        if (page) page->Release();
    m_pages.clear();
}

bool CCodecTiff::bReadPages(CStreamHolder* stream, bool infoOnly) {
    // The handle goes before its client record, because closing it may still call the procedures
    // that read the record. The members are declared in the order that gives the same sequence on
    // destruction. Pages and tags of an earlier file are gone even if this load fails.
    m_tiff.reset();
    m_pClient.reset();
    m_directoryTags.clear();
    m_tagList.clear();
    ReleasePages();
    if (stream == nullptr) return false;
    auto client = std::make_unique<STTiffClient>();
    client->pStream = stream;
    TiffPtr tiff = TiffOpenStream(client.get(), "r");
    if (!tiff) return false;

    // One walk along the chain; a directory seen before ends it, as does the page cap.
    std::vector<uint64_t> offsets;
    std::unordered_set<uint64_t> seen;
    do {
        const uint64_t offset = TIFFCurrentDirOffset(tiff.get());
        // A chain that runs from A to B and back to A ends with two pages. Without the set such a
        // loop would run on until the page cap.
        if (!seen.insert(offset).second || offsets.size() == kMaxTiffPages) break;
        offsets.push_back(offset);
    } while (TIFFReadDirectory(tiff.get()));
    m_nPageCount = static_cast<int32_t>(offsets.size());

    uint64_t totalPixels = 0;
    for (uint64_t offset : offsets) {
        CImageData* data = pNewDibData();
        if (data == nullptr) return false;
        // The list's reference is taken and the block stored before any decoding, so ReleasePages
        // can give it back after an early return.
        data->AddRef();
        m_pages.push_back(data);
        if (infoOnly) continue;
        // The walk has left the handle at the chain's end, so each page is reached again by its
        // noted offset.
        if (!TIFFSetSubDirectory(tiff.get(), offset)) return false;
        // Added up before decoding, so the page that breaks the limit is never unpacked.
        totalPixels += nTiffPagePixels(tiff.get());
        if (totalPixels > kMaxTiffTotalPixels) return false;
        if (!bDecodeTiffPage(tiff.get(), static_cast<CDibData*>(data))) return false;
    }
    if (m_pages.empty()) return false;
    if (!infoOnly) {
        // The tag list reads the directory the tags come from, while the stream is still ours.
        m_directoryTags = TiffDirectoryTags(stream, TIFFCurrentDirOffset(tiff.get()),
                                            TIFFIsBigEndian(tiff.get()) != 0);
    } else if (TIFFSetSubDirectory(tiff.get(), offsets.back())) {
        // The walk may have ended on a repeated directory or a failed read, so the handle was
        // first put back on the last page listed. A full load is already there after decoding it.
        m_directoryTags =
            TiffDirectoryTags(stream, offsets.back(), TIFFIsBigEndian(tiff.get()) != 0);
    }
    // The handle outlives the load but not the caller's stream.
    client->pStream = nullptr;
    // libtiff keeps the record's address, which does not change when the unique_ptr is moved.
    m_pClient = std::move(client);
    m_tiff = std::move(tiff);

    AttachData(m_pages[0]);
    const CDibData* first = static_cast<const CDibData*>(m_pages[0]);
    if (const BITMAPINFO* header = first->pGetHeader()) {
        const RECT whole = {0, 0, header->bmiHeader.biWidth, header->bmiHeader.biHeight};
        SetSourceRect(&whole);
    }
    SetDeviceFrame(0);
    return true;
}

bool CCodecTiff::bSelectPage(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_pages.size() || !m_pages[index]) return false;
    m_nCurrentPage = index;
    AttachData(m_pages[index]);
    // A block without a header, as an info-only load may leave, keeps the source rectangle as it
    // was.
    if (const BITMAPINFO* header = static_cast<const CDibData*>(m_pages[index])->pGetHeader()) {
        const RECT whole = {0, 0, header->bmiHeader.biWidth, header->bmiHeader.biHeight};
        SetSourceRect(&whole);
    }
    DropDeviceBitmap();
    return true;
}

bool CCodecTiff::bGetTag(int32_t tag, CVMValue* value) {
    if (!m_tiff || tag == 0x10000) return false;
    return bTiffTagValue(m_tiff.get(), tag, value);
}

// The text is built on the first call and kept. The pointer leads into m_tagList, so it holds
// until the next load or the end of this object.
LPCWSTR CCodecTiff::pGetTagList() {
    if (!m_tiff) return u"";
    if (m_tagList.empty()) {
        std::unordered_set<uint16_t> listed;
        for (uint16_t tag : m_directoryTags) {
            // A repeated tag is listed once, at its first place: 256, 257, 256 gives 256 and 257.
            if (!listed.insert(tag).second) continue;
            if (!m_tagList.empty()) m_tagList += u"\r\n";
            for (char c : std::to_string(tag))
                m_tagList += static_cast<char16_t>(c);
        }
    }
    return m_tagList.c_str();
}

// The attached data may be a shared page or a separate block; the page list is shared in either
// case, with one more reference for each page.
CCodecTiff* CCodecTiff::pCopyWith(CImageData* data) {
    CCodecTiff* copy = new (std::nothrow) CCodecTiff(pGetOwner());
    if (copy == nullptr) return nullptr;
    copy->AttachData(data);
    CopyRasterCloneFields(*copy);
    copy->m_nPageCount = m_nPageCount;
    copy->m_nCurrentPage = m_nCurrentPage;
    for (CImageData* page : m_pages) {
        if (page) page->AddRef();
        copy->m_pages.push_back(page);
    }
    return copy;
}

CImage* CCodecTiff::pClone() {
    return pCopyWith(pGetData());
}

// Only the data now shown is copied in depth. The copy's page list still refers to the shared
// blocks, so selecting a page there attaches a shared one.
CImage* CCodecTiff::pDuplicate() {
    const CImageData* data = pGetData();
    CImageData* deep = data ? data->pDuplicate() : nullptr;
    if (deep == nullptr) return nullptr;
    CCodecTiff* copy = pCopyWith(deep);
    // Runs also when pCopyWith returned null, so the new block is not leaked.
    deep->Release();  // the copy holds the only reference
    return copy;
}

bool bWriteTiffStrip(CStreamHolder* stream, const STTiffStripInfo& info, const void* data,
                     uint32_t size) {
    if (stream == nullptr || data == nullptr) return false;
    // A little-endian TIFF header with a directory offset of 0. The stream is then rewound, so
    // libtiff starts at its beginning.
    static const uint8_t kHeader[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
    uint32_t written = 0;
    if (!stream->bWrite(kHeader, sizeof(kHeader), &written) || written != sizeof(kHeader) ||
        !stream->bSeek(0, kSeekBegin)) {
        return false;
    }
    STTiffClient client{stream};
    TiffPtr tiff = TiffOpenStream(&client, "w");
    if (!tiff) return false;
    TIFFCreateDirectory(tiff.get());
    TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, info.nWidth);
    TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, info.nHeight);
    TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, info.nSamplesPerPixel);
    TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, info.nPlanarConfig);
    TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, info.nPhotometric);
    // Rows per strip is not set, so libtiff's default of one strip for the whole image applies and
    // strip 0 takes all the data. The cast is needed because libtiff's parameter is not const.
    const tmsize_t stored = TIFFWriteEncodedStrip(tiff.get(), 0, const_cast<void*>(data), size);
    // Closed while the client record on the stack still exists.
    tiff.reset();  // writes the directory
    return stored == static_cast<tmsize_t>(size);
}
