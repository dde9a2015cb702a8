// Helpers for the GDI+ tests: GDI+ started for each test, a bitmap with a graphics on it, and
// its pixels read back as ARGB values or as text masks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus_flat.h"

namespace qx::test {

class GdiplusTest : public testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input{1, nullptr, FALSE, FALSE};
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    }
    void TearDown() override { GdiplusShutdown(token_); }

private:
    ULONG_PTR token_ = 0;
};

// A bitmap of its own pixels and a graphics drawing on it.
class GpCanvas {
public:
    GpCanvas(int width, int height, PixelFormat format = PixelFormat32bppARGB,
             ARGB clear = 0xFFFFFFFF) {
        EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bitmap_), Ok);
        EXPECT_EQ(GdipGetImageGraphicsContext(bitmap_, &graphics_), Ok);
        EXPECT_EQ(GdipGraphicsClear(graphics_, clear), Ok);
        width_ = width;
        height_ = height;
    }
    ~GpCanvas() {
        GdipDeleteGraphics(graphics_);
        GdipDisposeImage(bitmap_);
    }
    GpCanvas(const GpCanvas&) = delete;
    GpCanvas& operator=(const GpCanvas&) = delete;

    GpGraphics* G() const { return graphics_; }
    GpBitmap* B() const { return bitmap_; }

    ARGB At(int x, int y) const {
        ARGB c = 0;
        EXPECT_EQ(GdipBitmapGetPixel(bitmap_, x, y, &c), Ok);
        return c;
    }
    // One line per row: '#' where the pixel is `ink`, '.' elsewhere.
    std::string Mask(ARGB ink) const {
        std::string out;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x)
                out += At(x, y) == ink ? '#' : '.';
            out += '\n';
        }
        return out;
    }

private:
    GpBitmap* bitmap_ = nullptr;
    GpGraphics* graphics_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

inline int Channel(ARGB c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

// Every channel within `tolerance`.
inline ::testing::AssertionResult Near(ARGB actual, ARGB expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " is not within " << std::dec << tolerance
                   << " of 0x" << std::hex << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace qx::test
