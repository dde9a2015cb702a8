#include "codecs/dib/packed_dib_layout.h"

#include "draw/dib_colour_table.h"

namespace {

// stride x rows, or UINT64_MAX when the product does not fit.
uint64_t nRowsBytes(uint64_t stride, uint64_t rows) {
    return rows != 0 && stride > UINT64_MAX / rows ? UINT64_MAX : stride * rows;
}

}  // namespace

bool bReadPackedDibLayout(const uint8_t* dib, uint64_t blockBytes, STPackedDibLayout* layout) {
    if (dib == nullptr || layout == nullptr || blockBytes < sizeof(BITMAPINFOHEADER)) {
        return false;
    }
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > blockBytes ||
        header->biWidth <= 0 || header->biHeight == 0 || header->biBitCount == 0) {
        return false;
    }
    // Headers longer than 40 bytes hold the masks themselves.
    const uint64_t masks =
        header->biCompression == BI_BITFIELDS && header->biSize == sizeof(BITMAPINFOHEADER)
            ? 3 * sizeof(DWORD)
            : 0;
    const uint64_t offset = uint64_t{header->biSize} + nDibColourTableSize(header) + masks;
    const uint64_t stride =
        (uint64_t{header->biBitCount} * uint64_t(header->biWidth) + 31) / 32 * 4;
    const uint64_t rows =
        header->biHeight < 0 ? uint64_t(-int64_t{header->biHeight}) : uint64_t(header->biHeight);
    const uint64_t image =
        header->biSizeImage != 0 ? header->biSizeImage : nRowsBytes(stride, rows);
    if (offset > blockBytes || image > blockBytes - offset) return false;
    *layout = {header, offset, image, stride, rows, header->biHeight < 0};
    return true;
}

bool bHasWholeRows(const STPackedDibLayout& layout, uint64_t blockBytes) {
    return layout.nPixelOffset <= blockBytes &&
           nRowsBytes(layout.nStride, layout.nRows) <= blockBytes - layout.nPixelOffset;
}
