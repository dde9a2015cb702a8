/*
 * Turns a premultiplied 32-bit block back into straight colours in place, touching no more rows
 * than the block holds.
 */
#include "image/alpha_pixels.h"

#include <algorithm>

#include "draw/model/straight_alpha.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"

void StraightenDibData(CDibData* data) {
    if (data == nullptr || !data->bIsPremultiplied()) return;
    // The mark is cleared before the remaining checks, so a block of another depth also ends up
    // marked straight, its bytes unchanged.
    data->SetPremultiplied(false);
    const BITMAPINFO* info = data->pGetHeader();
    if (info == nullptr || data->pGetBits() == nullptr) return;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biBitCount != 32 || header.biWidth <= 0) return;
    const uint64_t stride = static_cast<uint64_t>(nDibStride(header.biWidth, 32, 1));
    const uint64_t height = header.biHeight < 0 ? -int64_t{header.biHeight} : header.biHeight;
    // Whole rows alone are converted: width 10, height 4 and 100 held bytes give stride 40, 2 rows
    // and 20 pixels.
    const uint64_t rows = std::min(height, data->nGetBitsBytes() / stride);
    UnpremultiplyPixels(data->pGetBits(), data->pGetBits(), rows * stride / 4);
}
