/*
 * Builds packed DIBs, single blocks holding header, colour table or masks and then the rows, and
 * answers questions about them. One path copies an image's stored raster data into such a block;
 * the other lets GDI convert a DIB to 24 bits for writers that cannot take its depth. New blocks
 * belong to the caller, and a failed build gives null.
 */
#include "image/library/image_packed_dib.h"

#include <algorithm>
#include <cstring>

#include "codecs/dib/packed_dib_layout.h"
#include "draw/model/straight_alpha.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/image.h"
#include "image/image_facade.h"
#include "image/library/global_dib_block.h"
#include "image/library/image_encoders.h"
#include "platform/win32/gdi.h"

namespace {

bool bIsUncompressed(const BITMAPINFOHEADER& header) {
    return header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS;
}

// Bytes the writers expect between the header and the rows: the colour table, and the three
// masks that follow a 40-byte header for BI_BITFIELDS.
uint64_t nTableBytes(const BITMAPINFOHEADER& header) {
    uint64_t bytes = nDibColorTableBytes(&header);
    // Longer headers hold the masks inside themselves, so adding 12 bytes there would shift the
    // rows. With a 40-byte header and no colour table the rows start at 40 + 12 = 52.
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER))
        bytes += 3 * sizeof(DWORD);
    return bytes;
}

// Deletes a GDI bitmap at the end of a scope.
class CBitmapHandle {
public:
    explicit CBitmapHandle(HBITMAP bitmap) : m_hBitmap(bitmap) {}
    ~CBitmapHandle() {
        if (m_hBitmap != nullptr) DeleteObject(m_hBitmap);
    }
    // A copy would delete the same bitmap twice.
    CBitmapHandle(const CBitmapHandle&) = delete;
    CBitmapHandle& operator=(const CBitmapHandle&) = delete;
    HBITMAP hGet() const { return m_hBitmap; }

private:
    HBITMAP m_hBitmap;
};

}  // namespace

HGLOBAL hPackedDibFromImage(IImageFacade* image) {
    CImage* inner = image != nullptr ? image->pGetImage() : nullptr;
    CImageData* data = inner != nullptr ? inner->pGetData() : nullptr;
    if (data == nullptr || data->nGetKind() != kImageDataDib) return nullptr;
    const auto* dib = static_cast<const CDibData*>(data);
    const BITMAPINFO* info = dib->pGetHeader();
    const uint8_t* bits = dib->pGetBits();
    if (info == nullptr || bits == nullptr) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // The lower bound makes the header fields readable; the upper one keeps the copy of biSize
    // bytes inside the stored header.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > dib->nGetHeaderBytes())
        return nullptr;
    // biSizeImage may be 0 for BI_RGB, so uncompressed sizes are worked out from the header; only
    // compressed data relies on the field.
    const uint64_t imageBytes =
        bIsUncompressed(header) ? nDibPixelBytes(header) : uint64_t{header.biSizeImage};
    if (imageBytes == 0 || imageBytes > dib->nGetBitsBytes()) return nullptr;
    const uint64_t tableBytes = nTableBytes(header);
    const uint64_t total = header.biSize + tableBytes + imageBytes;

    CGlobalDibBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total));
    // Declared after the block, so it is destroyed, and the memory unlocked, first.
    CGlobalDibLock lock(block.hGet());
    uint8_t* out = lock.pData();
    if (out == nullptr) return nullptr;
    std::memcpy(out, info, header.biSize);
    uint64_t storedTable = 0;
    const uint8_t* table = pDibTableBytes(info, dib->nGetHeaderBytes(), &storedTable);
    // A table stored short stays zero (black) past its end rather than being read past it.
    if (table != nullptr)
        std::memcpy(out + header.biSize, table, std::min(storedTable, tableBytes));
    std::memcpy(out + header.biSize + tableBytes, bits, imageBytes);
    // Files hold straight colours.
    if (dib->bIsPremultiplied() && header.biBitCount == 32) {
        uint8_t* pixels = out + header.biSize + tableBytes;
        // Rows of 32-bit pixels have no padding, so bytes / 4 is the pixel count: 10 x 10 pixels
        // give 400 / 4 = 100.
        UnpremultiplyPixels(pixels, pixels, imageBytes / 4);
    }
    if (bIsUncompressed(header))
        reinterpret_cast<BITMAPINFOHEADER*>(out)->biSizeImage = static_cast<DWORD>(imageBytes);
    return block.hRelease();
}

uint16_t nDibBitCount(HGLOBAL dib) {
    CGlobalDibLock lock(dib);
    if (lock.nSize() < sizeof(BITMAPINFOHEADER)) return 0;
    BITMAPINFOHEADER header;
    std::memcpy(&header, lock.pData(), sizeof(header));
    return header.biBitCount;
}

// False for an 8-bit DIB, for example, which makes the PNG saver convert it with
// hPackedDibAt24Bits first.
bool bIsPngWritableDib(HGLOBAL dib) {
    CGlobalDibLock lock(dib);
    if (lock.nSize() < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, lock.pData(), sizeof(header));
    return bIsUncompressed(header) && (header.biBitCount == 24 || header.biBitCount == 32);
}

HGLOBAL hPackedDibAt24Bits(HGLOBAL dib) {
    CGlobalDibLock lock(dib);
    STPackedDibLayout layout{};
    // SetDIBits is not told the size of the source block, so the rows must be known to be whole
    // before it reads them.
    if (!bReadPackedDibLayout(lock.pData(), lock.nSize(), &layout) ||
        !bIsUncompressed(*layout.pHeader) || !bHasWholeRows(layout, lock.nSize()))
        return nullptr;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(lock.pData());
    const BITMAPINFOHEADER& header = info->bmiHeader;

    BITMAPINFO target{};
    target.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    target.bmiHeader.biWidth = header.biWidth;
    target.bmiHeader.biHeight = header.biHeight;
    target.bmiHeader.biPlanes = 1;
    target.bmiHeader.biBitCount = 24;
    target.bmiHeader.biCompression = BI_RGB;
    void* sectionBits = nullptr;
    CBitmapHandle section(
        CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &sectionBits, nullptr, 0));
    if (section.hGet() == nullptr) return nullptr;
    // GDI expands palette indices and masked pixels here; it returns the number of rows set, so 0
    // is failure.
    if (SetDIBits(nullptr, section.hGet(), 0, static_cast<UINT>(layout.nRows),
                  lock.pData() + layout.nPixelOffset, info, DIB_RGB_COLORS) == 0)
        return nullptr;
    return hBitmapToPackedDib(section.hGet(), 24);
}
