/*
 * Checks that a data block's header and rows agree, describes them in an STDibSource, and uses
 * that description to turn source rectangles counted from the top into the ones StretchDIBits
 * expects.
 */
#include "image/drawing/dib_source.h"

#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "platform/win32/gdi.h"

bool bGetDibSource(const CDibData& data, STDibSource* source) {
    const BITMAPINFO* info = data.pGetHeader();
    if (!info || !data.pGetBits() || !source) return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // INT32_MIN has no positive counterpart, so negating it for nHeight would overflow.
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN) return false;
    const bool uncompressed =
        header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS;
    // The size of compressed rows does not follow from the dimensions, so only uncompressed ones
    // are checked.
    if (uncompressed && nDibPixelBytes(header) > data.nGetBitsBytes()) return false;
    source->pInfo = info;
    source->pBits = data.pGetBits();
    source->nWidth = header.biWidth;
    source->bTopDown = header.biHeight < 0;
    source->nHeight = source->bTopDown ? -header.biHeight : header.biHeight;
    source->nStride = nDibStride(header.biWidth, header.biBitCount, header.biPlanes);
    return true;
}

int StretchDibPart(HDC dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                   int32_t sw, int32_t sh, const STDibSource& source, const BITMAPINFO* info,
                   const void* bits, DWORD rop) {
    // Bottom-up rows count the source rectangle from the lowest row.
    const int32_t dibY = source.bTopDown ? sy : source.nHeight - sy - sh;
    // In a bottom-up block of 100 rows, sy 10 and sh 20 give dibY 70.
    return StretchDIBits(dc, dx, dy, dw, dh, sx, dibY, sw, sh, bits, info, DIB_RGB_COLORS, rop);
}
