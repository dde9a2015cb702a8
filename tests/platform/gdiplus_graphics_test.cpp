// GDI+ graphics of the stand-in: on a DC and on an image, the DC held out on the same
// pixels, modes, saved states and the world transform.
#include <cstring>

#include "platform/win32/gdi.h"
#include "platform/win32/msimg32.h"
#include "platform/win32/user.h"
#include "tests/platform/gdi_test_support.h"
#include "tests/platform/gdiplus_test_support.h"

namespace qx::test {
namespace {

// Adds nothing to GdiplusTest but a suite name for the tests here.
class GdiplusGraphics : public GdiplusTest {};

TEST_F(GdiplusGraphics, DrawsIntoTheBitmapOfADc) {
    DibCanvas dib(6, 4);
    // Four bytes for each of the 6 x 4 pixels. Starting from zero lets a plain comparison with 0
    // prove that a pixel was left alone.
    std::memset(dib.Bits(), 0, 6 * 4 * 4);
    GpGraphics* g = nullptr;
    EXPECT_EQ(GdipCreateFromHDC(nullptr, &g), OutOfMemory);
    ASSERT_EQ(GdipCreateFromHDC(dib.Dc(), &g), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF0000FF, &brush), Ok);
    ASSERT_EQ(GdipFillRectangleI(g, brush, 1, 1, 2, 2), Ok);
    // The top byte is masked off, so these checks look at the colour and not at what GDI+ leaves
    // in the alpha position.
    EXPECT_EQ(dib.Raw(1, 1) & 0x00FFFFFF, 0x0000FFu);
    EXPECT_EQ(dib.Raw(2, 2) & 0x00FFFFFF, 0x0000FFu);
    EXPECT_EQ(dib.Raw(3, 2), 0u);
    // The DC's clip region limits GDI+ as well.
    HRGN clip = CreateRectRgn(0, 0, 2, 4);
    // The DC takes a copy of the region, so the handle can be deleted at once. The region arrives
    // after the graphics was made and must still limit it: of the six pixels filled in row 3, x =
    // 0 and 1 change.
    SelectClipRgn(dib.Dc(), clip);
    DeleteObject(clip);
    ASSERT_EQ(GdipFillRectangleI(g, brush, 0, 3, 6, 1), Ok);
    EXPECT_EQ(dib.Raw(1, 3) & 0x00FFFFFF, 0x0000FFu);
    EXPECT_EQ(dib.Raw(2, 3), 0u);
    GdipDeleteBrush(brush);
    EXPECT_EQ(GdipDeleteGraphics(g), Ok);
}

TEST_F(GdiplusGraphics, TakesTheDcOriginWhenMade) {
    DibCanvas dib(4, 4);
    std::memset(dib.Bits(), 0, 4 * 4 * 4);
    // With this origin, logical (2, 1) is device (0, 0).
    ASSERT_TRUE(SetWindowOrgEx(dib.Dc(), 2, 1, nullptr));
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dib.Dc(), &g), Ok);
    // Resetting the origin must not move the graphics, which keeps the one it found when made. The
    // fill at (2, 1) therefore lands on (0, 0), and pixel (2, 1) stays empty.
    ASSERT_TRUE(SetWindowOrgEx(dib.Dc(), 0, 0, nullptr));
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFFFFFFFF, &brush), Ok);
    ASSERT_EQ(GdipFillRectangleI(g, brush, 2, 1, 1, 1), Ok);
    EXPECT_EQ(dib.Raw(0, 0) & 0x00FFFFFF, 0xFFFFFFu);
    EXPECT_EQ(dib.Raw(2, 1), 0u);
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(g);
}

TEST_F(GdiplusGraphics, DcHeldOutMakesTheGraphicsBusy) {
    // White at alpha 0x40, so both a lost alpha and a changed colour would show in the untouched
    // pixels.
    GpCanvas canvas(6, 4, PixelFormat32bppARGB, 0x40FFFFFF);
    HDC dc = nullptr;
    ASSERT_EQ(GdipGetDC(canvas.G(), &dc), Ok);
    ASSERT_NE(dc, nullptr);
    SmoothingMode mode;
    // Between GdipGetDC and GdipReleaseDC the graphics refuses reads, drawing, a second DC and
    // even its own deletion. As the deletion fails, the canvas can go on using the graphics below.
    EXPECT_EQ(GdipGetSmoothingMode(canvas.G(), &mode), ObjectBusy);
    EXPECT_EQ(GdipGraphicsClear(canvas.G(), 0), ObjectBusy);
    HDC again = nullptr;
    EXPECT_EQ(GdipGetDC(canvas.G(), &again), ObjectBusy);
    EXPECT_EQ(GdipDeleteGraphics(canvas.G()), ObjectBusy);
    // GDI draws on the same pixels; what it drew comes back opaque at release.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Right and bottom are exclusive: the fill covers x = 1 and 2 in row 1, which makes (3, 1) the
    // first untouched pixel.
    RECT r{1, 1, 3, 2};
    FillRect(dc, &r, red);
    DeleteObject(red);
    // A wrong handle is refused without ending the loan, since the proper release on the next line
    // still succeeds. Releasing the same DC twice is refused as well.
    EXPECT_EQ(GdipReleaseDC(canvas.G(), nullptr), InvalidParameter);
    ASSERT_EQ(GdipReleaseDC(canvas.G(), dc), Ok);
    EXPECT_EQ(GdipReleaseDC(canvas.G(), dc), InvalidParameter);
    EXPECT_EQ(canvas.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(2, 1), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(3, 1), 0x40FFFFFFu) << "untouched pixels keep their alpha";
    // The graphics works again once its DC is back.
    EXPECT_EQ(GdipGetSmoothingMode(canvas.G(), &mode), Ok);
}

TEST_F(GdiplusGraphics, DcOfATransparentBitmapTellsWhatGdiDrew) {
    GpCanvas canvas(6, 2, PixelFormat32bppARGB, 0x00000000);
    HDC dc = nullptr;
    ASSERT_EQ(GdipGetDC(canvas.G(), &dc), Ok);
    // Black on transparent black, a blend of half-covered red, and an XOR line.
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    RECT r{0, 0, 1, 1};
    // The hardest case to detect: black has the same zero colour as the transparent pixel below
    // it, so comparing colours before and after cannot tell that GDI drew here.
    FillRect(dc, &r, black);
    DeleteObject(black);
    DibCanvas halfRed(1, 1);
    // Alpha 128 with red 128 is full red at half coverage. Once the premultiplication is undone,
    // red is 128 * 255 / 128 = 255, which the check below expects within 2.
    const uint32_t premultiplied = 0x80800000u;
    std::memcpy(halfRed.Bits(), &premultiplied, 4);
    // A constant alpha of 255 adds no fading of its own, so the source pixel's alpha alone decides
    // the blend.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dc, 1, 0, 1, 1, halfRed.Dc(), 0, 0, 1, 1, blend));
    // Set after the fill and the blend so that it affects the line alone. XOR with a zero pixel
    // gives the pen's own colour.
    SetROP2(dc, R2_XORPEN);
    HPEN green = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HGDIOBJ old = SelectObject(dc, green);
    MoveToEx(dc, 0, 1, nullptr);
    // LineTo leaves out its end point, so x = 0 to 2 are drawn and the pixel at x = 4 must stay
    // clear.
    LineTo(dc, 3, 1);
    SelectObject(dc, old);
    DeleteObject(green);
    ASSERT_EQ(GdipReleaseDC(canvas.G(), dc), Ok);
    EXPECT_EQ(canvas.At(0, 0), 0xFF000000u) << "black written by GDI is opaque";
    const ARGB blended = canvas.At(1, 0);
    EXPECT_NEAR(static_cast<int>(blended >> 24), 128, 1) << std::hex << blended;
    EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 255, 2) << std::hex << blended;
    EXPECT_EQ(blended & 0xFFFF, 0u);
    EXPECT_EQ(canvas.At(2, 0), 0u) << "untouched";
    EXPECT_EQ(canvas.At(1, 1), 0xFF00FF00u) << "XOR on a transparent pixel";
    // Clear pixels in a row GDI has drawn on stay clear; opacity is settled pixel by pixel.
    EXPECT_EQ(canvas.At(4, 1), 0u);
}

TEST_F(GdiplusGraphics, DcOfAGraphicsOnADcIsThatDc) {
    DibCanvas dib(2, 2);
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dib.Dc(), &g), Ok);
    HDC dc = nullptr;
    ASSERT_EQ(GdipGetDC(g, &dc), Ok);
    // No intermediate DC here: the caller's own handle comes back. The graphics still counts as
    // busy until it is released.
    EXPECT_EQ(dc, dib.Dc());
    EXPECT_EQ(GdipSetPageUnit(g, UnitPixel), ObjectBusy);
    ASSERT_EQ(GdipReleaseDC(g, dc), Ok);
    GdipDeleteGraphics(g);
}

TEST_F(GdiplusGraphics, ModesAndTheirLimits) {
    GpCanvas canvas(2, 2);
    GpGraphics* g = canvas.G();
    SmoothingMode smoothing;
    ASSERT_EQ(GdipGetSmoothingMode(g, &smoothing), Ok);
    EXPECT_EQ(smoothing, SmoothingModeDefault);
    // Each refused setter must leave the mode as it was; the valid call that follows is then read
    // back.
    EXPECT_EQ(GdipSetSmoothingMode(g, SmoothingModeInvalid), InvalidParameter);
    ASSERT_EQ(GdipSetSmoothingMode(g, SmoothingModeAntiAlias), Ok);
    ASSERT_EQ(GdipGetSmoothingMode(g, &smoothing), Ok);
    EXPECT_EQ(smoothing, SmoothingModeAntiAlias);
    GpUnit unit;
    ASSERT_EQ(GdipGetPageUnit(g, &unit), Ok);
    EXPECT_EQ(unit, UnitDisplay);
    // World units belong to the world transform and are not accepted for the page, nor is a page
    // scale of zero.
    EXPECT_EQ(GdipSetPageUnit(g, UnitWorld), InvalidParameter);
    EXPECT_EQ(GdipSetPageScale(g, 0), InvalidParameter);
    InterpolationMode interpolation;
    // Default is resolved when it is set, so the getter answers Bilinear and does not echo the
    // value passed in.
    ASSERT_EQ(GdipSetInterpolationMode(g, InterpolationModeDefault), Ok);
    ASSERT_EQ(GdipGetInterpolationMode(g, &interpolation), Ok);
    EXPECT_EQ(interpolation, InterpolationModeBilinear);
    // The casts make values one past the last enumerator, which tests the upper limit of the
    // range.
    EXPECT_EQ(GdipSetCompositingMode(g, static_cast<CompositingMode>(2)), InvalidParameter);
    EXPECT_EQ(GdipSetPixelOffsetMode(g, PixelOffsetModeInvalid), InvalidParameter);
    EXPECT_EQ(GdipSetTextRenderingHint(g, static_cast<TextRenderingHint>(6)), InvalidParameter);
    ASSERT_EQ(GdipSetTextRenderingHint(g, TextRenderingHintAntiAlias), Ok);
    TextRenderingHint hint;
    ASSERT_EQ(GdipGetTextRenderingHint(g, &hint), Ok);
    EXPECT_EQ(hint, TextRenderingHintAntiAlias);
    CompositingQuality quality;
    ASSERT_EQ(GdipSetCompositingQuality(g, CompositingQualityHighQuality), Ok);
    ASSERT_EQ(GdipGetCompositingQuality(g, &quality), Ok);
    EXPECT_EQ(quality, CompositingQualityHighQuality);
}

TEST_F(GdiplusGraphics, SavedStatesRestoreEverythingSavedAfterThem) {
    GpCanvas canvas(2, 2);
    GpGraphics* g = canvas.G();
    GraphicsState first = 0, second = 0;
    // Taken before any change, so restoring it must bring back the defaults. The second state is
    // saved inside it, after the smoothing, transform and clip changes.
    ASSERT_EQ(GdipSaveGraphics(g, &first), Ok);
    ASSERT_EQ(GdipSetSmoothingMode(g, SmoothingModeAntiAlias), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(g, 5, 0, MatrixOrderPrepend), Ok);
    ASSERT_EQ(GdipSetClipRectI(g, 0, 0, 1, 1, CombineModeReplace), Ok);
    ASSERT_EQ(GdipSaveGraphics(g, &second), Ok);
    EXPECT_NE(first, second);
    ASSERT_EQ(GdipSetPageUnit(g, UnitInch), Ok);
    // Goes straight to the outer state, skipping the inner one, and also undoes the page unit set
    // after both saves.
    ASSERT_EQ(GdipRestoreGraphics(g, first), Ok);
    SmoothingMode smoothing;
    GpUnit unit;
    ASSERT_EQ(GdipGetSmoothingMode(g, &smoothing), Ok);
    ASSERT_EQ(GdipGetPageUnit(g, &unit), Ok);
    EXPECT_EQ(smoothing, SmoothingModeDefault);
    EXPECT_EQ(unit, UnitDisplay);
    // Starts as TRUE so that the check fails if the call does not write its answer.
    BOOL empty = TRUE;
    ASSERT_EQ(GdipIsClipEmpty(g, &empty), Ok);
    EXPECT_FALSE(empty);
    // The later state went with the earlier one.
    ASSERT_EQ(GdipSetSmoothingMode(g, SmoothingModeHighQuality), Ok);
    // Restoring a state that is gone reports Ok but changes nothing. Had it still applied,
    // smoothing would be the AntiAlias stored with it and not the HighQuality just set.
    ASSERT_EQ(GdipRestoreGraphics(g, second), Ok);
    ASSERT_EQ(GdipGetSmoothingMode(g, &smoothing), Ok);
    EXPECT_EQ(smoothing, SmoothingModeHighQuality);
}

TEST_F(GdiplusGraphics, WorldTransformCalls) {
    GpCanvas canvas(2, 2);
    GpGraphics* g = canvas.G();
    GpMatrix* m = nullptr;
    ASSERT_EQ(GdipCreateMatrix(&m), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(g, 10, 20, MatrixOrderPrepend), Ok);
    // Prepending makes the scale act on points before the translation, so the offsets stay 10 and
    // 20. Appended, it would have turned them into 20 and 60.
    ASSERT_EQ(GdipScaleWorldTransform(g, 2, 3, MatrixOrderPrepend), Ok);
    ASSERT_EQ(GdipGetWorldTransform(g, m), Ok);
    REAL e[6];
    ASSERT_EQ(GdipGetMatrixElements(m, e), Ok);
    EXPECT_FLOAT_EQ(e[0], 2);
    EXPECT_FLOAT_EQ(e[3], 3);
    EXPECT_FLOAT_EQ(e[4], 10);
    EXPECT_FLOAT_EQ(e[5], 20);
    // Appending acts on the finished result and doubles the offsets too: (1, 1) becomes (2 + 10, 3
    // + 20) * 2 = (24, 46).
    ASSERT_EQ(GdipScaleWorldTransform(g, 2, 2, MatrixOrderAppend), Ok);
    GpPointF p{1, 1};
    ASSERT_EQ(GdipTransformPoints(g, CoordinateSpaceDevice, CoordinateSpaceWorld, &p, 1), Ok);
    EXPECT_FLOAT_EQ(p.X, 24);
    EXPECT_FLOAT_EQ(p.Y, 46);
    // Swapping the two spaces applies the inverse, which is why a world transform has to be
    // invertible.
    ASSERT_EQ(GdipTransformPoints(g, CoordinateSpaceWorld, CoordinateSpaceDevice, &p, 1), Ok);
    EXPECT_FLOAT_EQ(p.X, 1);
    // The determinant is 1 * 4 - 2 * 2 = 0, so this matrix has no inverse and must be refused.
    ASSERT_EQ(GdipSetMatrixElements(m, 1, 2, 2, 4, 0, 0), Ok);
    EXPECT_EQ(GdipSetWorldTransform(g, m), InvalidParameter) << "not invertible";
    EXPECT_EQ(GdipRotateWorldTransform(g, 30, static_cast<GpMatrixOrder>(2)), InvalidParameter);
    ASSERT_EQ(GdipResetWorldTransform(g), Ok);
    ASSERT_EQ(GdipRotateWorldTransform(g, 90, MatrixOrderPrepend), Ok);
    ASSERT_EQ(GdipGetWorldTransform(g, m), Ok);
    ASSERT_EQ(GdipGetMatrixElements(m, e), Ok);
    // The sine terms of the 90 degree turn. They are compared with a tolerance because the angle
    // passes through radians, which cannot hold it exactly.
    EXPECT_NEAR(e[1], 1, 1e-6);
    EXPECT_NEAR(e[2], -1, 1e-6);
    GdipDeleteMatrix(m);
}

TEST_F(GdiplusGraphics, StartupTokensAndCount) {
    ULONG_PTR token = 0;
    GdiplusStartupInput input{1, nullptr, FALSE, FALSE};
    EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
    EXPECT_EQ(GdiplusStartup(&token, nullptr, nullptr), InvalidParameter);
    GdiplusStartupInput wrong{9, nullptr, FALSE, FALSE};
    EXPECT_EQ(GdiplusStartup(&token, &wrong, nullptr), UnsupportedGdiplusVersion);
    // Suppressing the background thread means the caller gets hooks to run in its place, so this
    // input is refused without an output struct to receive them.
    GdiplusStartupInput quiet{1, nullptr, TRUE, FALSE};
    EXPECT_EQ(GdiplusStartup(&token, &quiet, nullptr), InvalidParameter);
    GdiplusStartupOutput output{};
    ASSERT_EQ(GdiplusStartup(&token, &quiet, &output), Ok);
    EXPECT_NE(output.NotificationHook, nullptr);
    ULONG_PTR second = 0;
    ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
    EXPECT_NE(token, second);
    // Two successful starts have two tokens, and each is shut down with its own. The refused
    // starts above need no shutdown.
    GdiplusShutdown(token);
    GdiplusShutdown(second);
}

}  // namespace
}  // namespace qx::test
