/*
 * Holds the steps around a raster decoder: getting the stream's bytes, preparing the data block to
 * decode into, and premultiplying the result. bAllocDibData writes the header from which
 * PremultiplyAlpha later takes depth and geometry. Premultiplying must run once per decoded image,
 * after the pixels are complete, because a second pass would scale the colours by alpha again.
 */
#include "codecs/codec_helpers.h"

#include <algorithm>
#include <cstring>

#include "foundation/mem_block.h"
#include "foundation/stream_holder.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/dib_image.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

STMemoryRange& ReadWholeStream(CStreamHolder* stream, STMemoryRange& range, CMemBlock* block) {
    range = {nullptr, 0};
    IXStream* inner = stream ? stream->pGetStream() : nullptr;
    if (!inner) return range;
    const int64_t size = inner->nSeekEnd();
    // GetRangeData is given a 32-bit size: a stream of exactly 2^32 bytes would be cast to 0, so
    // such sizes end here with the empty range.
    if (size <= 0 || size >= (int64_t{1} << 32)) return range;
    return inner->GetRangeData(range, 0, static_cast<uint32_t>(size), block);
}

uint32_t nBitmapInfoSize(int32_t bitsPerPixel) {
    if (bitsPerPixel == 32) return 52;
    // The table has 2^bits entries of 4 bytes: 1 bit gives 40 + 8 = 48, 8 bits give 40 + 1024 =
    // 1064.
    if (bitsPerPixel >= 1 && bitsPerPixel <= 8) return 40 + (4u << bitsPerPixel);
    return 40;
}

// Both blocks are allocated before the data block or the image is changed, so a failure leaves
// them as they were.
bool bAllocDibData(CDibImage& image, CDibData* data, int32_t width, int32_t height,
                   int64_t rowBytes, bool alpha) {
    if (!data || width <= 0 || height <= 0 || rowBytes <= 0) return false;
    const int32_t bits = alpha ? 32 : 24;
    if (rowBytes < nDibStride(width, static_cast<uint16_t>(bits), 1)) return false;
    if (uint64_t(width) * uint64_t(height) > kMaxDibPixels) return false;
    const uint64_t bytes = uint64_t(rowBytes) * uint64_t(height);
    CByteBlock rows = pAllocBytes(bytes, true);
    if (!rows) return false;
    const uint32_t headerBytes = nBitmapInfoSize(bits);
    CByteBlock header = pAllocBytes(headerBytes, true);
    if (!header) return false;  // the rows go with their block
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(header.get());
    info->biSize = sizeof(BITMAPINFOHEADER);
    info->biWidth = width;
    info->biHeight = height;
    info->biPlanes = 1;
    info->biBitCount = static_cast<uint16_t>(bits);
    info->biCompression = BI_RGB;
    info->biSizeImage = static_cast<DWORD>(bytes);
    data->SetHeader(std::move(header), headerBytes);
    data->SetBits(std::move(rows), bytes);
    data->SetSize(width, height);
    const RECT whole = {0, 0, width, height};
    image.SetSourceRect(&whole);
    image.SetFrameSourceRect(whole);
    image.SetDeviceFrame(0);
    image.SetAlpha(alpha);
    return true;
}

namespace {

// The vector path needs SSE2 (every x86-64 processor has it); elsewhere every row takes the
// exact path.
#if defined(__SSE2__)
constexpr bool kVectorPremultiply = true;
#else
constexpr bool kVectorPremultiply = false;
#endif

// Division by 255 truncates: 200 at alpha 128 gives 25600 / 255 = 100. Opaque pixels are skipped
// because the formula would return them unchanged.
void PremultiplyExact(uint8_t* pixel, int32_t count) {
    for (int32_t i = 0; i < count; ++i, pixel += 4) {
        const uint32_t alpha = pixel[3];
        if (alpha == 255) continue;
        for (int32_t c = 0; c < 3; ++c) {
            pixel[c] = alpha == 0 ? 0 : static_cast<uint8_t>(pixel[c] * alpha / 255);
        }
    }
}

// Four pixels at a time: (c x a + 255) >> 8 in 16-bit lanes, alpha kept.
void PremultiplyRounded(uint8_t* pixel, int32_t count) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The bias keeps opaque pixels exact and still fits 16 unsigned bits: 255 x 255 + 255 = 65280,
    // and 65280 >> 8 = 255. Small values can differ from the exact path: 1 at alpha 1 gives 256 >>
    // 8 = 1 instead of 0.
    const __m128i bias = _mm_set1_epi16(255);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);  // lane 3 of each pixel
    // Each step rewrites 16 bytes, so count must be a multiple of 4 or the last step would run
    // past the row; PremultiplyAlpha checks this.
    for (int32_t i = 0; i < count; i += 4, pixel += 16) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
        __m128i result[2];
        for (int32_t half = 0; half < 2; ++half) {
            const __m128i wide =
                half == 0 ? _mm_unpacklo_epi8(source, zero) : _mm_unpackhi_epi8(source, zero);
            // Selector 0xFF copies lane 3 to all four lanes, spreading a pixel's alpha over its
            // colours; the low shuffle serves the first pixel of the half, the high one the
            // second.
            __m128i alpha = _mm_shufflelo_epi16(wide, 0xFF);
            alpha = _mm_shufflehi_epi16(alpha, 0xFF);
            __m128i product = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(wide, alpha), bias), 8);
            // The alpha lanes keep their value.
            product = _mm_or_si128(_mm_andnot_si128(alphaLanes, product),
                                   _mm_and_si128(alphaLanes, wide));
            result[half] = product;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), _mm_packus_epi16(result[0], result[1]));
    }
#else
    PremultiplyExact(pixel, count);
#endif
}

}  // namespace

void PremultiplyAlpha(CDibData* data) {
    if (!data || !data->pGetHeader() || !data->pGetBits()) return;
    const BITMAPINFOHEADER& header = data->pGetHeader()->bmiHeader;
    if (header.biBitCount != 32 || header.biWidth <= 0) return;
    // The stride comes from the geometry: the image-size field may be 0, and the height too.
    const int64_t stride = nDibStride(header.biWidth, 32, 1);
    const int64_t height = header.biHeight < 0 ? -int64_t{header.biHeight} : header.biHeight;
    // Limits the loop to rows the block really holds: with a stride of 400 and 30000 bytes, a
    // height of 100 is cut to 75.
    const int64_t rows =
        std::min<int64_t>(height, static_cast<int64_t>(data->nGetBitsBytes()) / stride);
    // Decided once from the width, so all rows of an image are rounded the same way.
    const bool vector = kVectorPremultiply && header.biWidth % 4 == 0;
    for (int64_t y = 0; y < rows; ++y) {
        uint8_t* row = data->pGetBits() + y * stride;
        if (vector) {
            PremultiplyRounded(row, header.biWidth);
        } else {
            PremultiplyExact(row, header.biWidth);
        }
    }
    data->SetPremultiplied(true);
}
