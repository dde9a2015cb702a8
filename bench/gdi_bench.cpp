// The software renderer's cost under GDI: rectangles and one-pixel lines on a 1000x1000 DIB,
// and 1000x1000 BitBlt and AlphaBlend.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/win32/gdi.h"
#include "platform/win32/msimg32.h"

namespace {

// Canvas sides, random coordinates and byte counts all come from this, so one full-canvas copy is
// 1000 * 1000 * 4 = 4,000,000 bytes.
constexpr int kSize = 1000;

// Owns a device context with a 32-bit DIB section selected into it, so GDI calls on Dc() and
// direct writes through Pixels() reach the same memory.
class Canvas {
public:
    Canvas() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kSize;
        // A positive height makes the DIB bottom-up: Pixels()[0] is the leftmost pixel of the
        // bottom row.
        info.bmiHeader.biHeight = kSize;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        // The bitmap that came with the context is kept so that the destructor can put it back.
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        // Order matters: a bitmap should not be deleted while it is selected, so it is swapped out
        // first. Deleting it also ends the life of the memory behind bits_.
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would release the same handles a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    uint32_t* Pixels() const { return static_cast<uint32_t*>(bits_); }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

struct Shape {
    int x0, y0, x1, y1;
    COLORREF colour;
};

// A fixed seed repeats the same shapes in every run. The two corners are independent, so x0 may
// exceed x1 and either side may be zero.
std::vector<Shape> RandomShapes(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coordinate(0, kSize - 1);
    std::uniform_int_distribution<uint32_t> colour(0, 0xFFFFFF);
    std::vector<Shape> shapes;
    shapes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        shapes.push_back(Shape{coordinate(random), coordinate(random), coordinate(random),
                               coordinate(random), colour(random)});
    }
    return shapes;
}

void BM_RandomRectangles(benchmark::State& state) {
    Canvas canvas;
    const std::vector<Shape> shapes = RandomShapes(10000, 1);
    // No outline is drawn, so only the fill is timed.
    SelectObject(canvas.Dc(), GetStockObject(NULL_PEN));
    // The stock DC brush takes its colour from SetDCBrushColor, which spares creating and deleting
    // a brush for every rectangle.
    SelectObject(canvas.Dc(), GetStockObject(DC_BRUSH));
    for (auto _ : state) {
        for (const Shape& s : shapes) {
            SetDCBrushColor(canvas.Dc(), s.colour);
            Rectangle(canvas.Dc(), s.x0, s.y0, s.x1, s.y1);
        }
        benchmark::DoNotOptimize(canvas.Pixels()[0]);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RandomRectangles)->Unit(benchmark::kMillisecond);

void BM_RandomOnePixelLines(benchmark::State& state) {
    Canvas canvas;
    const std::vector<Shape> shapes = RandomShapes(10000, 2);
    SelectObject(canvas.Dc(), GetStockObject(DC_PEN));
    for (auto _ : state) {
        for (const Shape& s : shapes) {
            SetDCPenColor(canvas.Dc(), s.colour);
            // LineTo starts at the current position and moves it; without this call each line
            // would begin where the previous one ended.
            MoveToEx(canvas.Dc(), s.x0, s.y0, nullptr);
            LineTo(canvas.Dc(), s.x1, s.y1);
        }
        benchmark::DoNotOptimize(canvas.Pixels()[0]);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RandomOnePixelLines)->Unit(benchmark::kMillisecond);

void BM_BitBlt(benchmark::State& state) {
    Canvas source, dest;
    // Unsigned arithmetic wraps modulo 2^32, and the odd multiplier gives every pixel a different
    // value: i = 2 gives 1013904226.
    for (int i = 0; i < kSize * kSize; ++i)
        source.Pixels()[i] = static_cast<uint32_t>(i) * 2654435761u;
    for (auto _ : state) {
        BitBlt(dest.Dc(), 0, 0, kSize, kSize, source.Dc(), 0, 0, SRCCOPY);
        benchmark::DoNotOptimize(dest.Pixels()[0]);
    }
    state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}
BENCHMARK(BM_BitBlt)->Unit(benchmark::kMillisecond);

void BM_AlphaBlend(benchmark::State& state) {
    Canvas source, dest;
    for (int i = 0; i < kSize * kSize; ++i) {
        // Alpha runs through 0 to 255 along the pixels. AC_SRC_ALPHA expects colours already
        // multiplied by alpha, so no channel may exceed it: alpha 255 gives 0xFFFF007F and alpha
        // 128 gives 0x80800040.
        const uint32_t alpha = static_cast<uint32_t>(i) & 0xFF;
        source.Pixels()[i] = (alpha << 24) | (alpha << 16) | (alpha / 2);  // premultiplied
        dest.Pixels()[i] = 0xFF336699;
    }
    // A constant alpha of 255 leaves the blending to the per-pixel alpha alone.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (auto _ : state) {
        AlphaBlend(dest.Dc(), 0, 0, kSize, kSize, source.Dc(), 0, 0, kSize, kSize, blend);
        benchmark::DoNotOptimize(dest.Pixels()[0]);
    }
    state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}
BENCHMARK(BM_AlphaBlend)->Unit(benchmark::kMillisecond);

}  // namespace
