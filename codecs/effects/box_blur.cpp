#include "codecs/effects/box_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "codecs/effects/pixel_routines.h"

namespace {

// Where the window of one direction lies: output k averages samples k - left to
// k + right - 1, whose count is the divisor.
struct CBoxWindow {
    int64_t nLeft = 0;
    int64_t nRight = 0;

    explicit CBoxWindow(int64_t size) {
        nLeft = size % 2 != 0 ? (size - 1) / 2 : size / 2 - 1;
        nRight = size - nLeft;
    }
    // Moves the window for the given pass (0, 1, 2); odd sizes stay centred.
    void ForPass(int32_t pass, int64_t size) {
        if (size % 2 != 0) return;
        if (pass == 1) {
            ++nLeft;
            --nRight;
        } else if (pass == 2) {
            ++nRight;
        }
    }
};

// One line of `count` samples `step` bytes apart, one byte of each pixel.
void BlurLine(const uint8_t* in, uint8_t* out, int64_t count, int64_t step,
              const CBoxWindow& window) {
    const int64_t divisor = window.nLeft + window.nRight;
    const int64_t first = in[0];
    const int64_t last = in[(count - 1) * step];
    const int64_t reach = std::min(window.nRight, count);
    int64_t sum = (divisor - reach + 1) * first;
    for (int64_t k = 1; k < reach; ++k)
        sum += in[k * step];
    for (int64_t k = 0; k < count; ++k) {
        out[k * step] = static_cast<uint8_t>(sum / divisor);
        sum -= k < window.nLeft ? first : in[(k - window.nLeft) * step];
        sum += k + window.nRight < count ? in[(k + window.nRight) * step] : last;
    }
}

// A pass over every row (horizontal) or every column (vertical) of `in` into `out`, two
// buffers of the view's geometry.
void BlurPass(const CPixelBufferView& view, const uint8_t* in, uint8_t* out, bool horizontal,
              const CBoxWindow& window) {
    const int64_t bytesPerPixel = nBytesPerPixel(view);
    const int64_t rowBytes = view.nRowBytes();
    const int64_t lines = horizontal ? view.nHeight : view.nWidth;
    const int64_t count = horizontal ? view.nWidth : view.nHeight;
    const int64_t step = horizontal ? bytesPerPixel : rowBytes;
    if (count == 0) return;
    for (int64_t line = 0; line < lines; ++line) {
        const int64_t start = horizontal ? line * rowBytes : line * bytesPerPixel;
        for (int64_t byte = 0; byte < bytesPerPixel; ++byte)
            BlurLine(in + start + byte, out + start + byte, count, step, window);
    }
}

template <typename Visit>
void ForEachPixel(CPixelBufferView& view, Visit visit) {
    for (int32_t row = 0; row < view.nHeight; ++row) {
        uint8_t* pixel = view.pPixelAt(row, 0);
        for (int32_t column = 0; column < view.nWidth; ++column, pixel += 4)
            visit(pixel);
    }
}

void Premultiply(CPixelBufferView& view) {
    ForEachPixel(view, [](uint8_t* pixel) {
        const double alpha = pixel[3] / 255.0;
        for (int c = 0; c < 3; ++c)
            pixel[c] = static_cast<uint8_t>(pixel[c] * alpha);
    });
}

void Unpremultiply(CPixelBufferView& view) {
    ForEachPixel(view, [](uint8_t* pixel) {
        if (pixel[3] == 0) {
            pixel[0] = pixel[1] = pixel[2] = 0;
            return;
        }
        const double alpha = pixel[3] / 255.0;
        for (int c = 0; c < 3; ++c)
            pixel[c] = static_cast<uint8_t>(std::min(pixel[c] / alpha, 255.0));
    });
}

}  // namespace

uint32_t nGaussianBoxSize(double deviation) {
    if (!(deviation > 0)) return 0;
    const double size = std::floor(deviation * 1.8799712059732503 + 0.5);
    return static_cast<uint32_t>(std::clamp(size, 2.0, 10000.0));
}

bool bBoxBlurView(CPixelBufferView& view, int32_t sizeX, int32_t sizeY) {
    if (!bIsEffectsView(view) || sizeX < 0 || sizeY < 0) return false;
    const int64_t bytes = view.nRowBytes() * view.nHeight;
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow)
                                           uint8_t[bytes > 0 ? static_cast<size_t>(bytes) : 1]);
    if (scratch == nullptr) return false;
    if (view.bHasAlpha != 0) Premultiply(view);
    uint8_t* buffers[2] = {view.pData, scratch.get()};
    int current = 0;
    CBoxWindow windowX(sizeX);
    CBoxWindow windowY(sizeY);
    for (int32_t pass = 0; pass < 3; ++pass) {
        windowX.ForPass(pass, sizeX);
        windowY.ForPass(pass, sizeY);
        if (sizeX != 0) {
            BlurPass(view, buffers[current], buffers[1 - current], true, windowX);
            current = 1 - current;
        }
        if (sizeY != 0) {
            BlurPass(view, buffers[current], buffers[1 - current], false, windowY);
            current = 1 - current;
        }
    }
    if (current == 1 && bytes > 0)
        std::memcpy(view.pData, scratch.get(), static_cast<size_t>(bytes));
    if (view.bHasAlpha != 0) Unpremultiply(view);
    return true;
}
