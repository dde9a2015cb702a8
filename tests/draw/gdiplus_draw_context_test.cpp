// The GDI+ drawing context, on 32-bit ARGB GDI+ bitmaps and on device contexts with its GDI
// fall-back switched on, checked on pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/gdiplus/gdip_preset_blend.h"
#include "draw/gdiplus/gdiplus_session.h"
#include "draw/gdiplus/gdiplus_version.h"
#include "draw/model/draw_path.h"
#include "draw/model/matrix.h"
#include "draw/model/path_list.h"
#include "draw/model/path_paint.h"
#include "foundation/xstring.h"
#include "platform/win32/ntdll.h"
#include "platform/win32/session.h"
#include "platform/win32/version_info.h"
#include "tests/draw/gdi_canvas.h"

namespace {

using qx_test::GdiCanvas;
using qx_test::kBlue;
using qx_test::kRed;
using qx_test::kWhite;
using qx_test::SolidBrush;
using qx_test::SolidPen;

struct ReleaseContext {
    void operator()(IDrawContext* context) const { context->Release(); }
};
using ContextRef = std::unique_ptr<IDrawContext, ReleaseContext>;

// A 32-bit ARGB GDI+ bitmap context (type 4, GDI+ only), transparent.
ContextRef ArgbContext(int32_t width = 40, int32_t height = 40) {
    CDrawServices services(nullptr);
    const SIZE size{width, height};
    return ContextRef(services.pCreateBitmapContext(&size, 4, 0x04));
}

// A GDI+ context with the fall-back switch on, on a white 32-bit DIB's device context.
struct DcContext {
    DcContext() : canvas(40, 40) {
        CDrawServices services(nullptr);
        context.reset(services.pCreateContextOnDc(canvas.hDc(), 0));
    }
    CDrawContextGdiPlus* pGdiPlus() const {
        return dynamic_cast<CDrawContextGdiPlus*>(context.get());
    }
    // Members are destroyed in reverse order, so the context goes first, while the device context
    // it draws on still exists. Keep the canvas declared before it.
    GdiCanvas canvas;
    ContextRef context;
};

PackedColour Read(IDrawContext* context, int32_t x, int32_t y) {
    PackedColour colour;
    // A failed read does not stop the test; the label tells which pixel it was.
    const POINT at{x, y};
    EXPECT_TRUE(context->bReadPixel(&at, &colour)) << x << ", " << y;
    return colour;
}

uint32_t Bgra(IDrawContext* context, int32_t x, int32_t y) {
    const PackedColour c = Read(context, x, y);
    // Packs the channels as 0xAARRGGBB, so opaque red reads 0xFFFF0000 and an untouched pixel 0.
    // Widening each byte before the shift keeps a large alpha out of the sign bit of an int.
    return (uint32_t{c.nAlpha} << 24) | (uint32_t{c.nRed} << 16) | (uint32_t{c.nGreen} << 8) |
           c.nBlue;
}

CDrawPen PenWithAlpha(COLORREF colour, int32_t width, uint8_t alpha) {
    CDrawPen pen = SolidPen(colour, width);
    pen.nAlpha = alpha;
    return pen;
}

// Every pixel of two equally sized ARGB contexts.
void ExpectSamePixels(IDrawContext* a, IDrawContext* b, int32_t width, int32_t height) {
    // The assertion leaves this helper at the first difference, so one mismatch gives one message
    // and the calling test continues.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            ASSERT_EQ(Bgra(a, x, y), Bgra(b, x, y)) << x << ", " << y;
}

TEST(GdiPlusContext, FilledRectangleInsetsTheFillByHalfThePen) {
    ContextRef context = ArgbContext();
    ASSERT_NE(context, nullptr);
    const CDrawBrush brush = SolidBrush(RGB(0, 255, 0));
    const CDrawPen pen = SolidPen(kRed, 4);
    const CIntRect rect(10, 10, 20, 20);
    context->DrawRectFilled(&brush, &pen, &rect);
    EXPECT_EQ(Bgra(context.get(), 20, 20), 0xFF00FF00u);
    // The probes lie on the left, top and right edges of the rectangle (10 + 20 = 30). Red there
    // shows that the green fill did not cover the inner half of the 4-pixel outline.
    for (const POINT p : {POINT{10, 20}, POINT{20, 10}, POINT{30, 20}})
        EXPECT_EQ(Bgra(context.get(), p.x, p.y), 0xFFFF0000u) << p.x << ", " << p.y;
    EXPECT_EQ(Bgra(context.get(), 0, 0), 0u);
    EXPECT_EQ(Bgra(context.get(), 36, 36), 0u);
}

TEST(GdiPlusContext, PlottedPixelKeepsThePensAlpha) {
    ContextRef context = ArgbContext(8, 8);
    const CDrawPen pen = PenWithAlpha(kRed, 1, 128);
    const POINT at{2, 3};
    context->PlotPixel(&pen, &at);
    const PackedColour plotted = Read(context.get(), 2, 3);
    EXPECT_EQ(plotted.nBlue, 0);
    EXPECT_EQ(plotted.nGreen, 0);
    // Red reads 255 and not about 128: the channels come back without being multiplied by the
    // alpha. The pixel was transparent before, so the pen's alpha also arrives unchanged.
    EXPECT_EQ(plotted.nRed, 255);
    EXPECT_EQ(plotted.nAlpha, 128);
    EXPECT_EQ(Bgra(context.get(), 3, 3), 0u);
    // Outside the bitmap there is no pixel to read.
    PackedColour outside;
    // The bitmap is 8 wide, so x 8 is the first column outside it; the read reports failure
    // instead of a colour.
    const POINT far{8, 0};
    EXPECT_FALSE(context->bReadPixel(&far, &outside));
}

TEST(GdiPlusContext, FallbackRuleByPenAndSurface) {
    DcContext dc;
    ASSERT_NE(dc.pGdiPlus(), nullptr);
    ContextRef argb = ArgbContext(4, 4);
    auto* onBitmap = dynamic_cast<CDrawContextGdiPlus*>(argb.get());
    ASSERT_NE(onBitmap, nullptr);

    CDrawPen antialiased = SolidPen(kRed);
    antialiased.nAntiAlias = 1;
    CDrawPen customDashes = SolidPen(kRed);
    customDashes.nStyle = CDrawPen::kCustomDashes;
    CDrawPen dashed3 = SolidPen(kRed, 3);
    dashed3.nStyle = 1;
    const CDrawPen opaque = SolidPen(kRed);
    const CDrawPen half = PenWithAlpha(kRed, 1, 128);
    // Each row changes one thing against the opaque 1-pixel pen on a device context, which goes to
    // GDI. The thick dashed pen appears twice: it needs GDI+ for a line but not for a rectangle,
    // so the last argument decides. On an ARGB bitmap even the opaque pen needs GDI+.
    const struct {
        const char* name;
        CDrawContextGdiPlus* context;
        const CDrawPen* pen;
        bool thickLine;
        bool gdiplus;
    } cases[] = {
        {"1-pixel opaque solid on a DC", dc.pGdiPlus(), &opaque, true, false},
        {"alpha 128", dc.pGdiPlus(), &half, false, true},
        {"anti-aliased", dc.pGdiPlus(), &antialiased, false, true},
        {"custom dashes", dc.pGdiPlus(), &customDashes, false, true},
        {"3-pixel dashed line", dc.pGdiPlus(), &dashed3, true, true},
        {"3-pixel dashed rectangle", dc.pGdiPlus(), &dashed3, false, false},
        {"opaque pen on an ARGB bitmap", onBitmap, &opaque, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.context->bUseGdiPlus(nullptr, c.pen, c.thickLine), c.gdiplus) << c.name;

    // The pixels show who drew: GDI draws opaque, GDI+ blends the half-transparent pen.
    const POINT from{2, 5};
    const POINT to{30, 5};
    // Same pen colour on two rows: the opaque line leaves pure red, and the half-transparent one
    // lets 255 x (1 - 128 / 255) = 127 of the white green channel through.
    dc.context->DrawLineSegment(&opaque, &from, &to);
    EXPECT_EQ(dc.canvas.Pixel(10, 5), kRed);
    const POINT from2{2, 9};
    const POINT to2{30, 9};
    dc.context->DrawLineSegment(&half, &from2, &to2);
    const COLORREF blended = dc.canvas.Pixel(10, 9);
    EXPECT_EQ(GetRValue(blended), 255);
    EXPECT_NEAR(GetGValue(blended), 127, 2);
}

TEST(GdiPlusContext, BitmapsHaveNoDeviceSizeAndTheListsEndWithSvg) {
    ContextRef context = ArgbContext(4, 4);
    // Zero means that a bitmap has no physical size, so code that converts lengths with this value
    // has to handle zero before dividing by it.
    EXPECT_EQ(context->dGetPixelsPerMillimetre(true), 0.0);
    EXPECT_EQ(context->dGetPixelsPerMillimetre(false), 0.0);
    CXString extensions;
    context->GetImageExtensionList(&extensions);
    const std::u16string extensionText(extensions.pGetText());
    // Guards the subtraction below: on a shorter text the unsigned size would wrap round and
    // substr would throw.
    ASSERT_GE(extensionText.size(), 5u);
    EXPECT_EQ(extensionText.substr(extensionText.size() - 5), u".svg\t");
    CXString formats;
    context->GetImageFormatList(&formats);
    const std::u16string formatText(formats.pGetText());
    // The last line, after CR LF, is the SVG format's in the current language.
    const size_t lastLine = formatText.rfind(u"\r\n");
    ASSERT_NE(lastLine, std::u16string::npos);
    // Skips the two characters of the line break. The text before "(*.svg)" depends on the
    // language, so only these last 7 characters are compared, and something has to stand before
    // them.
    const std::u16string svg = formatText.substr(lastLine + 2);
    EXPECT_TRUE(svg.size() > 7 && svg.substr(svg.size() - 7) == u"(*.svg)");
    // A line feed in the rest would mean that this was not the last line of the list.
    EXPECT_EQ(svg.find(u'\n'), std::u16string::npos);
}

TEST(GdiPlusContext, SessionRuleLeavesAlphaToGdiForServicesOnOlderSystems) {
    // Session 0 is the one Windows services run in, and 6.1 is Windows 7. Both are faked here for
    // the whole process.
    QxSetOsVersion(6, 1, 7601);
    QxSetSessionId(0);
    // The answer is remembered after the first question, so it has to be dropped after each change
    // of version or session; otherwise the next check would see the old result.
    ForgetGdiPlusSessionAnswer();
    EXPECT_FALSE(bGdiPlusAllowedInSession());
    {
        DcContext dc;
        const CDrawPen half = PenWithAlpha(kRed, 1, 128);
        CDrawPen dashes = SolidPen(kRed);
        dashes.nStyle = CDrawPen::kCustomDashes;
        // With GDI+ refused for the session, alpha and custom dashes, which choose GDI+ elsewhere,
        // go to GDI. Anti-aliasing still chooses GDI+, so the session rule does not override each
        // reason for using it.
        EXPECT_FALSE(dc.pGdiPlus()->bUseGdiPlus(nullptr, &half, false));
        EXPECT_FALSE(dc.pGdiPlus()->bUseGdiPlus(nullptr, &dashes, false));
        CDrawPen antialiased = SolidPen(kRed);
        antialiased.nAntiAlias = 1;
        EXPECT_TRUE(dc.pGdiPlus()->bUseGdiPlus(nullptr, &antialiased, false));
    }
    // Windows 10 services, and other sessions on older systems, may use GDI+.
    QxSetOsVersion(10, 0, 19041);
    ForgetGdiPlusSessionAnswer();
    // The session is still 0 here, so only the newer system version can have changed the answer.
    // The second half turns this round: old version, session 1.
    EXPECT_TRUE(bGdiPlusAllowedInSession());
    QxSetOsVersion(6, 1, 7601);
    QxSetSessionId(1);
    ForgetGdiPlusSessionAnswer();
    EXPECT_TRUE(bGdiPlusAllowedInSession());
    // Puts the newer version back and drops the remembered answer, so that tests run later in this
    // process do not inherit the old system.
    QxSetOsVersion(10, 0, 19041);
    ForgetGdiPlusSessionAnswer();
}

TEST(GdiPlusVersion, TextsAtLeastTheNeededVersionPass) {
    // Fields are compared as numbers from the left: 10 beats 5 although it sorts lower as text,
    // and 5.2 passes on its second field alone. A text that ends too early, such as 5.1, fails, as
    // do empty and null. Text after the number is ignored, and a field too large for 32 bits must
    // count as high and not wrap to a small number.
    const struct {
        const char16_t* text;
        bool ok;
    } cases[] = {
        {u"5.1.3102.2758", true},
        {u"5.1.3102.2180 (xpsp.080413-2111)", false},
        {u"5.1", false},
        {u"", false},
        {nullptr, false},
        {u"10.0.19041.1", true},
        {u"5.2", true},
        {u"99999999999.0", true},
        {u"5.1.3102.2758 (build)", true},
        {u"5.1.3102.5512", true},
        {u"6.1.7601.24545", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bGdiPlusVersionTextOk(c.text), c.ok);
}

TEST(GdiPlusVersion, AnOldVersionLeavesAlphaTrianglesToGdi) {
    const POINT corners[] = {{0, 0}, {19, 0}, {0, 19}};
    const ColourValue colours[] = {ColourValue{kRed}, ColourValue{kBlue},
                                   ColourValue{RGB(0, 255, 0)}};
    const struct {
        const char16_t* version;
        int alpha;  // GDI+ blends at the given alpha; GDI's triangle gradient is opaque
    } cases[] = {{u"10.0.19041.1", 128}, {u"5.1.3102.2180 (xpsp)", 255}};
    for (const auto& c : cases) {
        // The version is set before the context is made, so the context and its first gradient
        // both run under it.
        ASSERT_TRUE(QxSetStandInFileVersion(u"gdiplus.dll", c.version));
        ContextRef context = ArgbContext(20, 20);
        context->FillTriangleGradient(corners, colours, 128);
        // The alpha tells which back end drew. The caller asks for 128 in both cases; GDI's
        // gradient cannot honour that and leaves the pixel opaque.
        EXPECT_EQ(Read(context.get(), 4, 4).nAlpha, c.alpha);
    }
    // Ends the faked version, which would otherwise stay in force for tests that run later.
    QxSetStandInFileVersion(u"gdiplus.dll", nullptr);
}

TEST(GdiPlusContext, RoundRectanglesWithLargeCorners) {
    const CDrawPen pen = SolidPen(kBlue);
    const struct {
        CIntRect rect;
        int32_t corner;
    } cases[] = {{CIntRect(0, 0, 10, 10), 20}, {CIntRect(0, 0, 100, 10), 20}};
    // The corner covers the whole square: an ellipse inset by the pen's width.
    {
        // The bitmaps are 2 pixels larger than the shape, so an outline that runs over its
        // rectangle shows up in the comparison too.
        ContextRef a = ArgbContext(12, 12);
        ContextRef b = ArgbContext(12, 12);
        a->DrawRoundRectOutline(&pen, &cases[0].rect, cases[0].corner);
        // One pen width of 1 is taken off on each side: {0, 0, 10, 10} becomes {1, 1, 8, 8}.
        const CDblRect ellipse{1, 1, 8, 8};
        b->DrawEllipseOutline(&pen, &ellipse);
        ExpectSamePixels(a.get(), b.get(), 12, 12);
        // Two blank bitmaps would also be equal, so one pixel on the outline has to be painted.
        EXPECT_NE(Bgra(a.get(), 5, 1), 0u);
    }
    // Taller than the rectangle: the corner becomes the height less one.
    {
        ContextRef a = ArgbContext(102, 12);
        ContextRef b = ArgbContext(102, 12);
        a->DrawRoundRectOutline(&pen, &cases[1].rect, cases[1].corner);
        CDrawPath path;
        // The corner of 20 exceeds the height of 10, so it is cut to 10 - 1 = 9 in both
        // directions. The width of 100 keeps this case from turning into the ellipse above.
        path.AddRoundRect(&cases[1].rect, 9, 9);
        b->DrawPathOutline(&pen, &path);
        ExpectSamePixels(a.get(), b.get(), 102, 12);
        EXPECT_NE(Bgra(a.get(), 50, 0), 0u);
    }
}

// A red square at (0, 0) drawn by GDI (opaque) and a half-transparent blue one at (10, 0)
// drawn by GDI+, each 2 x 2.
void DrawOpaqueAndHalfSquares(IDrawContext* context) {
    const CDrawBrush opaque = SolidBrush(kRed);
    CDrawBrush half = SolidBrush(kBlue);
    half.nAlpha = 128;
    const CIntRect left(0, 0, 2, 2);
    const CIntRect right(10, 0, 2, 2);
    // The order makes no difference to the pixels, since the squares do not touch; together they
    // colour 4 + 4 = 8 pixels.
    context->DrawRectFilled(&opaque, nullptr, &left);
    context->DrawRectFilled(&half, nullptr, &right);
}

TEST(GdiPlusContext, TransformsReadBackAndStatesNestOnBothBackEnds) {
    DcContext dc;
    IDrawContext* context = dc.context.get();
    CMatrix translation;
    translation.SetTranslation(5, 0);
    CMatrix scaling;
    scaling.SetScaling(2, 1);
    context->SaveState();
    // The transform added last acts on the points first: a point is scaled and then moved, x' = 2x
    // + 5. In the other order the shift read back below would be 10.
    context->ConcatTransform(&translation);
    context->ConcatTransform(&scaling);
    CMatrix out;
    ASSERT_TRUE(context->bGetTransform(&out));
    EXPECT_EQ(out.At(0, 0), 2);
    EXPECT_EQ(out.At(0, 2), 5);
    EXPECT_EQ(out.At(1, 1), 1);

    context->SaveState();
    CMatrix rotation;
    // The rotation is written out element by element, rows first; the last row must be 0 0 1 for a
    // plane transform.
    rotation.Init(3);
    const double angle = 30 * std::numbers::pi / 180;
    rotation.At(0, 0) = std::cos(angle);
    rotation.At(0, 1) = -std::sin(angle);
    rotation.At(1, 0) = std::sin(angle);
    rotation.At(1, 1) = std::cos(angle);
    rotation.At(2, 2) = 1;
    context->ConcatTransform(&rotation);
    ASSERT_TRUE(context->bGetTransform(&out));
    // The x row of the earlier scaling doubles the rotation's first row, so element (0, 1) is -2 x
    // sin 30 = -1, while (1, 0) stays 0.5. The comparison is made in float because the transform
    // passes through float matrices.
    EXPECT_FLOAT_EQ(out.At(1, 0), static_cast<float>(std::sin(angle)));
    EXPECT_FLOAT_EQ(out.At(0, 1), static_cast<float>(-2 * std::sin(angle)));
    // The states come off in reverse order: the first restore removes only the rotation, the
    // second brings back the identity from before the first save.
    context->RestoreState();
    ASSERT_TRUE(context->bGetTransform(&out));
    EXPECT_EQ(out.At(0, 0), 2);
    EXPECT_EQ(out.At(1, 0), 0);
    context->RestoreState();
    ASSERT_TRUE(context->bGetTransform(&out));
    EXPECT_EQ(out.At(0, 0), 1);
    EXPECT_EQ(out.At(0, 2), 0);

    // GDI (opaque) and GDI+ (alpha) now both draw untransformed.
    DrawOpaqueAndHalfSquares(context);
    EXPECT_EQ(dc.canvas.Pixel(1, 1), kRed);
    // A transform left behind on either back end would show at these pixels: the scaled and
    // shifted red square would start at x 5, and a blue one that is still doubled would cover 20
    // to 23.
    EXPECT_EQ(dc.canvas.Pixel(6, 1), kWhite);
    EXPECT_NE(dc.canvas.Pixel(11, 1), kWhite);
    EXPECT_EQ(dc.canvas.Pixel(21, 1), kWhite);
}

TEST(GdiPlusContext, SingularOrUnboundedTransformsAreRefusedOnBothBackEnds) {
    // One matrix per reason: a zero scale, values too large for float, a number that is not a
    // number, and a matrix that looks like a plain translation but whose upper 2 x 2 part has
    // determinant 1 x 1 - 1 x 1 = 0.
    CMatrix refused[4];
    refused[0].SetScaling(0, 0);
    refused[1].SetScaling(1e300, 1e300);  // beyond the float range of both back-ends
    refused[2].SetScaling(std::nan(""), 1);
    refused[3].SetTranslation(2, 2);
    refused[3].At(0, 1) = 1;  // rows (1 1 2) and (1 1 2): singular
    refused[3].At(1, 0) = 1;
    // The same drawing with and without the refused transforms between a translation and
    // the drawing, on GDI (opaque) and GDI+ (alpha).
    DcContext plain;
    DcContext guarded;
    for (DcContext* dc : {&plain, &guarded}) {
        IDrawContext* context = dc->context.get();
        CMatrix translation;
        translation.SetTranslation(5, 0);
        context->ConcatTransform(&translation);
        if (dc == &guarded) {
            for (const CMatrix& matrix : refused)
                context->ConcatTransform(&matrix);
            ASSERT_NE(dc->pGdiPlus()->pGetGraphics(), nullptr);
            // A matrix handed to GDI+ and rejected there would leave an error in this status. Ok
            // shows that the bad ones were stopped before or leave no trace.
            EXPECT_EQ(dc->pGdiPlus()->pGetGraphics()->nLastStatus, Ok) << "no failed call left";
            CMatrix out;
            ASSERT_TRUE(context->bGetTransform(&out));
            // After four refused transforms only the first translation remains; a refused one must
            // not be applied in part or reset what was there.
            EXPECT_EQ(out.At(0, 0), 1);
            EXPECT_EQ(out.At(0, 1), 0);
            EXPECT_EQ(out.At(0, 2), 5);
        }
        DrawOpaqueAndHalfSquares(context);
    }
    // The red square has moved from 0 to x 5 and 6, so the valid translation is still in use after
    // the refusals.
    EXPECT_EQ(guarded.canvas.Pixel(6, 1), kRed);
    EXPECT_EQ(guarded.canvas.Pixel(1, 1), kWhite);
    int drawn = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(guarded.canvas.Pixel(x, y), plain.canvas.Pixel(x, y)) << x << ", " << y;
            drawn += plain.canvas.Pixel(x, y) != kWhite;
        }
    // Two squares of 2 x 2. The count keeps two empty canvases from passing the pixel comparison.
    EXPECT_EQ(drawn, 8) << "both rectangles drawn";
}

TEST(GdiPlusContext, TranslationMovesBothBackEndsAlike) {
    // Whether the graphics exists before the first transform or is made by it.
    for (const bool drawnBefore : {false, true}) {
        SCOPED_TRACE(drawnBefore ? "graphics made before" : "graphics made by the transform");
        DcContext dc;
        IDrawContext* context = dc.context.get();
        // A fill with alpha 1 needs GDI+ and so brings its graphics into being before the
        // transform. White over white leaves the canvas unchanged, so the checks below hold for
        // both rounds.
        if (drawnBefore) {
            CDrawBrush clear = SolidBrush(kWhite);
            clear.nAlpha = 1;
            const CIntRect somewhere(30, 30, 1, 1);
            context->DrawRectFilled(&clear, nullptr, &somewhere);
        }
        CMatrix translation;
        translation.SetTranslation(5, 0);
        context->ConcatTransform(&translation);
        DrawOpaqueAndHalfSquares(context);
        // Red belongs at 5 and 6, blue at 15 and 16. White at 20 rules out a shift applied twice
        // to the GDI+ square (10 + 5 + 5), which could happen if it took the device context's
        // transform and added its own.
        EXPECT_EQ(dc.canvas.Pixel(5, 1), kRed);
        EXPECT_EQ(dc.canvas.Pixel(4, 1), kWhite);
        EXPECT_NE(dc.canvas.Pixel(15, 1), kWhite);
        EXPECT_NE(dc.canvas.Pixel(16, 1), kWhite);
        EXPECT_EQ(dc.canvas.Pixel(14, 1), kWhite);
        EXPECT_EQ(dc.canvas.Pixel(17, 1), kWhite);
        EXPECT_EQ(dc.canvas.Pixel(20, 1), kWhite);
    }
}

TEST(GdiPlusContext, ViewOriginPlacesBothBackEndsAlike) {
    DcContext dc;
    const POINT origin{5, 3};
    // The origin is subtracted from the coordinates: a rectangle at (10, 10) lands at (10 - 5, 10
    // - 3) = (5, 7), and the one at (20, 10) at (15, 7).
    dc.context->SetViewOrigin(&origin);
    const CDrawBrush opaque = SolidBrush(kRed);  // drawn by GDI
    CDrawBrush half = SolidBrush(kBlue);         // drawn by GDI+
    half.nAlpha = 128;
    const CIntRect gdiRect(10, 10, 3, 3);
    const CIntRect gdiplusRect(20, 10, 3, 3);
    dc.context->DrawRectFilled(&opaque, nullptr, &gdiRect);
    dc.context->DrawRectFilled(&half, nullptr, &gdiplusRect);
    EXPECT_EQ(dc.canvas.Pixel(5, 7), kRed);
    // The unmoved positions (10, 10) and (20, 10) have to stay white on both back ends.
    EXPECT_EQ(dc.canvas.Pixel(10, 10), kWhite);
    EXPECT_NE(dc.canvas.Pixel(15, 7), kWhite);
    EXPECT_EQ(dc.canvas.Pixel(14, 7), kWhite);
    EXPECT_EQ(dc.canvas.Pixel(20, 10), kWhite);
}

TEST(GdiPlusContext, EllipseClipIsTwoPixelsSmallerAndModesCombine) {
    const CDrawBrush brush = SolidBrush(kRed);
    // Larger than the clip box, so what stays unpainted is the work of the clip and not of the
    // rectangle's edge.
    const CIntRect all(0, 0, 12, 12);
    const CIntRect box(0, 0, 10, 10);
    ContextRef clipped[3];
    for (int32_t mode = 0; mode < 3; ++mode) {
        clipped[mode] = ArgbContext(12, 12);
        clipped[mode]->ClipToEllipse(&box, mode);
        clipped[mode]->DrawRectFilled(&brush, nullptr, &all);
    }
    // The ellipse {0, 0, 8, 8}: its centre is filled, x 9 and beyond is not.
    EXPECT_EQ(Bgra(clipped[0].get(), 4, 4), 0xFFFF0000u);
    EXPECT_EQ(Bgra(clipped[0].get(), 9, 4), 0u);
    EXPECT_EQ(Bgra(clipped[0].get(), 4, 9), 0u);
    // With no earlier clip on the context, modes 0 and 2 give the same pixels; the test says
    // nothing about how they differ once a clip exists.
    ExpectSamePixels(clipped[0].get(), clipped[2].get(), 12, 12);
    // Mode 1 excludes the ellipse.
    EXPECT_EQ(Bgra(clipped[1].get(), 4, 4), 0u);
    EXPECT_EQ(Bgra(clipped[1].get(), 9, 4), 0xFFFF0000u);
}

TEST(GdiPlusContext, PathListClipIsTheUnionOfItsOutlinesEachWithItsFillMode) {
    // Two overlapping squares, the second under a matrix, and a ring drawn as two nested
    // squares of one path: alternate filling leaves its hole, winding (same direction) fills it.
    const auto square = [](CDrawPath* path, double x, double y, double side) {
        const CDblRect rect{x, y, side, side};
        path->AddRectangle(&rect);
    };
    const CDrawBrush brush = SolidBrush(kRed);
    const CIntRect all(0, 0, 40, 20);
    for (const int32_t ringMode : {kFillAlternate, kFillWinding}) {
        SCOPED_TRACE(ringMode);
        CPathList list;
        // The square covers 0 to 10 and, under the matrix, 5 to 15. So (7, 7) lies in both, (12,
        // 12) only in the moved one and (12, 2) in neither.
        CDrawPath a;
        square(&a, 0, 0, 10);
        list.AddItem(&a, nullptr);
        CMatrix shift;
        shift.SetTranslation(5, 5);
        // The same path is listed twice, the second time with a matrix that must apply to that
        // item alone; the ring added later is not moved.
        list.AddItem(&a, &shift);
        CDrawPath ring;
        // The outer square spans 20 to 32 and the inner one 23 to 29, so (26, 6) is in the hole
        // and (21, 1) on the ring.
        square(&ring, 20, 0, 12);
        square(&ring, 23, 3, 6);
        ring.nFillMode = ringMode;
        list.AddItem(&ring, nullptr);
        ContextRef context = ArgbContext(40, 20);
        context->ClipToPathList(&list);
        context->DrawRectFilled(&brush, nullptr, &all);
        EXPECT_EQ(Bgra(context.get(), 2, 2), 0xFFFF0000u);
        // Filling both squares as one alternate path would cut the overlap out. It stays painted
        // because each item becomes a region first and the regions are then joined.
        EXPECT_EQ(Bgra(context.get(), 7, 7), 0xFFFF0000u) << "the overlap stays inside";
        EXPECT_EQ(Bgra(context.get(), 12, 12), 0xFFFF0000u);
        EXPECT_EQ(Bgra(context.get(), 12, 2), 0u);
        EXPECT_EQ(Bgra(context.get(), 21, 1), 0xFFFF0000u);
        EXPECT_EQ(Bgra(context.get(), 26, 6), ringMode == kFillWinding ? 0xFFFF0000u : 0u);
        EXPECT_EQ(Bgra(context.get(), 35, 5), 0u);
    }
    // An empty list clips everything away.
    CPathList empty;
    ContextRef context = ArgbContext(4, 4);
    // An empty list must not be taken for "no clip": the union of nothing is an empty region.
    context->ClipToPathList(&empty);
    context->DrawRectFilled(&brush, nullptr, &all);
    EXPECT_EQ(Bgra(context.get(), 1, 1), 0u);
}

TEST(GdiPlusContext, PathBoundsRoundEachField) {
    ContextRef context = ArgbContext(4, 4);
    // Position and size are rounded separately. In the first case the far edge is 0.4 + 10.2 =
    // 10.6; rounding edges would give 11 - 0 = 11 instead of the expected width 10.
    const struct {
        CDblRect rect;
        CIntRect expected;
    } cases[] = {
        {{0.4, 0.4, 10.2, 10.2}, CIntRect(0, 0, 10, 10)},
        {{0.6, 0.6, 10.2, 10.2}, CIntRect(1, 1, 10, 10)},
    };
    for (const auto& c : cases) {
        CDrawPath path;
        path.AddRectangle(&c.rect);
        // Starts at -1 in each field, so one that is not written fails the comparison.
        CIntRect out(-1, -1, -1, -1);
        context->GetPathBounds(&out, &path, nullptr);
        EXPECT_EQ(out.x, c.expected.x);
        EXPECT_EQ(out.y, c.expected.y);
        EXPECT_EQ(out.width, c.expected.width);
        EXPECT_EQ(out.height, c.expected.height);
    }
    // Under a matrix: doubled.
    CDrawPath path;
    const CDblRect rect{1, 1, 4, 4};
    path.AddRectangle(&rect);
    CMatrix twice;
    twice.SetScaling(2, 2);
    CIntRect out;
    context->GetPathBounds(&out, &path, &twice);
    // The matrix acts before the rounding and on position and size alike: 1 x 2 = 2 and 4 x 2 = 8.
    EXPECT_EQ(out.x, 2);
    EXPECT_EQ(out.width, 8);
}

TEST(GdiPlusContext, PathCountsBeyondTheCoordinatesStopTheReplay) {
    ContextRef context = ArgbContext(20, 20);
    const CDrawPen pen = SolidPen(kRed);
    // A polyline claiming more points than there are numbers, and counts that are no counts.
    for (double count : {1e9, 3.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        CDrawPath path;
        // The first number is the point count and the rest are x, y pairs, so these four
        // coordinates hold two points. A count of 3 needs six numbers and is already too many.
        const double numbers[] = {count, 1, 1, 5, 5};
        const int32_t command = kPathPolyline;
        // The command and its numbers are appended directly to the path's arrays, because the
        // count has to disagree with the coordinates that follow.
        path.commands.Append(&command);
        for (double n : numbers)
            path.coordinates.Append(&n);
        context->DrawPathOutline(&pen, &path);
        CIntRect bounds;
        context->GetPathBounds(&bounds, &path, nullptr);
        // The replay must stop before it adds a point, so the bounds stay empty; drawing and
        // measuring both have to cope with the bad count.
        EXPECT_EQ(bounds.width, 0) << count;
    }
    // A well-formed one still draws.
    CDrawPath path;
    path.AddLine(1, 10, 15, 10);
    context->DrawPathOutline(&pen, &path);
    // The same context is used after all the bad paths, so a failed replay must not leave it
    // unable to draw.
    EXPECT_EQ(Bgra(context.get(), 8, 10), 0xFFFF0000u);
}

void SetGradient(CPathPaint* paint, int32_t kind,
                 std::initializer_list<std::pair<double, COLORREF>> stops) {
    // Kind 1 is used here for gradients along a line and kind 2 for those around a point. Stops
    // are added as opaque and in the given order, without sorting, which the case of falling
    // offsets relies on.
    paint->nKind = kind;
    for (const auto& [offset, colour] : stops) {
        const ColourValue value{colour};
        paint->AddStop(offset, &value, 255);
    }
}

TEST(GdiPlusPresetBlend, StopsBecomePositionsAndColours) {
    const ARGB red = 0xFFFF0000;
    const ARGB blue = 0xFF0000FF;
    // A GDI+ preset blend has to begin at 0 and end at 1, so the end colours are repeated where
    // the stops fall short. An extension of 10 adds ten lengths on each side of the line: 10 + 1 +
    // 10 = 21, and the stops move to 10 / 21 and 11 / 21. A falling offset is raised to the one
    // before it. Reversing turns 0.3 into 0.7 and 1.0 into 0 and swaps the colour order.
    const struct {
        const char* name;
        std::initializer_list<std::pair<double, COLORREF>> stops;
        bool reversed;
        double extension;
        std::vector<REAL> positions;
        std::vector<ARGB> colours;
    } cases[] = {
        {"extended",
         {{0.0, kRed}, {1.0, kBlue}},
         false,
         10.0,
         {0.0f, 10.0f / 21, 11.0f / 21, 1.0f},
         {red, red, blue, blue}},
        {"padded ends",
         {{0.3, kRed}, {0.6, kBlue}},
         false,
         0.0,
         {0.0f, 0.3f, 0.6f, 1.0f},
         {red, red, blue, blue}},
        {"exact ends", {{0.0, kRed}, {1.0, kBlue}}, false, 0.0, {0.0f, 1.0f}, {red, blue}},
        {"falling offsets are raised",
         {{0.5, kRed}, {0.2, kBlue}},
         false,
         0.0,
         {0.0f, 0.5f, 0.5f, 1.0f},
         {red, red, blue, blue}},
        {"reversed", {{0.3, kRed}, {1.0, kBlue}}, true, 0.0, {0.0f, 0.7f, 1.0f}, {blue, red, red}},
    };
    for (const auto& c : cases) {
        CPathPaint paint;
        SetGradient(&paint, 1, c.stops);
        const CPresetBlend blend = BuildPresetBlend(paint, c.reversed, c.extension);
        // Fatal, because the loop indexes the result by the expected count.
        ASSERT_EQ(blend.positions.size(), c.positions.size()) << c.name;
        for (size_t i = 0; i < c.positions.size(); ++i) {
            // The positions are quotients stored as float, so they get a small tolerance; the
            // colours are copied from the stops and must match exactly.
            EXPECT_NEAR(blend.positions[i], c.positions[i], 1e-6) << c.name << " " << i;
            EXPECT_EQ(blend.colours[i], c.colours[i]) << c.name << " " << i;
        }
    }
}

// Takes the rectangle by reference so that a caller can pass a temporary, whose address could not
// be taken directly.
void AddSquare(CDrawPath* path, const CDblRect& rect) {
    path->AddRectangle(&rect);
}

TEST(GdiPlusPathPaint, RadialPadPaintsTheOutsideInTheOutermostColour) {
    ContextRef context = ArgbContext(40, 40);
    CPathPaint paint;
    SetGradient(&paint, 2, {{0.0, kRed}, {1.0, kBlue}});
    paint.dX1 = 20;
    paint.dY1 = 20;
    paint.dRadius = 10;
    // Without anti-aliasing the pixels at the path's edge are fully covered, so they can be
    // compared exactly.
    paint.nAntiAlias = 0;
    CDrawPath path;
    AddSquare(&path, CDblRect{0, 0, 40, 40});
    context->DrawPathFilled(&paint, &path);
    // The circle has radius 10 around (20, 20). Both points lie well outside it but inside the
    // path, and must have the last stop's pure blue.
    EXPECT_EQ(Bgra(context.get(), 1, 1), 0xFF0000FFu);
    EXPECT_EQ(Bgra(context.get(), 38, 20), 0xFF0000FFu);
    const PackedColour centre = Read(context.get(), 20, 20);
    // The centre of this pixel is about 0.7 from the middle, 0.07 of the radius, so a little blue
    // is already mixed in: red is near 237 and blue near 18.
    EXPECT_GT(centre.nRed, 200);
    EXPECT_LT(centre.nBlue, 60);
}

TEST(GdiPlusPathPaint, LinearPadKeepsTheEndColoursBeyondTheLine) {
    // Stops away from 0 and 1, and pixels where mirrored tiling would bring the other end.
    for (const double first : {0.0, 0.3}) {
        ContextRef context = ArgbContext(40, 4);
        CPathPaint paint;
        SetGradient(&paint, 1, {{first, kRed}, {0.6, kBlue}});
        // The gradient line runs from x 10 to 20 only, a quarter of the path's width.
        paint.dX1 = 10;
        paint.dX2 = 20;
        paint.nAntiAlias = 0;
        CDrawPath path;
        AddSquare(&path, CDblRect{0, 0, 40, 4});
        context->DrawPathFilled(&paint, &path);
        EXPECT_EQ(Bgra(context.get(), 1, 2), 0xFFFF0000u) << first;
        // With mirrored tiling the line would run red to blue again from 30 to 40, so x 32 would
        // be mostly red, and x 1 would be mostly blue. Padding gives the plain end colours
        // instead.
        EXPECT_EQ(Bgra(context.get(), 32, 2), 0xFF0000FFu) << first;
    }
}

TEST(GdiPlusPathPaint, ThinPathGetsItsHairline) {
    ContextRef context = ArgbContext(20, 20);
    CPathPaint paint(nullptr, 255);
    const ColourValue red{kRed};
    paint.colour = red;
    paint.nAntiAlias = 0;
    CDrawPath path;
    // The shape is only 0.2 high, and without anti-aliasing such a fill may cover no pixel centre.
    // The expected row therefore depends on the thin line that is drawn along with the fill.
    AddSquare(&path, CDblRect{2, 10, 14, 0.2});
    context->DrawPathFilled(&paint, &path);
    EXPECT_EQ(Bgra(context.get(), 8, 10), 0xFFFF0000u);
    // Two rows below stays empty, so the added line does not thicken the shape noticeably.
    EXPECT_EQ(Bgra(context.get(), 8, 12), 0u);
}

TEST(GdiPlusPathPaint, DegeneratePaintsFillPlainAndLaterDrawingStillWorks) {
    // Each case leaves no direction or length to spread the colours over: both points equal, a
    // radius of 0, or a box of width 0 that the unit coordinates are scaled by. GDI+ cannot build
    // a usable gradient from these.
    const struct {
        const char* name;
        int32_t kind;
        double x1, y1, x2, y2, radius;
        int32_t units;
        CDblRect shape;
    } cases[] = {
        {"linear of one point", 1, 5, 5, 5, 5, 0, 0, {0, 0, 20, 20}},
        {"radial of radius 0", 2, 5, 5, 0, 0, 0, 0, {0, 0, 20, 20}},
        {"bounding-box units on a path of width 0", 1, 0, 0, 1, 0, 0, 1, {4, 0, 0, 20}},
    };
    for (const auto& c : cases) {
        ContextRef context = ArgbContext(20, 20);
        CPathPaint paint;
        SetGradient(&paint, c.kind, {{0.0, kRed}, {1.0, kBlue}});
        paint.dX1 = c.x1;
        paint.dY1 = c.y1;
        paint.dX2 = c.x2;
        paint.dY2 = c.y2;
        paint.dRadius = c.radius;
        paint.nUnits = c.units;
        paint.nAntiAlias = 0;
        CDrawPath path;
        AddSquare(&path, c.shape);
        context->DrawPathFilled(&paint, &path);
        // A plain fill takes the last stop's colour, blue, over the whole shape. The third case is
        // left out because its path has no width, so what it paints is not checked.
        if (c.units == 0) {
            EXPECT_EQ(Bgra(context.get(), 1, 1), 0xFF0000FFu) << c.name;
            EXPECT_EQ(Bgra(context.get(), 18, 18), 0xFF0000FFu) << c.name;
        }
        const CDrawBrush green = SolidBrush(RGB(0, 255, 0));
        const CIntRect after(10, 10, 4, 4);
        // Draws inside the area just painted. A paint that failed part way and left an error or a
        // changed transform in the context would spoil this opaque green.
        context->DrawRectFilled(&green, nullptr, &after);
        EXPECT_EQ(Bgra(context.get(), 11, 11), 0xFF00FF00u) << c.name;
    }
}

TEST(GdiPlusContext, ArcAnglesOfEmptyBoxesAreNotComputed) {
    // Angles are in degrees from 3 o'clock, positive clockwise as in GDI+, so the
    // counter-clockwise arcs have a negative sweep. The last three cases have no defined angle: a
    // box without width, one without height, and a start point on the centre. They must yield 0
    // and 0 rather than a division by zero.
    const struct {
        CIntRect box;
        POINT start;
        POINT end;
        float startAngle;
        float sweep;
    } cases[] = {
        // From 3 o'clock counter-clockwise to 12 o'clock: a quarter turn.
        {CIntRect(0, 0, 20, 20), {20, 10}, {10, 0}, -0.0f, -90.0f},
        // From 12 o'clock to 3 o'clock the long way round.
        {CIntRect(0, 0, 20, 20), {10, 0}, {20, 10}, -90.0f, -270.0f},
        {CIntRect(0, 0, 0, 20), {20, 10}, {10, 0}, 0.0f, 0.0f},
        {CIntRect(0, 0, 20, 0), {20, 10}, {10, 0}, 0.0f, 0.0f},
        {CIntRect(0, 0, 20, 20), {10, 10}, {10, 0}, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // Both start at 1, so the zeros of the undefined cases must have been written by the call.
        float start = 1, sweep = 1;
        CDrawContextGdiPlus::ArcAnglesFromPoints(c.box, c.start, c.end, &start, &sweep);
        EXPECT_NEAR(start, c.startAngle, 1e-3);
        EXPECT_NEAR(sweep, c.sweep, 1e-3);
    }
    // Arcs, pies and chords of an empty box draw nothing.
    ContextRef context = ArgbContext(20, 20);
    const CDrawPen pen = SolidPen(kRed, 3);
    const CDrawBrush brush = SolidBrush(kRed);
    // Width 0 but height 10, drawn with a 3-pixel pen: an arc drawn as a collapsed ellipse would
    // leave a visible vertical stroke, so an untouched bitmap shows that the shapes were skipped.
    const CIntRect empty(5, 5, 0, 10);
    const POINT a{10, 5};
    const POINT b{5, 0};
    context->DrawArcOutline(&pen, &empty, &a, &b);
    context->DrawPieOutline(&pen, &empty, &a, &b);
    context->DrawPieFilled(&brush, &pen, &empty, &a, &b);
    context->DrawChordFilled(&brush, &pen, &empty, &a, &b);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(Bgra(context.get(), x, y), 0u) << x << ", " << y;
}

TEST(GdiPlusContext, AntialiasedLineHasPartlyCoveredEdges) {
    ContextRef context = ArgbContext(40, 40);
    CDrawPen pen = SolidPen(kRed, 2);
    pen.nAntiAlias = 1;
    const POINT from{2, 3};
    const POINT to{37, 30};
    context->DrawLineSegment(&pen, &from, &to);
    int32_t partial = 0;
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            const uint8_t alpha = Read(context.get(), x, y).nAlpha;
            // Without anti-aliasing an opaque pen leaves only alpha 0 or 255. Values in between
            // are edge pixels that the slanted line covers in part.
            if (alpha > 0 && alpha < 255) ++partial;
        }
    }
    // A loose lower limit: the line crosses about 35 columns and has two edges, so far more than
    // 20 such pixels can be expected without depending on the exact coverage.
    EXPECT_GT(partial, 20);
}

}  // namespace
