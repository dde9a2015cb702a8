// Slot 46 of the image library: a VM image object's pixels turned in place about their
// centre through a raster image, the size kept and the uncovered corners white.
#include <gtest/gtest.h>

#include <cmath>

#include "draw/dib_section.h"
#include "image/library/image_library.h"
#include "platform/win32/gdi.h"
#include "vm/protocol/zep_image.h"

namespace {

// A drawing destination over a 32-bit DIB section in a memory DC, recording its repaints.
class TestDestination final : public IZEPImage {
public:
    TestDestination(int32_t width, int32_t height) : m_width(width), m_height(height) {
        // An empty size gets no bitmap and no DC, which makes a destination that cannot be drawn
        // on. The destructor tests the DC for this case.
        if (width <= 0 || height <= 0) return;
        m_bitmap = hCreateDibSection(nullptr, width, -height, 32, nullptr);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
        Fill(RGB(255, 255, 255));
    }
    ~TestDestination() {
        if (m_dc == nullptr) return;
        // The original bitmap goes back into the DC first, because GDI does not delete a bitmap
        // that is still selected.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    TestDestination(const TestDestination&) = delete;
    TestDestination& operator=(const TestDestination&) = delete;

    void Fill(COLORREF colour) const {
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                SetPixel(m_dc, x, y, colour);
    }
    COLORREF Pixel(int32_t x, int32_t y) const {
        // GDI may batch drawing calls, so pending ones are finished before the pixel is read.
        GdiFlush();
        return GetPixel(m_dc, x, y);
    }
    int32_t nRepaints = 0;

    // The object lives on the test's stack, so the reference calls neither count nor destroy.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Invalidate(const void*, BOOL) override { ++nRepaints; }
    int32_t nGetWidth() override { return m_width; }
    int32_t nGetHeight() override { return m_height; }
    HDC hGetDC(uint32_t, int32_t) override { return m_dc; }
    void EndDrawing(int32_t) override {}

private:
    int32_t m_width;
    int32_t m_height;
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
};

// Pixel (x, y) of a 4 x 4 destination: red 16 x + 1, green 16 y + 1.
COLORREF Tag(int32_t x, int32_t y) {
    // Tags differ by 16 per step, so each pixel tells where it came from: Tag(3, 2) is red 49,
    // green 33.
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
                // Source of the pixel now at (x, y). For the quarter turn (0, 0) comes from (0,
                // 3): the bottom left corner moves to the top left.
                const int32_t fromX = c.quarter ? y : 3 - x;
                const int32_t fromY = c.quarter ? 3 - x : 3 - y;
                EXPECT_EQ(destination.Pixel(x, y), Tag(fromX, fromY)) << x << "," << y;
            }
        EXPECT_EQ(destination.nRepaints, 1);
    }
}

TEST(ImageLibraryRotation, WholeTurnsRefusalsAndUncoveredCorners) {
    CImageLibrary library;
    TestDestination destination(4, 4);
    TagPixels(destination);
    // Angles that are multiples of 360 succeed without touching the destination, which the repaint
    // count of 0 confirms.
    for (double angle : {0.0, 720.0, -360.0})
        EXPECT_TRUE(library.bRotateImage(nullptr, &destination, angle));
    EXPECT_EQ(destination.nRepaints, 0);
    EXPECT_EQ(destination.Pixel(0, 0), Tag(0, 0));
    EXPECT_FALSE(library.bRotateImage(nullptr, nullptr, 90));
    // An angle that is not a number is refused, as is the destination without an area below.
    EXPECT_FALSE(library.bRotateImage(nullptr, &destination, std::nan("")));
    TestDestination empty(0, 0);
    EXPECT_FALSE(library.bRotateImage(nullptr, &empty, 90));

    // An odd side gives a true centre pixel, (4, 4). At 45 degrees a corner lies about 5.7 pixels
    // from it along an axis of the turned square, beyond the half side of 4.5, so it is uncovered
    // and turns white.
    TestDestination larger(9, 9);
    larger.Fill(RGB(0, 0, 0x80));
    ASSERT_TRUE(library.bRotateImage(nullptr, &larger, 45));
    EXPECT_EQ(larger.Pixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(larger.Pixel(8, 8), RGB(255, 255, 255));
    EXPECT_EQ(larger.Pixel(4, 4), RGB(0, 0, 0x80));
}

}  // namespace
