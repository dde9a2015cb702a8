// Images drawn by the GDI+ stand-in: copies, scaling, source rectangles and image attributes.
#include "tests/platform/gdiplus_test_support.h"

namespace qx::test {
namespace {

// Draws small bitmaps through the GDI+ flat calls and reads single pixels back to check the
// result. The fixture builds a 2 x 2 image whose four texels all differ, so a wrong offset, scale
// or source rectangle shows up as a wrong colour. The canvases start fully transparent, so pixels
// that no draw has touched read 0. Comparisons are exact where texels are copied and use a small
// tolerance where values are averaged or scaled. The base SetUp runs first and the base TearDown
// last, so the image exists only between them.
class GdiplusImages : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        // 2 x 2: red, green / blue, half-transparent white.
        ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, nullptr, &image_), Ok);
        GdipBitmapSetPixel(image_, 0, 0, 0xFFFF0000);
        GdipBitmapSetPixel(image_, 1, 0, 0xFF00FF00);
        GdipBitmapSetPixel(image_, 0, 1, 0xFF0000FF);
        GdipBitmapSetPixel(image_, 1, 1, 0x80FFFFFF);
    }
    void TearDown() override {
        GdipDisposeImage(image_);
        GdiplusTest::TearDown();
    }
    // Starts null because gtest still runs TearDown when an ASSERT in SetUp has failed, and the
    // pointer is read there.
    GpBitmap* image_ = nullptr;
};

// At the image's own size each texel lands on one pixel, shifted by (1, 1). The half-transparent
// white arrives unchanged at (2, 2), because blending over alpha 0 leaves the source colour as it
// is.
TEST_F(GdiplusImages, UnscaledDrawCopiesPixels) {
    GpCanvas canvas(4, 4, PixelFormat32bppARGB, 0);
    ASSERT_EQ(GdipDrawImageRectI(canvas.G(), image_, 1, 1, 2, 2), Ok);
    EXPECT_EQ(canvas.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(2, 1), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(1, 2), 0xFF0000FFu);
    EXPECT_EQ(canvas.At(2, 2), 0x80FFFFFFu);
    EXPECT_EQ(canvas.At(0, 0), 0u);
    EXPECT_EQ(canvas.At(3, 3), 0u);
}

TEST_F(GdiplusImages, ScalingWithNearestNeighbourAndSourceRectangles) {
    GpCanvas canvas(4, 4, PixelFormat32bppARGB, 0);
    ASSERT_EQ(GdipSetInterpolationMode(canvas.G(), InterpolationModeNearestNeighbor), Ok);
    // The scale is 2 both ways, so pixel (x, y) takes texel (x / 2, y / 2) in whole numbers: (2,
    // 1) reads texel (1, 0), green, and (1, 3) reads texel (0, 1), blue.
    ASSERT_EQ(GdipDrawImageRectI(canvas.G(), image_, 0, 0, 4, 4), Ok);
    EXPECT_EQ(canvas.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(2, 1), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(1, 3), 0xFF0000FFu);
    // The right column of the image, stretched over the canvas.
    ASSERT_EQ(GdipGraphicsClear(canvas.G(), 0), Ok);
    // The source rectangle starts at x = 1 and is 1 wide and 2 high, so the upper half of the
    // canvas becomes green and the lower half half-transparent white.
    ASSERT_EQ(GdipDrawImageRectRectI(canvas.G(), image_, 0, 0, 4, 4, 1, 0, 1, 2, UnitPixel, nullptr,
                                     nullptr, nullptr),
              Ok);
    EXPECT_EQ(canvas.At(3, 0), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(0, 3), 0x80FFFFFFu);
    // Bilinear in between two texels: their average.
    GpCanvas smooth(4, 1, PixelFormat32bppARGB, 0);
    // No mode is set on this canvas, so the default one applies. Pixel centres are mapped: pixel 1
    // has its centre at 1.5 / 2 = 0.75, a quarter of the way from texel centre 0.5 to 1.5. That
    // gives 3/4 red and 1/4 green, 0xBF and 0x40. Pixel 0 maps to 0.25, before the first texel
    // centre, and stays pure red.
    ASSERT_EQ(GdipDrawImageRectRectI(smooth.G(), image_, 0, 0, 4, 1, 0, 0, 2, 1, UnitPixel, nullptr,
                                     nullptr, nullptr),
              Ok);
    EXPECT_EQ(smooth.At(0, 0), 0xFFFF0000u);
    EXPECT_TRUE(Near(smooth.At(1, 0), 0xFFBF4000, 2));
}

TEST_F(GdiplusImages, HighQualityShrinkAveragesTexels) {
    // Stripes one texel wide, shrunk four times: every pixel is their average.
    GpBitmap* stripes = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(16, 1, 0, PixelFormat32bppARGB, nullptr, &stripes), Ok);
    for (int x = 0; x < 16; ++x)
        GdipBitmapSetPixel(stripes, x, 0, x % 2 ? 0xFFFFFFFF : 0xFF000000);
    GpCanvas canvas(4, 1, PixelFormat32bppARGB, 0);
    ASSERT_EQ(GdipSetInterpolationMode(canvas.G(), InterpolationModeHighQualityBicubic), Ok);
    // Each target pixel covers four texels, two black and two white, so the average is 127.5,
    // about 0x80. A filter that sampled only the nearest texels would not have to reach that
    // value.
    ASSERT_EQ(GdipDrawImageRectI(canvas.G(), stripes, 0, 0, 4, 1), Ok);
    for (int x = 0; x < 4; ++x)
        EXPECT_TRUE(Near(canvas.At(x, 0), 0xFF808080, 2)) << x;
    GdipDisposeImage(stripes);
}

TEST_F(GdiplusImages, ImageAttributesOpacityAndColourKey) {
    GpImageAttributes* attributes = nullptr;
    ASSERT_EQ(GdipCreateImageAttributes(&attributes), Ok);
    ColorMatrix half{};
    // The diagonal of ones is the identity matrix; lowering only m[3][3] then halves alpha and
    // keeps the colours.
    for (int i = 0; i < 5; ++i)
        half.m[i][i] = 1;
    half.m[3][3] = 0.5f;
    ASSERT_EQ(GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeBitmap, TRUE, &half,
                                                nullptr, ColorMatrixFlagsDefault),
              Ok);
    GpCanvas canvas(2, 2, PixelFormat32bppARGB, 0);
    ASSERT_EQ(GdipDrawImageRectRectI(canvas.G(), image_, 0, 0, 2, 2, 0, 0, 2, 2, UnitPixel,
                                     attributes, nullptr, nullptr),
              Ok);
    // Alpha 0xFF becomes about 0x80 and 0x80 becomes 0x40; the tolerance of 1 allows either
    // rounding of 127.5.
    EXPECT_TRUE(Near(canvas.At(0, 0), 0x80FF0000, 1));
    EXPECT_TRUE(Near(canvas.At(1, 1), 0x40FFFFFF, 1));
    // A colour key leaves pixels in its range out.
    ASSERT_EQ(GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeBitmap, FALSE, nullptr,
                                                nullptr, ColorMatrixFlagsDefault),
              Ok);
    // The range is tested per channel: pure green has 0xFF between 0xF0 and 0xFF and zero red and
    // blue, so it matches, while red does not. The matrix was switched off above so that only the
    // key acts here.
    ASSERT_EQ(GdipSetImageAttributesColorKeys(attributes, ColorAdjustTypeBitmap, TRUE, 0xFF00F000,
                                              0xFF00FF00),
              Ok);
    // The keyed pixel is not painted at all, so without this clear (1, 0) would still show the
    // green of the first draw.
    ASSERT_EQ(GdipGraphicsClear(canvas.G(), 0), Ok);
    ASSERT_EQ(GdipDrawImageRectRectI(canvas.G(), image_, 0, 0, 2, 2, 0, 0, 2, 2, UnitPixel,
                                     attributes, nullptr, nullptr),
              Ok);
    EXPECT_EQ(canvas.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(1, 0), 0u);
    // A null matrix is accepted when switching the adjustment off, as above, but not when
    // switching it on.
    EXPECT_EQ(GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeBitmap, TRUE, nullptr,
                                                nullptr, ColorMatrixFlagsDefault),
              InvalidParameter);
    EXPECT_EQ(GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeBitmap, TRUE, &half,
                                                nullptr, ColorMatrixFlagsSkipGrays),
              NotImplemented);
    GdipDisposeImageAttributes(attributes);
}

TEST_F(GdiplusImages, StatusCodesUnitsAndResolution) {
    GpCanvas canvas(4, 4, PixelFormat32bppARGB, 0);
    EXPECT_EQ(GdipDrawImageRectRectI(canvas.G(), image_, 0, 0, 2, 2, 0, 0, 2, 2, UnitInch, nullptr,
                                     nullptr, nullptr),
              NotImplemented);
    EXPECT_EQ(GdipDrawImageRectRectI(canvas.G(), image_, 0, 0, 2, 2, 0, 0, 2, 2, UnitWorld, nullptr,
                                     nullptr, nullptr),
              InvalidParameter);
    // A source rectangle of zero width is refused.
    EXPECT_EQ(GdipDrawImageRectRectI(canvas.G(), image_, 0, 0, 2, 2, 0, 0, 0, 2, UnitPixel, nullptr,
                                     nullptr, nullptr),
              InvalidParameter);
    EXPECT_EQ(GdipDrawImageI(canvas.G(), nullptr, 0, 0), InvalidParameter);
    // A TRUE answer from the callback asks for the draw to stop, which the caller sees as Aborted.
    const DrawImageAbort abort = [](void*) -> BOOL { return TRUE; };
    EXPECT_EQ(GdipDrawImageRectRectI(canvas.G(), image_, 0, 0, 2, 2, 0, 0, 2, 2, UnitPixel, nullptr,
                                     abort, nullptr),
              Aborted);
    // DrawImage keeps the image's physical size: 48 dpi on a 96 dpi bitmap doubles it.
    ASSERT_EQ(GdipBitmapSetResolution(image_, 48, 48), Ok);
    ASSERT_EQ(GdipSetInterpolationMode(canvas.G(), InterpolationModeNearestNeighbor), Ok);
    ASSERT_EQ(GdipDrawImageI(canvas.G(), image_, 0, 0), Ok);
    // Both pixels checked lie outside the 2 x 2 targets used earlier in this test, so only the
    // doubled, 4 x 4 draw can have painted them.
    EXPECT_EQ(canvas.At(3, 0), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(0, 3), 0xFF0000FFu);
}

TEST_F(GdiplusImages, DrawingABitmapOntoItself) {
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(image_, &g), Ok);
    ASSERT_EQ(GdipSetCompositingMode(g, CompositingModeSourceCopy), Ok);
    // Source and target are the same bitmap: the left column is copied over the right one, so
    // green becomes red and half-transparent white becomes blue. Source copy replaces the old
    // pixels instead of blending with them.
    ASSERT_EQ(GdipDrawImageRectRectI(g, image_, 1, 0, 1, 2, 0, 0, 1, 2, UnitPixel, nullptr, nullptr,
                                     nullptr),
              Ok);
    ARGB colour = 0;
    ASSERT_EQ(GdipBitmapGetPixel(image_, 1, 0, &colour), Ok);
    EXPECT_EQ(colour, 0xFFFF0000u);
    ASSERT_EQ(GdipBitmapGetPixel(image_, 1, 1, &colour), Ok);
    EXPECT_EQ(colour, 0xFF0000FFu);
    // The graphics object draws into image_, so it goes before TearDown disposes of the image.
    GdipDeleteGraphics(g);
}

}  // namespace
}  // namespace qx::test
