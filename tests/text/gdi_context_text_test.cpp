// Text on the GDI drawing context, on the pixels of 32-bit GDI bitmaps: boxes and their
// alignments, text at a point, measuring, tabs and angles; the justified and shortened text
// of the context's text helper on a recording context; surface copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "draw/draw_font.h"
#include "draw/draw_surface_base.h"
#include "draw/gdi/context_text_helper.h"
#include "draw/gdi/draw_text_flags.h"
#include "draw/gdi/gdi_font_source.h"
#include "draw/gdi/msimg32_library.h"
#include "draw/gdi_canvas.h"
#include "draw/glyph_run.h"
#include "draw/model/text_format.h"
#include "draw/text_run_target.h"
#include "foundation/xstring.h"
#include "platform/win32/draw_text.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/msimg32.h"
#include "platform/win32/standin_libraries.h"

namespace {

using namespace qx_test;

// Tests drawing and measuring in three ways. Drawing on real bitmaps is judged by the bounds of
// the pixels that are no longer white, or compared pixel by pixel with a reference made by plain
// GDI calls. The text helper runs against a recording context with fixed character sizes, so its
// line breaks, justification and shortening can be worked out by hand. Surface copies are checked
// by the colours of single pixels on both halves of a small source. Contexts and fonts are
// reference counted and are let go through small holders.
struct FontRelease {
    void operator()(CDrawFont* font) const { font->Release(); }
};
using FontHold = std::unique_ptr<CDrawFont, FontRelease>;

// A negative height is the em height in pixels. The angle is in degrees: 90 stands the text
// upright in the measuring test.
FontHold MakeFont(const char16_t* face, double height, int32_t italic = 0, double angle = 0) {
    FontHold font(pNewGdiFont(nullptr));
    CFontDesc desc;
    desc.sFaceName = face;
    desc.dSize = height;
    desc.nSizeUnit = CFontDesc::kUnitLogical;
    desc.nWeight = 400;
    desc.nItalic = italic;
    desc.dAngle = angle;
    font->SetDesc(&desc);
    return font;
}

// Horizontal 0, 1 and 2 mean left, centre and right, and 3 means justified; vertical 0, 1 and 2
// mean top, centre and bottom.
CTextFormat Format(int32_t horizontal, int32_t vertical, COLORREF colour = kBlack) {
    CTextFormat format(horizontal, vertical);
    format.colour = ColourValue(colour);
    return format;
}

struct Ink {
    // The bounds start inside out, so the first inked pixel sets all four through min and max. If
    // none is found, right stays -1, which is what bEmpty looks at.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    bool bEmpty() const { return right < 0; }
};

Ink InkOf(const GdiCanvas& canvas, int width, int height) {
    Ink ink;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Anything but pure white counts, so the faint edge pixels of smoothed glyphs widen
            // the bounds too.
            if (canvas.Pixel(x, y) == kWhite) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// Six characters, a number the extent call and the fitted count below rely on.
constexpr const char16_t* kSample = u"Ledger";

TEST(GdiTextInRect, HorizontalAlignmentsAndVerticalCentre) {
    const CIntRect box{10, 10, 180, 60};
    struct Case {
        int32_t horizontal;
        int32_t vertical;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{0, 1}, Case{1, 1}}) {
        GdiCanvas canvas(200, 80);
        FontHold font = MakeFont(u"Liberation Sans", -16);
        const CTextFormat format = Format(c.horizontal, c.vertical);
        canvas.context->DrawTextInRect(font.get(), &format, kSample, &box);
        const Ink ink = InkOf(canvas, 200, 80);
        ASSERT_FALSE(ink.bEmpty());
        // The right bound is inclusive, so 1 is added to get the edge. The tolerance of 2 allows
        // for the blank space GDI leaves at the sides of a glyph.
        const int centreX = (ink.left + ink.right + 1) / 2;
        switch (c.horizontal) {
            case 0:
                EXPECT_NEAR(ink.left, box.x, 2);
                break;
            case 1:
                // 10 + 180 / 2 = 100. The box is inset from the canvas, so aligning to the bitmap
                // instead of the box would be noticed in the left and right cases.
                EXPECT_NEAR(centreX, box.x + box.width / 2, 2);
                break;
            default:
                EXPECT_NEAR(ink.right + 1, box.x + box.width, 2);
                break;
        }
        if (c.vertical == 1) {
            // The line's cell is centred: its ink (cap height to baseline) sits about the middle.
            EXPECT_NEAR((ink.top + ink.bottom) / 2, box.y + box.height / 2, 4);
        } else {
            EXPECT_LT(ink.top, box.y + 8);
        }
    }
}

TEST(GdiTextInRect, ItalicRightAlignedLeavesAQuarterOfTheHeight) {
    GdiCanvas ours(200, 40);
    GdiCanvas reference(200, 40);
    FontHold font = MakeFont(u"Liberation Sans", -20, 1);
    const CIntRect box{0, 0, 180, 40};
    const CTextFormat format = Format(2, 0);
    ours.context->DrawTextInRect(font.get(), &format, kSample, &box);

    // What GDI draws with the right edge moved in by a quarter of the text's height.
    HDC dc = reference.hDc();
    HGDIOBJ previous = SelectObject(dc, pGdiFontSource(font.get())->hGetFont(dc));
    SIZE size{};
    // The height is taken from GDI with the same font selected, because the quarter is a
    // whole-number division of it: a height of 23 would give 5.
    GetTextExtentPoint32W(dc, kSample, 6, &size);
    RECT rect{0, 0, 180 - size.cy / 4, 40};
    SetBkMode(dc, TRANSPARENT);
    // Uses the flags the context itself derives from the format. DT_NOCLIP lets the slanted end of
    // the last letter reach past the narrowed rectangle, for which the check below allows 3
    // pixels.
    DrawTextW(dc, const_cast<WCHAR*>(kSample), -1, &rect,
              nDrawTextFlags(&format, false) | DT_NOCLIP);
    SelectObject(dc, previous);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(ours.Pixel(x, y), reference.Pixel(x, y)) << x << ", " << y;
    EXPECT_LE(InkOf(ours, 200, 40).right, 180 - size.cy / 4 + 3);
}

TEST(GdiTextAt, AlignmentsAroundTheOrigin) {
    const POINT origin{100, 40};
    struct Case {
        int32_t horizontal;
        int32_t vertical;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{0, 2}}) {
        GdiCanvas canvas(200, 80);
        FontHold font = MakeFont(u"Liberation Sans", -16);
        const CTextFormat format = Format(c.horizontal, c.vertical, kRed);
        canvas.context->DrawTextAt(font.get(), &format, kSample, &origin, nullptr);
        const Ink ink = InkOf(canvas, 200, 80);
        ASSERT_FALSE(ink.bEmpty());
        // Without a box the origin is the anchor itself: the text starts at x = 100, is centred on
        // it or ends there.
        if (c.horizontal == 0) {
            EXPECT_NEAR(ink.left, origin.x, 2);
        } else if (c.horizontal == 1) {
            EXPECT_NEAR((ink.left + ink.right + 1) / 2, origin.x, 2);
        } else {
            EXPECT_NEAR(ink.right + 1, origin.x, 2);
        }
        if (c.vertical == 2) {
            EXPECT_LT(ink.bottom, origin.y);  // TA_BOTTOM: the cell ends at the origin
        } else {
            EXPECT_GE(ink.top, origin.y);
        }
        // Counts exact red, so blended edge pixels do not help; the strokes' solid cores must be
        // there in the format's colour.
        EXPECT_GT(canvas.nCount(0, 0, 200, 80, kRed), 20);
    }
}

TEST(GdiTextMeasure, EmptyTabsAndAngles) {
    GdiCanvas canvas(50, 50);
    FontHold font = MakeFont(u"Liberation Sans", -16);
    const CTextFormat plain = Format(0, 0);
    const CIntRect box{0, 0, 1000, 1000};
    // Starting values that differ from the expected ones, so the zeros below prove that empty text
    // writes to both results instead of leaving them.
    SIZE size{5, 5};
    int32_t fitted = 7;
    canvas.context->MeasureTextEx(font.get(), &plain, &box, u"", &size, &fitted);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    EXPECT_EQ(fitted, 0);

    // Tab expansion goes through GetTabbedTextExtentW and leaves the count alone.
    CTextFormat tabs = Format(0, 0);
    tabs.nExpandTabs = 1;
    fitted = 7;
    canvas.context->MeasureTextEx(font.get(), &tabs, &box, u"a\tb", &size, &fitted);
    HDC dc = canvas.hDc();
    HGDIOBJ previous = SelectObject(dc, pGdiFontSource(font.get())->hGetFont(dc));
    // Width in the low word, height in the high word. Three characters are passed, the tab being
    // one of them.
    const DWORD extent = GetTabbedTextExtentW(dc, u"a\tb", 3, 0, nullptr);
    SIZE ab{};
    GetTextExtentPoint32W(dc, u"ab", 2, &ab);
    SelectObject(dc, previous);
    EXPECT_EQ(size.cx, LONG(extent & 0xFFFF));
    EXPECT_EQ(size.cy, LONG(extent >> 16));
    // The tab has to add width beyond the two letters alone.
    EXPECT_GT(size.cx, ab.cx);
    EXPECT_EQ(fitted, 7);

    SIZE level{};
    canvas.context->MeasureTextEx(font.get(), &plain, &box, kSample, &level, &fitted);
    EXPECT_EQ(fitted, 6);
    FontHold upright = MakeFont(u"Liberation Sans", -16, 0, 90);
    SIZE turned{};
    canvas.context->MeasureTextEx(upright.get(), &plain, &box, kSample, &turned, nullptr);
    // At 90 degrees the box around the text is the level one with width and height exchanged.
    EXPECT_EQ(turned.cx, level.cy);
    EXPECT_EQ(turned.cy, level.cx);

    SIZE two{};
    canvas.context->MeasureText(font.get(), u"one\r\ntwo", &two);
    SIZE one{};
    canvas.context->MeasureText(font.get(), u"one", &one);
    // The carriage return and line feed together make one break, so the height is two lines and
    // not three.
    EXPECT_EQ(two.cy, 2 * one.cy);
}

// A context whose characters are 10 units wide and whose lines are 20 high, recording what
// is drawn.
class RecordingContext final : public CDrawContextGdi {
public:
    RecordingContext() : CDrawContextGdi(nullptr) {}
    struct Drawn {
        std::u16string text;
        CIntRect box;
    };
    std::vector<Drawn> drawn;

    void MeasureTextEx(CDrawFont*, const CTextFormat* format, const CIntRect* box,
                       const WCHAR* text, SIZE* out, int32_t* fitted) override {
        std::u16string t = reinterpret_cast<const char16_t*>(text);
        int32_t lines = 1, longest = 0, current = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            // Line feeds end a line and carriage returns have no width. A line feed at the very
            // end adds no further line, and empty text is still one line of 20 high with width 0.
            if (t[i] == u'\r') continue;
            if (t[i] == u'\n') {
                if (i + 1 < t.size()) ++lines;
                current = 0;
                continue;
            }
            longest = std::max(longest, ++current);
        }
        *out = SIZE{10 * longest, 20 * lines};
        if (fitted != nullptr) {
            // Whole characters that fit: a width of 50 gives 5, a width of 5 gives 0. A format
            // with an ellipsis reports the full length instead, so the width is then all that
            // tells whether the text fits.
            const int32_t fit = box->width / 10;
            *fitted = format->nGetEllipsis() == 0 ? std::min<int32_t>(int32_t(t.size()), fit)
                                                  : int32_t(t.size());
        }
    }
    void DrawTextInRect(CDrawFont*, const CTextFormat*, const WCHAR* text,
                        const CIntRect* box) override {
        // Stores copies of the text and the box, as both belong to the caller and may change
        // before the test looks at them.
        drawn.push_back({reinterpret_cast<const char16_t*>(text), *box});
    }
};

// Declared ahead of the helper in the tests, so the helper is destroyed before the context it
// points to is released.
struct RecordingHold {
    RecordingContext* context = new RecordingContext();
    ~RecordingHold() { context->Release(); }
};

TEST(ContextTextHelper, WordsBlanksAndLineFeeds) {
    RecordingHold hold;
    CContextTextHelper helper(hold.context);
    const CTextFormat format = Format(3, 0);
    helper.DrawWrappedText(nullptr, &format, u"a   b", 0, 0, 200, 100);
    ASSERT_EQ(hold.context->drawn.size(), 2u);
    EXPECT_EQ(hold.context->drawn[0].text, u"a");
    // Of three blanks the first separates the words and disappears; the other two are kept with
    // the next word as no-break spaces, so their width is not lost.
    EXPECT_EQ(hold.context->drawn[1].text, u"\u00A0\u00A0b");

    hold.context->drawn.clear();
    helper.DrawWrappedText(nullptr, &format, u"\na\n\nb", 5, 7, 200, 100);
    ASSERT_EQ(hold.context->drawn.size(), 2u);
    EXPECT_EQ(hold.context->drawn[0].box.y, 7);  // the leading line feed is swallowed
    // Two line feeds move down two lines of 20, and the empty line between is not drawn, which
    // leaves two records.
    EXPECT_EQ(hold.context->drawn[1].box.y - hold.context->drawn[0].box.y, 40);
    EXPECT_EQ(hold.context->drawn[1].box.x, 5);
}

TEST(ContextTextHelper, JustifiesFullLinesAndCentresVertically) {
    RecordingHold hold;
    CContextTextHelper helper(hold.context);
    // Blank 10: "aa" at 0, "bb" at 30, "c" at 60, then "ddd" does not fit: the free 30 units
    // are spread as 0, 15 and 30.
    const CTextFormat justified = Format(3, 1);
    // The widths are 20, 20 and 10 with two blanks of 10, 70 in all. The free 30 are shared by the
    // two gaps, so bb moves from 30 to 45 and c from 60 to 90, ending exactly at 100.
    helper.DrawWrappedText(nullptr, &justified, u"aa bb c ddd", 0, 0, 100, 100);
    ASSERT_EQ(hold.context->drawn.size(), 4u);
    // The last 0 belongs to ddd: the final line is not spread.
    const int xs[] = {0, 45, 90, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(hold.context->drawn[size_t(i)].box.x, xs[i]) << i;
    // Two lines of 20 in 100: 30 down.
    EXPECT_EQ(hold.context->drawn[0].box.y, 30);
    // One line of 20 below the first.
    EXPECT_EQ(hold.context->drawn[3].box.y, 50);
    // The box keeps the full line width and is not narrowed to the word.
    EXPECT_EQ(hold.context->drawn[0].box.width, 100);

    // A word wider than the line is cut into pieces that fit.
    hold.context->drawn.clear();
    helper.DrawWrappedText(nullptr, &justified, u"abcdefghijklm", 0, 0, 50, 100);
    std::vector<std::u16string> pieces;
    for (const auto& d : hold.context->drawn)
        pieces.push_back(d.text);
    // 50 / 10 = 5 characters per piece, so 13 letters break into 5, 5 and 3.
    EXPECT_EQ(pieces, (std::vector<std::u16string>{u"abcde", u"fghij", u"klm"}));

    // Nothing without a width; a first word too wide for the line has nothing to justify.
    hold.context->drawn.clear();
    helper.DrawWrappedText(nullptr, &justified, u"abc", 0, 0, 0, 100);
    EXPECT_TRUE(hold.context->drawn.empty());
    // Here 5 / 10 lets 0 characters fit, yet the word is drawn once: neither dropped nor cut
    // forever into empty pieces.
    helper.DrawWrappedText(nullptr, &justified, u"w", 0, 0, 5, 100);
    EXPECT_EQ(hold.context->drawn.size(), 1u);
}

TEST(ContextTextHelper, AShortFormatRecordIsReadOnlyAsFarAsItGoes) {
    // A record of another module that ends after the horizontal alignment: nothing past its
    // 12 bytes is read (the sanitizer build sees any overread), the rest keeps the defaults.
    std::vector<uint8_t> bytes(12);
    // The first number is the record's own size, 12, which tells the helper where to stop reading.
    // The third is the horizontal alignment, 3 for justified. The vector is exactly that long, so
    // a read beyond it leaves the allocation.
    const int32_t fields[3] = {12, 0, 3};
    std::memcpy(bytes.data(), fields, sizeof fields);
    const auto* shortFormat = reinterpret_cast<const CTextFormat*>(bytes.data());
    RecordingHold hold;
    CContextTextHelper helper(hold.context);
    helper.DrawWrappedText(nullptr, shortFormat, u"aa bb", 0, 0, 100, 100);
    ASSERT_EQ(hold.context->drawn.size(), 2u);
    // aa is 20 wide and the blank 10. A single line is also the last one, so it stays unspread at
    // 30 despite the justified alignment.
    EXPECT_EQ(hold.context->drawn[1].box.x, 30);
    CXString out;
    const CIntRect rect{0, 0, 200, 20};
    helper.FitWithEllipsis(out, nullptr, shortFormat, &rect, u"abc");
    // The ellipsis field lies past the end of the record and falls back to none, so the text comes
    // back whole.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out.pGetText())), u"abc");
}

TEST(ContextTextHelper, ShorteningTable) {
    struct Case {
        const char16_t* text;
        int32_t cut;
        int32_t mode;
        const char16_t* expected;
    };
    // The cut is the number of characters taken out; the three dots are not deducted. In path mode
    // they are taken from just before a backslash: a cut of 1 removes the r of folder, a cut of 7
    // removes der\sub. Without a backslash they go from the middle, where de leaves abc and fghij.
    // At the end, a cut of 7 out of 10 would leave three letters, and only the dots remain.
    const Case cases[] = {
        {u"C:\\folder\\sub\\file.txt", 1, CTextFormat::kEllipsisPath,
         u"C:\\folde...\\sub\\file.txt"},
        {u"C:\\folder\\sub\\file.txt", 7, CTextFormat::kEllipsisPath, u"C:\\fol...\\file.txt"},
        {u"abcdefghij", 2, CTextFormat::kEllipsisPath, u"abc...fghij"},
        {u"abcdefghij", 1, CTextFormat::kEllipsisEnd, u"abcdefghi..."},
        {u"abcdefghij", 7, CTextFormat::kEllipsisEnd, u"..."},
    };
    for (const Case& c : cases) {
        CXString out;
        CContextTextHelper::Shorten(out, c.text, c.cut, c.mode);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out.pGetText())), c.expected)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

TEST(ContextTextHelper, FitWithEllipsis) {
    RecordingHold hold;
    CContextTextHelper helper(hold.context);
    CTextFormat format = Format(0, 0);
    format.nEllipsis = CTextFormat::kEllipsisEnd;
    struct Case {
        int32_t width;
        const char16_t* expected;
    };
    // Ten letters need 100. At 80, five letters and three dots fill the width exactly; 30 holds
    // just the dots, and below that even they do not fit, so the result is empty.
    const Case cases[] = {
        {200, u"abcdefghij"}, {80, u"abcde..."}, {30, u"..."}, {20, u""}, {0, u""}};
    for (const Case& c : cases) {
        CXString out;
        const CIntRect rect{0, 0, c.width, 20};
        helper.FitWithEllipsis(out, nullptr, &format, &rect, u"abcdefghij");
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out.pGetText())), c.expected)
            << c.width;
    }
}

// A surface without a DC side.
class NoDcSurface final : public CDrawSurface {
public:
    NoDcSurface() : CDrawSurface(nullptr) {}
    CPicture* pSnapshotImage() override { return nullptr; }
    bool bCanDrawImage(CPicture*) override { return false; }
    void SetScale(double) override {}
    double dGetDeviceScale() override { return 1.0; }
    CPicture* pNewCompatibleImage() override { return nullptr; }
};

// A 32-bit source of premultiplied pixels: left half opaque blue, right half transparent.
void PaintSource(const GdiCanvas& source) {
    auto* bits = static_cast<uint32_t*>(source.surface->pGetBits());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            bits[y * 10 + x] = x < 5 ? 0xFF0000FFu : 0x00000000u;
}

TEST(GdiBlitSurface, BlendsStretchesAndCopies) {
    GdiCanvas source(10, 10);
    PaintSource(source);
    const CDblRect from{0, 0, 10, 10};
    const CDblRect to{0, 0, 10, 10};

    GdiCanvas constant(10, 10);
    CBlitParams half;
    half.nFlags = CBlitParams::kBlendConstantAlpha;
    half.nAlpha = 128;
    constant.context->BlitSurface(source.surface, &from, &to, &half);
    // Constant opacity 128 over white, the source's own alpha ignored on both halves.
    const COLORREF left = constant.Pixel(2, 5);
    const COLORREF right = constant.Pixel(7, 5);
    // White seen through an opacity of 128 leaves 255 * 127 / 255 = 127 of red. Blue stays at 255
    // because source and background both have it in full, and on the right the zero pixels darken
    // the white as if they were opaque black.
    EXPECT_NEAR(GetRValue(left), 127, 2);
    EXPECT_NEAR(GetBValue(left), 255, 2);
    EXPECT_NEAR(GetRValue(right), 127, 2);

    GdiCanvas perPixel(10, 10);
    // nAlpha keeps its default here. With the same flag the source's own alpha now decides, so the
    // transparent half leaves the white background alone.
    CBlitParams opaque;
    opaque.nFlags = CBlitParams::kBlendConstantAlpha;
    perPixel.context->BlitSurface(source.surface, &from, &to, &opaque);
    EXPECT_EQ(perPixel.Pixel(2, 5), kBlue);
    EXPECT_EQ(perPixel.Pixel(7, 5), kWhite);

    GdiCanvas stretched(20, 10);
    CBlitParams stretch;
    stretch.nFlags = CBlitParams::kStretch;
    const CDblRect wide{0, 0, 20, 10};
    stretched.context->BlitSurface(source.surface, &from, &wide, &stretch);
    // Every source column covers two target columns: column 9 comes from source 4, the last blue
    // one, and column 10 from source 5. That one is black because stretching copies pixels without
    // blending.
    EXPECT_EQ(stretched.Pixel(9, 5), kBlue);
    EXPECT_EQ(stretched.Pixel(10, 5), kBlack);

    GdiCanvas untouched(10, 10);
    NoDcSurface* none = new NoDcSurface();
    // A surface that offers no DC has nothing to copy from, so the call must return without
    // touching any of the 100 pixels.
    untouched.context->BlitSurface(none, &from, &to, &opaque);
    none->Release();
    EXPECT_EQ(untouched.nCount(0, 0, 10, 10, kWhite), 100);
}

TEST(GdiBlitSurface, WithoutMsimg32ABlendIsAPlainCopy) {
    // Freed before it is marked missing, because a library that is already loaded would go on
    // being used.
    FreeMsimg32Library();
    QxSetLibraryMissing(u"Msimg32.dll", TRUE);
    GdiCanvas source(10, 10);
    PaintSource(source);
    GdiCanvas copy(10, 10);
    CBlitParams half;
    half.nFlags = CBlitParams::kBlendConstantAlpha;
    half.nAlpha = 128;
    const CDblRect rect{0, 0, 10, 10};
    copy.context->BlitSurface(source.surface, &rect, &rect, &half);
    // The mark is taken back and the library freed again, so later tests load it anew and do not
    // inherit the missing state.
    QxSetLibraryMissing(u"Msimg32.dll", FALSE);
    FreeMsimg32Library();
    EXPECT_EQ(copy.Pixel(2, 5), kBlue);
    // A plain copy carries the zero pixels over as black and leaves the opacity of 128 unused.
    EXPECT_EQ(copy.Pixel(7, 5), kBlack);
}

}  // namespace

namespace {

TEST(GdiTextRuns, GlyphIndicesOnTheBaselineInTheRunsColour) {
    GdiCanvas canvas(100, 50);
    FontHold font = MakeFont(u"Liberation Sans", -30);
    HDC dc = canvas.hDc();
    HGDIOBJ previous = SelectObject(dc, pGdiFontSource(font.get())->hGetFont(dc));
    WORD glyphs[2] = {};
    // The indices hold for this font alone, so they are looked up with the same handle the context
    // will draw with.
    GetGlyphIndicesW(dc, u"HI", 2, glyphs, 0);
    SelectObject(dc, previous);
    const int32_t advances[2] = {30, 30};
    STGlyphRun run;
    run.pGlyphs = glyphs;
    run.pAdvances = advances;
    run.nCount = 2;
    run.colour = ColourValue(kRed);
    const POINT baseline{10, 40};
    canvas.context->DrawGlyphIndices(font.get(), &run, &baseline, nullptr);
    const Ink ink = InkOf(canvas, 100, 50);
    ASSERT_FALSE(ink.bEmpty());
    // The baseline is y = 40 and the letters fill the rows above it, so the last inked row is 39.
    EXPECT_EQ(ink.bottom, baseline.y - 1);  // capitals stand on the baseline
    EXPECT_GE(ink.left, baseline.x);
    // The run's own advance of 30 places the second glyph, whose ink must therefore reach 10 + 30
    // = 40 or beyond.
    EXPECT_GE(ink.right, baseline.x + 30);  // the second glyph at its advance
    EXPECT_GT(canvas.nCount(0, 0, 100, 50, kRed), 40);
}

TEST(GdiTextRuns, ForeignRunsAtTheRoundedOriginWithCaretAdvances) {
    GdiCanvas ours(120, 40);
    GdiCanvas reference(120, 40);
    FontHold font = MakeFont(u"Liberation Sans", -20);
    // Positions of the caret from the start of the run, not widths. The steps are 17.2 and 14.7,
    // which round up to the 18 and 15 of the reference; the last character has no following caret
    // and gets 0.
    const double carets[3] = {0.0, 17.2, 31.9};
    STRunText run;
    run.pText = u"abc";
    run.pCaretX = carets;
    run.nCount = 3;
    const ColourValue blue(kBlue);
    const CDrawBrush brush(&blue);
    const CDblPoint origin{10.5, 30.4};
    ours.context->DrawRunText(font.get(), &brush, &origin, &run);

    HDC dc = reference.hDc();
    HGDIOBJ previous = SelectObject(dc, pGdiFontSource(font.get())->hGetFont(dc));
    SetTextColor(dc, kBlue);
    SetBkMode(dc, TRANSPARENT);
    const INT advances[3] = {18, 15, 0};  // ceil of the caret steps
    // The origin is rounded to the nearest pixel, 10.5 to 11 and 30.4 to 30. Equal pixels further
    // down need the same colour, background mode and advances as the context uses.
    ExtTextOutW(dc, 11, 30, 0, nullptr, u"abc", 3, advances);
    SelectObject(dc, previous);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(ours.Pixel(x, y), reference.Pixel(x, y)) << x << ", " << y;
    EXPECT_GT(ours.nCount(0, 0, 120, 40, kBlue), 20);

    GdiCanvas nothing(20, 20);
    nothing.context->DrawRunText(nullptr, &brush, &origin, &run);
    // Without a font the run is skipped, and all 20 * 20 pixels stay white.
    EXPECT_EQ(nothing.nCount(0, 0, 20, 20, kWhite), 400);
}

TEST(GdiTextInRect, TheWordAtOffset40TurnsPrefixesOffOnGdi) {
    // Offset 40 of the record: GDI reads 1 as "no prefix processing", so "&File" keeps its "&".
    static_assert(offsetof(CTextFormat, nNoPrefix) == 40);
    // Returns the last inked column, which stands in for the text's width since every call starts
    // at the left edge of the same box.
    auto right = [](int32_t noPrefix, const char16_t* text) {
        GdiCanvas canvas(200, 40);
        FontHold font = MakeFont(u"Liberation Sans", -18);
        CTextFormat format = Format(0, 0);
        format.nNoPrefix = noPrefix;
        const CIntRect box{0, 0, 200, 40};
        canvas.context->DrawTextInRect(font.get(), &format, text, &box);
        return InkOf(canvas, 200, 40).right;
    };
    EXPECT_GT(right(1, u"&File"), right(1, u"File") + 5);
    // With 0 the ampersand is a prefix mark: it is not drawn, and the text ends where plain File
    // does.
    EXPECT_LE(right(0, u"&File"), right(1, u"File") + 1);
}

TEST(GdiTextAt, EllipsisShortensToTheBox) {
    GdiCanvas canvas(200, 40);
    FontHold font = MakeFont(u"Liberation Sans", -16);
    CTextFormat format = Format(0, 0);
    format.nEllipsis = CTextFormat::kEllipsisEnd;
    format.nMultiLine = 0;
    const CIntRect box{0, 0, 80, 30};
    const POINT origin{0, 0};
    // The origin places the text, while the box serves as the limit for shortening: the ink must
    // end before its width of 80.
    canvas.context->DrawTextAt(font.get(), &format, u"A rather long line of text", &origin, &box);
    const Ink ink = InkOf(canvas, 200, 40);
    ASSERT_FALSE(ink.bEmpty());
    EXPECT_LT(ink.right, 80);
    EXPECT_GT(ink.right, 40);  // not emptied: something shortened is drawn
}

}  // namespace
