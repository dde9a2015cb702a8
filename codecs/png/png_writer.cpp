/*
 * Three entry points check their input and describe it as one STPngRows record, which a shared
 * path then writes through libpng. The record points into the caller's pixels without copying
 * them, so these must stay in place until the write ends. The DIB and pixel-buffer writers go
 * through bWriteReporting and pass on libpng's message; the raw-row writer calls bWritePng
 * directly.
 */
#include "codecs/png/png_writer.h"

#include <png.h>

#include "codecs/dib/global_block.h"
#include "codecs/dib/packed_dib_layout.h"
#include "codecs/png/png_error_jump.h"
#include "codecs/png/png_structs.h"
#include "codecs/png/png_write_target.h"
#include "image/image_pixel_view.h"

namespace {

// The picture to write, top row first.
struct STPngRows {
    const uint8_t* pTopRow;
    // Negative for bottom-up rows, where the next row down lies earlier in memory.
    int64_t nStep;  // from one row to the next one down
    uint32_t nWidth;
    uint32_t nHeight;
    int nColourType;    // PNG_COLOR_TYPE_RGB or PNG_COLOR_TYPE_RGB_ALPHA
    // Excludes PNG_COLOR_TYPE_RGB_ALPHA, which needs the fourth byte.
    bool bStripFiller;  // 4-byte pixels written as RGB
    bool bHasKey;
    png_color_16 key;  // tRNS colour with bHasKey
};

// Top row and step of rows in memory: bottom-up ones start from the last row.
STPngRows RowsFrom(const uint8_t* bits, uint64_t stride, uint64_t rows, bool topDown) {
    // Width, colour type, filler and key stay zero here; the caller sets those it needs.
    STPngRows out{};
    const auto step = static_cast<int64_t>(stride);
    // Three bottom-up rows of 8 bytes start at offset 16 and step by -8. The row count must not be
    // 0, or the pointer would lie before the block.
    out.pTopRow = topDown ? bits : bits + (static_cast<int64_t>(rows) - 1) * step;
    out.nStep = topDown ? step : -step;
    out.nHeight = static_cast<uint32_t>(rows);
    return out;
}

// Inside bRunPngGuarded.
void WriteRows(png_structp png, png_infop info, STPngWriteTarget* target, const STPngRows& rows) {
    // The target is used by the callbacks until png_write_end returns, so it has to live in the
    // caller.
    png_set_write_fn(png, target, PngWriteData, PngFlushData);
    png_set_IHDR(png, info, rows.nWidth, rows.nHeight, 8, rows.nColourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (rows.bHasKey) png_set_tRNS(png, info, nullptr, 0, &rows.key);
    png_write_info(png, info);
    // The rows hold B, G, R while PNG stores R, G, B.
    png_set_bgr(png);
    // Must follow png_write_info: libpng looks here at the colour type that call put into the
    // write structure. Without the filler, 4-byte pixels would be read as 3-byte ones.
    if (rows.bStripFiller) png_set_filler(png, 0, PNG_FILLER_AFTER);
    const uint8_t* row = rows.pTopRow;
    for (uint32_t y = 0; y < rows.nHeight; ++y, row += rows.nStep) {
        png_write_row(png, row);
    }
    png_write_end(png, info);
}

// The whole write; false when a structure cannot be made, or (`raised` set) when libpng
// raised an error, its message then in `state`.
bool bWritePng(CStreamHolder* stream, const STPngRows& rows, STPngErrorState* state, bool* raised) {
    *raised = false;
    // Made outside the guarded body, so that a jump cannot skip the destructor.
    CPngWriteStructs structs(state);
    if (!structs.bValid()) return false;
    png_structp png = structs.pPng();
    png_infop info = structs.pInfo();
    STPngWriteTarget target{stream};
    *raised = !bRunPngGuarded(png, [&] { WriteRows(png, info, &target, rows); });
    return !*raised;
}

bool bWriteReporting(CStreamHolder* stream, const STPngRows& rows, CXError* error) {
    STPngErrorState state{};
    bool raised = false;
    if (bWritePng(stream, rows, &state, &raised)) return true;
    // Without a raised error there is no message: structures that could not be made give a plain
    // false.
    if (raised) ReportPngError(state.szMessage, error);
    return false;
}

}  // namespace

bool bWriteDibAsPng(CStreamHolder* stream, HGLOBAL dib, const STPngSaveOptions* options,
                    CXError* error) {
    if (stream == nullptr) return false;
    // Held to the end of the function, because the rows point into the locked block.
    CGlobalLock lock(dib);
    STPackedDibLayout layout{};
    if (!bReadPackedDibLayout(lock.pData(), lock.nSize(), &layout)) return false;
    const BITMAPINFOHEADER& header = *layout.pHeader;
    // The whole-rows test comes before any row pointer is formed, so libpng is not led past the
    // end of the block.
    if ((header.biBitCount != 24 && header.biBitCount != 32) ||
        (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) ||
        !bHasWholeRows(layout, lock.nSize())) {
        return false;
    }
    const STPngSaveOptions defaults{};
    const STPngSaveOptions& chosen = options != nullptr ? *options : defaults;

    STPngRows rows =
        RowsFrom(lock.pData() + layout.nPixelOffset, layout.nStride, layout.nRows, layout.bTopDown);
    rows.nWidth = static_cast<uint32_t>(header.biWidth);
    const bool alpha =
        chosen.nAlphaMode >= 1 && chosen.bSourceHasAlpha != 0 && header.biBitCount == 32;
    rows.nColourType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    // A 32-bit DIB written without alpha still has 4 bytes a pixel in memory, so libpng must drop
    // the last one.
    rows.bStripFiller = !alpha && header.biBitCount == 32;
    if (chosen.bTransparentColour != 0) {
        rows.bHasKey = true;
        // The lowest byte is red: 0x00FF8040 gives red 64, green 128 and blue 255.
        rows.key.red = static_cast<png_uint_16>(chosen.transparentColour & 0xFF);
        rows.key.green = static_cast<png_uint_16>((chosen.transparentColour >> 8) & 0xFF);
        rows.key.blue = static_cast<png_uint_16>((chosen.transparentColour >> 16) & 0xFF);
    }
    return bWriteReporting(stream, rows, error);
}

bool bWritePixelBufferAsPng(const CImagePixelView* view, CStreamHolder* stream, CXError* error) {
    if (view == nullptr || stream == nullptr || view->pBits == nullptr ||
        (view->nBitsPerPixel != 24 && view->nBitsPerPixel != 32) || view->nWidth <= 0 ||
        view->nHeight == 0) {
        return false;
    }
    // Bits rounded up to whole 32-bit units: a width of 5 at 24 bits gives 120 bits, hence 16
    // bytes.
    const uint64_t stride = (uint64_t{view->nBitsPerPixel} * uint64_t(view->nWidth) + 31) / 32 * 4;
    // A negative height marks rows stored top first.
    const bool topDown = view->nHeight < 0;
    // Widened before the sign change, so that -2147483648 can be negated too.
    const uint64_t height = topDown ? uint64_t(-int64_t{view->nHeight}) : uint64_t(view->nHeight);
    STPngRows rows = RowsFrom(view->pBits, stride, height, topDown);
    rows.nWidth = static_cast<uint32_t>(view->nWidth);
    rows.nColourType = view->nBitsPerPixel == 32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    return bWriteReporting(stream, rows, error);
}

bool bWriteRowsAsPng(CStreamHolder* stream, const uint8_t* bits, int32_t width, int32_t height,
                     bool alpha) {
    if (stream == nullptr || bits == nullptr || width <= 0 || height <= 0) return false;
    const uint64_t pixelBytes = alpha ? 4 : 3;
    // The same 4-byte padding, counted in bytes: a width of 5 without alpha gives 15, rounded up
    // to 16.
    const uint64_t stride = (pixelBytes * uint64_t(width) + 3) & ~uint64_t{3};
    STPngRows rows = RowsFrom(bits, stride, uint64_t(height), false);
    rows.nWidth = static_cast<uint32_t>(width);
    rows.nColourType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    // libpng's error callback still needs a place for its message, though the text is dropped
    // here.
    STPngErrorState state{};
    bool raised = false;
    return bWritePng(stream, rows, &state, &raised);
}
