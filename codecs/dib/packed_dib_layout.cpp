/*
 * Checks a packed DIB against the size of its memory block and works out where the pixels start
 * and how many bytes they take. bReadPackedDibLayout fills the layout only when all checks pass;
 * its header pointer points into the block, so the block must stay locked while the layout is
 * used. bHasWholeRows adds a check on such a layout for code that needs full uncompressed rows.
 */
#include "codecs/dib/packed_dib_layout.h"

#include <algorithm>

#include "codecs/dib/global_block.h"
#include "draw/dib_colour_table.h"
#include "image/dib_geometry.h"

namespace {

// stride x rows, or UINT64_MAX when the product does not fit.
uint64_t nRowsBytes(uint64_t stride, uint64_t rows) {
    // Dividing first detects the overflow without performing it, and the saturated result then
    // fails any comparison with a limit.
    return rows != 0 && stride > UINT64_MAX / rows ? UINT64_MAX : stride * rows;
}

bool bIsKnownHeaderSize(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

bool bIsDibBitCount(uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool bFitsCompression(uint32_t compression, uint16_t bits) {
    switch (compression) {
        case BI_RGB:
            return true;
        case BI_RLE8:
            return bits == 8;
        case BI_RLE4:
            return bits == 4;
        case BI_BITFIELDS:
            return bits == 16 || bits == 32;
        default:
            return false;
    }
}

// Indexed depths name at most 2^bits colours; a table after direct colours is only a hint
// for palette devices and has no use beyond 256 entries.
uint64_t nMaxColoursUsed(uint16_t bits) {
    return bits <= 8 ? uint64_t{1} << bits : 256;
}

}  // namespace

bool bReadPackedDibLayout(const uint8_t* dib, uint64_t blockBytes, STPackedDibLayout* layout) {
    if (dib == nullptr || layout == nullptr || blockBytes < sizeof(BITMAPINFOHEADER)) {
        return false;
    }
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    const uint16_t bits = header->biBitCount;
    if (!bIsKnownHeaderSize(header->biSize) || header->biSize > blockBytes ||
        !bIsDibBitCount(bits) || !bFitsCompression(header->biCompression, bits) ||
        header->biClrUsed > nMaxColoursUsed(bits) || header->biWidth <= 0 ||
        header->biHeight == 0) {
        return false;
    }
    // Widened to 64 bits before negating, because the lowest 32-bit height has no positive 32-bit
    // counterpart.
    const uint64_t rows =
        header->biHeight < 0 ? uint64_t(-int64_t{header->biHeight}) : uint64_t(header->biHeight);
    const uint64_t width = uint64_t(header->biWidth);
    // Rows are padded to 4 bytes: 5 pixels at 24 bits give (120 + 31) / 32 * 4 = 16.
    const uint64_t stride = (uint64_t{bits} * width + 31) / 32 * 4;
    // Must precede the plain stride x rows product below, which relies on this limit not to wrap.
    if (width * rows > kMaxDibPixels || nRowsBytes(stride, rows) > kMaxDibBytes) return false;
    // Headers longer than 40 bytes hold the masks themselves.
    const uint64_t masks =
        header->biCompression == BI_BITFIELDS && header->biSize == sizeof(BITMAPINFOHEADER)
            ? 3 * sizeof(DWORD)
            : 0;
    const uint64_t offset = uint64_t{header->biSize} + nDibColourTableSize(header) + masks;
    // Uncompressed rows are all there whatever biSizeImage says; compressed ones take it.
    const bool compressed = header->biCompression == BI_RLE8 || header->biCompression == BI_RLE4;
    const uint64_t rowsBytes = stride * rows;
    // With rows of 32 bytes in total, a size field of 0 gives 32 and one of 40 gives 40.
    // Compressed data with a size of 0 must also fill the full 32.
    uint64_t image = std::max<uint64_t>(header->biSizeImage, rowsBytes);
    if (compressed && header->biSizeImage != 0) image = header->biSizeImage;
    // Subtracts instead of adding offset and image, so nothing can wrap; the offset test has to
    // come first.
    if (offset > blockBytes || image > blockBytes - offset) return false;
    *layout = {header, offset, image, stride, rows, header->biHeight < 0};
    return true;
}

// Can be false for a valid layout: RLE data may be shorter than its expanded rows.
bool bHasWholeRows(const STPackedDibLayout& layout, uint64_t blockBytes) {
    return layout.nPixelOffset <= blockBytes &&
           nRowsBytes(layout.nStride, layout.nRows) <= blockBytes - layout.nPixelOffset;
}

bool bIsValidPackedDib(HGLOBAL dib) {
    // A block that cannot be locked yields a null pointer and size 0, which the reader refuses.
    CGlobalLock lock(dib);
    STPackedDibLayout layout{};
    return bReadPackedDibLayout(lock.pData(), lock.nSize(), &layout);
}
