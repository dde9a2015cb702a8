// Text on the GDI+ drawing context's 32-bit ARGB bitmaps: GDI+ text runs (carets, letter
// spacing, colours that draw nothing), text at points and in boxes (alignment, hot-key
// prefixes, rotation), measuring, the hint scope, runs of other back-ends and the format list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/gdiplus/gdip_font_maker.h"
#include "draw/gdiplus/gdip_text_hint_scope.h"
#include "draw/gdiplus/gdiplus_session.h"
#include "draw/gdiplus/text_run_gdiplus.h"
#include "draw/model/dbl_point.h"
#include "draw/model/text_format.h"
#include "draw/model/text_style.h"
#include "draw/text_run.h"
#include "foundation/message_texts.h"
#include "foundation/xstring.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/ntdll.h"
#include "platform/win32/session.h"
#include "tests/draw/gdi_canvas.h"
#include "text/draw_font_gdi.h"
#include "text/font_cache.h"

namespace {

// Lets unique_ptr own reference-counted objects by giving back one reference instead of deleting
// them. unique_ptr skips its deleter when it holds null, so a creation call that returned null
// needs no check here.
struct ReleaseObject {
    template <class T>
    void operator()(T* object) const {
        object->Release();
    }
};
using ContextRef = std::unique_ptr<IDrawContext, ReleaseObject>;
using FontRef = std::unique_ptr<CDrawFontGDI, ReleaseObject>;
using RunRef = std::unique_ptr<ITextRun, ReleaseObject>;

// The services object is a local and is gone once the function returns, while the context goes on
// being used; tests therefore hold on to the context alone.
ContextRef ArgbContext(int32_t width, int32_t height) {
    CDrawServices services(nullptr);
    const SIZE size{width, height};
    return ContextRef(services.pCreateBitmapContext(&size, 4, 0x04));
}

// Gives null for a context of another back-end, and the callers below dereference the result
// unchecked, so pass contexts that are known to be GDI+ ones.
CDrawContextGdiPlus* GdiPlus(const ContextRef& context) {
    return dynamic_cast<CDrawContextGdiPlus*>(context.get());
}

// Size and letter spacing are both given in points, whereas the checks work in pixels: at 96
// pixels per inch a spacing of 3 becomes 3 * 96 / 72 = 4. The returned FontRef holds the new
// font's reference.
FontRef MakeFont(double points, double spacing = 0.0, double angle = 0.0) {
    FontRef font(static_cast<CDrawFontGDI*>(pNewGdiFont(nullptr)));
    CFontDesc desc;
    desc.sFaceName = u"Liberation Sans";
    desc.dSize = points;
    desc.nSizeUnit = CFontDesc::kUnitPoints;
    desc.nWeight = 400;
    desc.dLetterSpacing = spacing;
    desc.dAngle = angle;
    font->SetDesc(&desc);
    return font;
}

// The handle is borrowed from the context's holder: don't delete it, and don't use it after the
// context is released. Null means that the context has no graphics holder.
GpGraphics* GraphicsOf(const ContextRef& context) {
    CGraphicsHolder* holder = GdiPlus(context)->pGetGraphics();
    return holder != nullptr ? static_cast<GpGraphics*>(holder->hGraphics) : nullptr;
}

// The typographic width of a prefix as the run measures it.
double PrefixWidth(const ContextRef& context, CDrawFontGDI* font, const std::u16string& text) {
    IDrawSurface* surface = context->pGetSurface();
    const STGdipFont* gdip = font->pGetGdipFont(surface->pGetGdiPlusSide(), nullptr);
    // Balances the reference obtained from pGetSurface; the font record fetched just before is
    // still used below, after this release.
    surface->Release();
    GpStringFormat* generic = nullptr;
    GpStringFormat* format = nullptr;
    GdipStringFormatGetGenericTypographic(&generic);
    // The generic typographic format is an object shared inside GDI+, so the flags are set on a
    // clone and the clone alone is deleted. Changing the shared one would alter later measurements
    // elsewhere in the process.
    GdipCloneStringFormat(generic, &format);
    // Carets are compared with this width for equality, not within a tolerance, so a change to
    // these flags can shift the result and fail the caret test.
    GdipSetStringFormatFlags(format, 0x6004 | 0x1800);
    // Far larger than the short test strings need, so the layout box doesn't limit the measured
    // width.
    const GpRectF layout{0, 0, 10000, 10000};
    GpRectF box{};
    // A failed call is reported but doesn't stop the test; the zeroed box then makes the function
    // return 0.
    EXPECT_EQ(GdipMeasureString(GraphicsOf(context), text.c_str(), INT(text.size()), gdip->hFont,
                                &layout, format, &box, nullptr, nullptr),
              Ok);
    GdipDeleteStringFormat(format);
    return box.Width;
}

struct Ink {
    // The bounds start inside out, so the first inked pixel replaces all four through min and max.
    // If none is found, right stays at -1, which is what Any() tests. Right and bottom are
    // inclusive: ink in column 5 alone gives left = right = 5.
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool partial = false;
    bool Any() const { return right >= 0; }
};
// Finds the bounding box of everything drawn by looking at alpha and not at colour, so black text
// counts as ink on a transparent bitmap. Pixels that can't be read are skipped, and partial
// records whether some inked pixel was less than fully opaque.
Ink InkOf(IDrawContext* context, int32_t width, int32_t height) {
    Ink ink;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            PackedColour c;
            const POINT at{x, y};
            if (!context->bReadPixel(&at, &c) || c.nAlpha == 0) continue;
            if (c.nAlpha != 255) ink.partial = true;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// The font cache is shared by the whole process, so it is emptied before and after each test to
// keep cached fonts from carrying over. It has to be constructed before it can be cleared.
class GdipContextText : public ::testing::Test {
protected:
    void SetUp() override {
        ConstructFontCache();
        ClearFontCacheEntries();
    }
    void TearDown() override { ClearFontCacheEntries(); }
};

TEST_F(GdipContextText, RunCaretsAreThePrefixMeasuresPlusLetterSpacing) {
    ContextRef context = ArgbContext(100, 40);
    FontRef plain = MakeFont(12);
    FontRef spaced = MakeFont(12, 3.0);  // 3 points: 4 pixels
    RunRef run(context->pCreateTextRun(plain.get(), u"WAV", -1, 0));
    ASSERT_NE(run->pAsGdiPlusRun(), nullptr);
    RunRef wide(context->pCreateTextRun(spaced.get(), u"WAV", -1, 0));
    const std::u16string text = u"WAV";
    // Caret i is the left edge of character i, so it equals the width of the i characters before
    // it plus i spacings: for i = 2 the spaced run adds 4.0 * 2 = 8 pixels.
    for (int32_t i = 0; i < 3; ++i) {
        const double prefix = PrefixWidth(context, plain.get(), text.substr(0, size_t(i)));
        EXPECT_DOUBLE_EQ(run->CharToX(i), prefix) << i;
        EXPECT_DOUBLE_EQ(wide->CharToX(i), prefix + 4.0 * i) << i;
    }
    double size[2] = {}, wideSize[2] = {};
    run->GetSize(size);
    wide->GetSize(wideSize);
    EXPECT_DOUBLE_EQ(size[0], PrefixWidth(context, plain.get(), text));
    // The spacing is also added after the last character, so three letters give 3 * 4 = 12 pixels
    // and not 8.
    EXPECT_DOUBLE_EQ(wideSize[0], size[0] + 12.0);
    EXPECT_GT(size[1], 12.0);
    // Valid indexes run from 0 to length - 1. Index 3 of a three-letter run gives -1 and not the
    // end position; the full width comes from GetSize.
    EXPECT_EQ(run->CharToX(3), -1.0);
    EXPECT_EQ(run->CharToX(-1), -1.0);
    // Half a pixel past caret 1 still lies inside character 1, while a position beyond the run's
    // width belongs to no character and gives -1.
    EXPECT_EQ(run->nXToChar(run->CharToX(1) + 0.5, nullptr), 1);
    EXPECT_EQ(run->nXToChar(size[0] + 1, nullptr), -1);
    // No characters: the width of one spacing.
    RunRef empty(context->pCreateTextRun(spaced.get(), u"", -1, 0));
    double emptySize[2] = {};
    empty->GetSize(emptySize);
    EXPECT_DOUBLE_EQ(emptySize[0], 4.0);
    // Negative spacing is ignored.
    FontRef tight = MakeFont(12, -3.0);
    RunRef narrow(context->pCreateTextRun(tight.get(), u"WAV", -1, 0));
    EXPECT_DOUBLE_EQ(narrow->CharToX(2), run->CharToX(2));
    // Copied text outlives the caller's; GDI runs come back with the switch.
    CXString copied;
    {
        std::u16string temporary = u"abc";
        // The third argument limits the length: 2 takes "ab" from "abc", whereas -1 elsewhere
        // takes the whole string.
        RunRef owned(context->pCreateTextRun(plain.get(), temporary.c_str(), 2, 0));
        temporary = u"xyz";
        owned->GetText(copied);
    }
    EXPECT_EQ(std::u16string(copied.pGetText()), u"ab");
    context->SetGdiTextRuns(1);
    RunRef gdi(context->pCreateTextRun(plain.get(), u"WAV", -1, 0));
    EXPECT_EQ(gdi->pAsGdiPlusRun(), nullptr);
}

TEST_F(GdipContextText, RunsDrawOnTheirBaselineAndNoneColoursDrawNothing) {
    FontRef font = MakeFont(12);
    const CDblPoint origin{10.0, 30.0};
    for (const uint32_t none : {0xFF000000u, 0xFFFFFFFFu, 0xFF000001u, 0xFBADC0DEu}) {
        // A new bitmap for each colour, so ink left by one value can't be blamed on the next.
        ContextRef context = ArgbContext(80, 40);
        RunRef run(context->pCreateTextRun(font.get(), u"HH", -1, 0));
        const ColourValue colour(none);
        const CTextStyle style(&colour);
        context->DrawTextRun(run.get(), &style, &origin);
        EXPECT_FALSE(InkOf(context.get(), 80, 40).Any()) << std::hex << none;
    }
    ContextRef context = ArgbContext(80, 40);
    RunRef run(context->pCreateTextRun(font.get(), u"HH", -1, 0));
    const ColourValue black(0x000000);
    const CTextStyle style(&black);
    context->DrawTextRun(run.get(), &style, &origin);
    const Ink ink = InkOf(context.get(), 80, 40);
    ASSERT_TRUE(ink.Any());
    // Smoothed edges leave pixels between transparent and opaque; a run drawn without antialiasing
    // would fail here.
    EXPECT_TRUE(ink.partial);
    // The origin's y is the baseline, 30, and the letters stand on it, so their lowest inked row
    // is the one above, 29.
    EXPECT_NEAR(ink.bottom, 29, 1);  // the baseline row
    EXPECT_NEAR(ink.left, 10 + 1, 1.5);
    double size[2] = {};
    run->GetSize(size);
    // The run's width includes the blank margin after the last H, and the ink's right edge is an
    // inclusive column, so the ink ends about 2 pixels before origin plus width.
    EXPECT_NEAR(ink.right, 10 + size[0] - 2, 1.5);
    // After drawing the hint is back at the system default.
    TextRenderingHint hint = TextRenderingHintAntiAlias;
    GdipGetTextRenderingHint(GraphicsOf(context), &hint);
    EXPECT_EQ(hint, TextRenderingHintSystemDefault);
}

TEST_F(GdipContextText, LetterSpacedRunsDrawEachCharacterAtItsCaret) {
    ContextRef context = ArgbContext(120, 40);
    FontRef font = MakeFont(12, 9.0);  // 12 pixels between characters
    RunRef run(context->pCreateTextRun(font.get(), u"II", -1, 0));
    const ColourValue black(0x000000);
    const CTextStyle style(&black);
    const CDblPoint origin{10.0, 30.0};
    context->DrawTextRun(run.get(), &style, &origin);
    // Two stems: the second starts at its caret.
    const double second = 10.0 + run->CharToX(1);
    // Scans the columns left of the second caret, stopping short of it, so the ink found here must
    // come from the first letter.
    const Ink first = InkOf(context.get(), int32_t(second) - 1, 40);
    ASSERT_TRUE(first.Any());
    PackedColour c;
    bool stem = false;
    // Row 25 is five rows above the baseline at 30 and so crosses the upright stem. Four columns
    // are tried to allow for the letter's left margin, and alpha above 128 rules out a faint
    // smoothed edge.
    for (int32_t x = int32_t(second); x <= int32_t(second) + 3; ++x) {
        const POINT at{x, 25};
        stem = stem || (context->bReadPixel(&at, &c) && c.nAlpha > 128);
    }
    EXPECT_TRUE(stem);
}

TEST_F(GdipContextText, HintScopeOnArgbBitmapsAndItsWarmUp) {
    ContextRef context = ArgbContext(20, 20);
    GpGraphics* graphics = GraphicsOf(context);
    // The request has to come before the scope is built: the check inside the scope shows that
    // building it uses up the pending request.
    CGdipTextHintScope::RequestWarmUp();
    {
        CGdipTextHintScope scope(GdiPlus(context));
        TextRenderingHint hint = TextRenderingHintSystemDefault;
        GdipGetTextRenderingHint(graphics, &hint);
        EXPECT_EQ(hint, TextRenderingHintAntiAliasGridFit);
        EXPECT_FALSE(CGdipTextHintScope::bWarmUpPending());
    }
    // The scope has ended by now, so this reads the hint its destructor put back.
    TextRenderingHint hint = TextRenderingHintAntiAlias;
    GdipGetTextRenderingHint(graphics, &hint);
    EXPECT_EQ(hint, TextRenderingHintSystemDefault);
}

TEST_F(GdipContextText, TextAtPointsByAlignment) {
    FontRef font = MakeFont(12);
    const POINT origin{40, 30};
    // Each call draws into its own bitmap, so the results can be compared. As the checks below
    // show, horizontal 0, 1 and 2 put the origin at the text's left, centre and right, and
    // vertical 0, 2 and 3 at its top, bottom and baseline.
    auto drawn = [&](int32_t horizontal, int32_t vertical) {
        ContextRef context = ArgbContext(120, 60);
        CTextFormat format(horizontal, vertical);
        context->DrawTextAt(font.get(), &format, u"Hx", &origin, nullptr);
        return InkOf(context.get(), 120, 60);
    };
    const Ink top = drawn(0, 0);
    ASSERT_TRUE(top.Any());
    EXPECT_GE(top.top, 30);
    EXPECT_LE(top.top, 34);
    EXPECT_NEAR(top.left, 40, 2);
    // Vertical centre at a point also puts the text's top at the origin.
    const Ink centre = drawn(0, 1);
    EXPECT_EQ(centre.top, top.top);
    EXPECT_LE(drawn(0, 2).bottom, 30);
    const Ink baseline = drawn(0, 3);
    EXPECT_NEAR(baseline.bottom, 29, 1);
    EXPECT_NEAR(drawn(2, 0).right, 40, 2);
    const Ink middle = drawn(1, 0);
    EXPECT_NEAR((middle.left + middle.right) / 2.0, 40, 2);
    // A null font draws nothing.
    ContextRef context = ArgbContext(120, 60);
    CTextFormat format(0, 0);
    context->DrawTextAt(nullptr, &format, u"Hx", &origin, nullptr);
    const CIntRect box(0, 0, 100, 50);
    context->DrawTextInRect(nullptr, &format, u"Hx", &box);
    // One check covers both null-font calls. It also proves that the bitmap is still empty, which
    // the spaced text below relies on when it looks for ink in the same context.
    EXPECT_FALSE(InkOf(context.get(), 120, 60).Any());
    // A letter-spaced font without a box goes through the layout in a large box.
    FontRef spaced = MakeFont(12, 3.0);
    context->DrawTextAt(spaced.get(), &format, u"Hx", &origin, nullptr);
    EXPECT_TRUE(InkOf(context.get(), 120, 60).Any());
    // Origins at the int range's ends are moved by the alignment without overflow.
    ContextRef far = ArgbContext(8, 8);
    // Right and baseline alignment move the text left and up from the origin, which would wrap
    // around at INT32_MIN in plain int arithmetic. A wrapped position could land on the bitmap, so
    // the expected result is no ink at all.
    for (const POINT at : {POINT{INT32_MIN, INT32_MIN}, POINT{INT32_MAX, INT32_MAX}}) {
        CTextFormat aligned(2, 3);
        far->DrawTextAt(font.get(), &aligned, u"Hx", &at, nullptr);
    }
    EXPECT_FALSE(InkOf(far.get(), 8, 8).Any());
}

TEST_F(GdipContextText, HotkeyPrefixUnderlinesUnlessSwitchedOff) {
    FontRef font = MakeFont(14);
    const CIntRect box(10, 10, 100, 40);
    auto drawn = [&](const char16_t* text, int32_t noPrefix) {
        ContextRef context = ArgbContext(120, 60);
        CTextFormat format(0, 0);
        format.nNoPrefix = noPrefix;
        context->DrawTextInRect(font.get(), &format, text, &box);
        return InkOf(context.get(), 120, 60);
    };
    const Ink bare = drawn(u"x", 0);
    const Ink marked = drawn(u"&x", 0);
    ASSERT_TRUE(bare.Any());
    // An x has no descender, so ink below the bare letter's last row can only be the underline.
    EXPECT_GT(marked.bottom, bare.bottom);  // the underline under the x
    // The prefix takes up no width: the marked x starts in the same column as the bare one.
    EXPECT_EQ(marked.left, bare.left);
    const Ink literal = drawn(u"&x", 1);
    EXPECT_GT(literal.right, bare.right + 4);  // the '&' is drawn
}

TEST_F(GdipContextText, RotatedFontTurnsAboutTheBoxCorner) {
    ContextRef context = ArgbContext(80, 100);
    FontRef font = MakeFont(12, 0.0, 90.0);
    CTextFormat format(0, 0);
    // The last two arguments are width and height, not edges. Unrotated text would run to the
    // right from (20, 80); at 90 degrees it climbs from that corner.
    const CIntRect box(20, 80, 200, 20);
    context->DrawTextInRect(font.get(), &format, u"WWWW", &box);
    const Ink ink = InkOf(context.get(), 80, 100);
    ASSERT_TRUE(ink.Any());
    EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
    EXPECT_LE(ink.bottom, 81);  // runs upwards from the corner
    EXPECT_GE(ink.left, 20);
    // After the turn, the text's line height extends across the bitmap, so it has to fit in the 20
    // pixels right of the corner.
    EXPECT_LE(ink.right, 20 + 20);
}

TEST_F(GdipContextText, MeasureTextExSizesByTheRunAndWritesTheFittedCount) {
    ContextRef context = ArgbContext(20, 20);
    FontRef font = MakeFont(12);
    CTextFormat format(0, 0);
    RunRef run(context->pCreateTextRun(font.get(), u"abcdef", -1, 0));
    double size[2] = {};
    run->GetSize(size);
    SIZE measured{};
    // A value the call can't sensibly return, so a count that was not written shows up.
    int32_t fitted = -7;
    const CIntRect wide(0, 0, 500, 50);
    context->MeasureTextEx(font.get(), &format, &wide, u"abcdef", &measured, &fitted);
    // The run's fractional size is cut to whole pixels, not rounded: a width of 40.9 is reported
    // as 40.
    EXPECT_EQ(measured.cx, LONG(size[0]));
    EXPECT_EQ(measured.cy, LONG(size[1]));
    EXPECT_EQ(fitted, 6);
    // The box is as wide as the first three letters, cut to whole pixels, and the expected count
    // is still 3.
    const CIntRect narrow(0, 0, int32_t(run->CharToX(3)), 50);
    context->MeasureTextEx(font.get(), &format, &narrow, u"abcdef", &measured, &fitted);
    EXPECT_EQ(fitted, 3);
}

TEST_F(GdipContextText, RunsOfOtherBackEndsAreRelayed) {
    ContextRef context = ArgbContext(80, 40);
    FontRef font = MakeFont(12);
    // The switch affects runs created after it, so it has to be set before pCreateTextRun.
    context->SetGdiTextRuns(1);
    RunRef run(context->pCreateTextRun(font.get(), u"HH", -1, 0));
    ASSERT_NE(run->pAsUniscribeRun(), nullptr);
    const ColourValue black(0x000000);
    CTextStyle style(&black);
    style.brush.nAlpha = 128;
    const CDblPoint origin{10.0, 30.0};
    context->DrawTextRun(run.get(), &style, &origin);
    const Ink ink = InkOf(context.get(), 80, 40);
    ASSERT_TRUE(ink.Any());
    EXPECT_NEAR(ink.bottom, 29, 1);
    PackedColour c;
    int32_t most = 0;
    // Looks for the highest alpha along a row that crosses the stems of both letters. A fully
    // covered pixel shows the style's own alpha, while smoothed edges would give less.
    for (int32_t x = ink.left; x <= ink.right; ++x) {
        const POINT at{x, 25};
        if (context->bReadPixel(&at, &c)) most = std::max<int32_t>(most, c.nAlpha);
    }
    EXPECT_NEAR(most, 128, 2);  // blended by GDI+ with the style's alpha
}

// The darkest red channel a text leaves on a white device context drawn through the GDI+
// context with its fall-back switch on.
int32_t DarkestOnDc(CDrawFontGDI* font, const CTextFormat& format) {
    qx_test::GdiCanvas canvas(80, 40);
    canvas.Fill(0xFFFFFF);
    CDrawServices services(nullptr);
    // Declared after the canvas, so it is released first, while the device context it draws on
    // still exists.
    ContextRef context(services.pCreateContextOnDc(canvas.hDc(), 0));
    const POINT origin{4, 4};
    context->DrawTextAt(font, &format, u"HHH", &origin, nullptr);
    // A result of 255 means that nothing was drawn. Reading red alone is enough because the text
    // is black on white.
    int32_t darkest = 255;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 80; ++x)
            darkest = std::min<int32_t>(darkest, GetRValue(canvas.Pixel(x, y)));
    return darkest;
}

TEST_F(GdipContextText, TranslucentTextOnDeviceContextsIsBlendedUnlessTheSessionForbids) {
    FontRef font = MakeFont(16);
    CTextFormat translucent(0, 0);
    translucent.colour = ColourValue(0x000000);
    translucent.nAlpha = 128;
    CTextFormat opaque = translucent;
    opaque.nAlpha = 255;
    EXPECT_EQ(DarkestOnDc(font.get(), opaque), 0);
    // Black at alpha 128 over white leaves 255 * (1 - 128 / 255) = 127, with a small tolerance for
    // rounding.
    EXPECT_NEAR(DarkestOnDc(font.get(), translucent), 127, 3);
    // A service on Windows 7: GDI draws it, opaque.
    QxSetOsVersion(6, 1, 7601);
    QxSetSessionId(0);
    // The answer about the session is remembered, so it has to be dropped after each change of
    // version or session; otherwise the next drawing would use the old one.
    ForgetGdiPlusSessionAnswer();
    EXPECT_EQ(DarkestOnDc(font.get(), translucent), 0);
    // Puts back an ordinary session for the tests that follow. The checks above are EXPECTs, which
    // don't leave the test on failure, so this is still reached.
    QxSetOsVersion(10, 0, 19041);
    QxSetSessionId(1);
    ForgetGdiPlusSessionAnswer();
}

TEST_F(GdipContextText, FormatListEndsWithTheSvgLine) {
    ContextRef context = ArgbContext(4, 4);
    CXString list;
    context->GetImageFormatList(&list);
    const std::u16string text = list.pGetText() != nullptr ? list.pGetText() : u"";
    WCHAR message[256] = {};
    ASSERT_GT(nGetMessageText(25908, message, 256), 0);
    const std::u16string tail = u"\r\n" + std::u16string(message);
    // Makes sure that the message really is the SVG line; otherwise the comparison below could
    // pass with some other text.
    EXPECT_NE(tail.find(u"(*.svg)"), std::u16string::npos);
    // Has to stop the test on failure: with a shorter list the unsigned subtraction below would
    // wrap around and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace
