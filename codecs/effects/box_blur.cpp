#include "codecs/effects/box_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "codecs/effects/pixel_routines.h"
#include "codecs/effects/reciprocal.h"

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

// `lanes` lines side by side, each of `count` samples `step` bytes apart, whose first samples
// are `laneStep` bytes apart. Every line is averaged over the window on its own, sample k of
// the result from samples k - left to k + right - 1 with the first and last samples standing
// for those beyond the ends; the running sums of all lanes advance together, so a pass down
// the columns walks rows.
template <typename TSum, typename TDivide>
void BlurLines(const uint8_t* in, uint8_t* out, int64_t count, int64_t step, int64_t lanes,
               int64_t laneStep, const CBoxWindow& window, std::vector<TSum>& sums,
               TDivide divide) {
    const int64_t divisor = window.nLeft + window.nRight;
    const int64_t reach = std::min(window.nRight, count);
    const uint8_t* first = in;
    const uint8_t* last = in + (count - 1) * step;
    sums.resize(static_cast<size_t>(lanes));
    TSum* sum = sums.data();
    const auto edgeWeight = static_cast<TSum>(divisor - reach + 1);
    for (int64_t lane = 0; lane < lanes; ++lane)
        sum[lane] = edgeWeight * first[lane * laneStep];
    for (int64_t k = 1; k < reach; ++k) {
        const uint8_t* sample = in + k * step;
        for (int64_t lane = 0; lane < lanes; ++lane)
            sum[lane] += sample[lane * laneStep];
    }
    for (int64_t k = 0; k < count; ++k) {
        uint8_t* result = out + k * step;
        const uint8_t* leaving = k < window.nLeft ? first : in + (k - window.nLeft) * step;
        const uint8_t* entering =
            k + window.nRight < count ? in + (k + window.nRight) * step : last;
        for (int64_t lane = 0; lane < lanes; ++lane) {
            result[lane * laneStep] = static_cast<uint8_t>(divide(sum[lane]));
            sum[lane] = sum[lane] - leaving[lane * laneStep] + entering[lane * laneStep];
        }
    }
}

// A pass over every row (horizontal) or every column (vertical) of `in` into `out`, two
// buffers of the view's geometry.
void BlurPass(const CPixelBufferView& view, const uint8_t* in, uint8_t* out, bool horizontal,
              const CBoxWindow& window) {
    const int64_t bytesPerPixel = nBytesPerPixel(view);
    const int64_t rowBytes = view.nRowBytes();
    const int64_t count = horizontal ? view.nWidth : view.nHeight;
    if (count == 0 || view.nWidth == 0 || view.nHeight == 0) return;
    const int64_t divisor = window.nLeft + window.nRight;
    auto run = [&](auto& sums, auto divide) {
        if (!horizontal) {
            BlurLines(in, out, count, rowBytes, view.nWidth * bytesPerPixel, 1, window, sums,
                      divide);
            return;
        }
        for (int64_t row = 0; row < view.nHeight; ++row) {
            BlurLines(in + row * rowBytes, out + row * rowBytes, count, bytesPerPixel,
                      bytesPerPixel, 1, window, sums, divide);
        }
    };
    // Sums of 255 x divisor at most: 32-bit lanes and a multiply when they stay small.
    if (divisor * 255 < static_cast<int64_t>(CReciprocal::kDividendLimit)) {
        const CReciprocal reciprocal(static_cast<uint32_t>(divisor));
        std::vector<uint32_t> sums;
        run(sums, [&reciprocal](uint32_t sum) { return reciprocal.nDivide(sum); });
    } else {
        std::vector<int64_t> sums;
        run(sums, [divisor](int64_t sum) { return sum / divisor; });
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

// Every (alpha, value) result of the two conversions, worked out once in the same doubles.
struct CAlphaTables {
    uint8_t premultiplied[256][256];
    uint8_t unpremultiplied[256][256];

    CAlphaTables() {
        for (int a = 0; a < 256; ++a) {
            const double alpha = a / 255.0;
            for (int v = 0; v < 256; ++v) {
                premultiplied[a][v] = static_cast<uint8_t>(v * alpha);
                unpremultiplied[a][v] =
                    a == 0 ? uint8_t{0} : static_cast<uint8_t>(std::min(v / alpha, 255.0));
            }
        }
    }
};

const CAlphaTables& AlphaTables() {
    static const CAlphaTables tables;
    return tables;
}

void Premultiply(CPixelBufferView& view) {
    const auto& table = AlphaTables().premultiplied;
    ForEachPixel(view, [&table](uint8_t* pixel) {
        for (int c = 0; c < 3; ++c)
            pixel[c] = table[pixel[3]][pixel[c]];
    });
}

void Unpremultiply(CPixelBufferView& view) {
    const auto& table = AlphaTables().unpremultiplied;
    ForEachPixel(view, [&table](uint8_t* pixel) {
        for (int c = 0; c < 3; ++c)
            pixel[c] = table[pixel[3]][pixel[c]];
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
