// Slot 46 of the image library: a VM image object's pixels turned in place about their
// centre through a raster image, the size kept and the uncovered corners white.
#include <gtest/gtest.h>

#include <cmath>

#include "draw/functions_test_destination.h"
#include "image/library/image_library.h"

namespace {

using qx_test::TestDestination;

// Pixel (x, y) of a 4 x 4 destination: red 16 x + 1, green 16 y + 1.
COLORREF Tag(int32_t x, int32_t y) {
    return RGB(16 * x + 1, 16 * y + 1, 0x40);
}

void TagPixels(TestDestination& destination) {
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            HDC dc = destination.hGetDC(0, 32);
            SetPixel(dc, x, y, Tag(x, y));
        }
    GdiFlush();
}

TEST(ImageLibraryRotation, TurnsTheObjectsPixelsInPlace) {
    CImageLibrary library;
    // A half turn takes (x, y) from (3 - x, 3 - y); a quarter turn (clockwise on screen)
    // from (y, 3 - x).
    const struct {
        double angle;
        bool quarter;
    } cases[] = {{180, false}, {90, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        TestDestination destination(4, 4);
        TagPixels(destination);
        ASSERT_TRUE(library.bRotateImage(nullptr, &destination, c.angle));
        EXPECT_EQ(destination.nGetWidth(), 4);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                const int32_t fromX = c.quarter ? y : 3 - x;
                const int32_t fromY = c.quarter ? 3 - x : 3 - y;
                EXPECT_EQ(destination.Pixel(x, y), Tag(fromX, fromY)) << x << "," << y;
            }
        ASSERT_FALSE(destination.invalidations.empty());
        EXPECT_TRUE(destination.invalidations.back().all);
    }
}

TEST(ImageLibraryRotation, WholeTurnsRefusalsAndUncoveredCorners) {
    CImageLibrary library;
    TestDestination destination(4, 4);
    TagPixels(destination);
    for (double angle : {0.0, 720.0, -360.0})
        EXPECT_TRUE(library.bRotateImage(nullptr, &destination, angle));
    EXPECT_TRUE(destination.invalidations.empty());
    EXPECT_EQ(destination.Pixel(0, 0), Tag(0, 0));
    EXPECT_FALSE(library.bRotateImage(nullptr, nullptr, 90));
    EXPECT_FALSE(library.bRotateImage(nullptr, &destination, std::nan("")));
    TestDestination empty(0, 0);
    EXPECT_FALSE(library.bRotateImage(nullptr, &empty, 90));

    TestDestination larger(9, 9);
    larger.Fill(RGB(0, 0, 0x80));
    ASSERT_TRUE(library.bRotateImage(nullptr, &larger, 45));
    EXPECT_EQ(larger.Pixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(larger.Pixel(8, 8), RGB(255, 255, 255));
    EXPECT_EQ(larger.Pixel(4, 4), RGB(0, 0, 0x80));
}

}  // namespace
