// The GDI font object: LOGFONT heights from sizes, units, scales and DPI overrides; the
// default GUI font; metrics stretched back from GDI's rounding; glyphs, font files and the
// character-placement fix; character extents; caches dropped by the setters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "draw/draw_font.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdi/gdi_font_source.h"
#include "draw/gdi/surface_gdi_bitmap.h"
#include "foundation/mem_block.h"
#include "foundation/xstring.h"
#include "platform/win32/draw_text.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/logfont.h"
#include "text/draw_font_gdi.h"

namespace {

// Builds GDI font objects from descriptions and compares what they report with what plain GDI
// calls say about the same HFONT in a memory DC. A description goes in through SetDesc, scale and
// DPI through their own setters, and hGetFont turns the sum of them into a handle that stays the
// same until a setter changes something. Fonts are reference counted, so the tests hold them in a
// FontHold that calls Release instead of delete. A handle belongs to its font object: tests select
// it into a DC, measure, and select the previous object back before the DC goes.
struct FontRelease {
    void operator()(CDrawFont* font) const { font->Release(); }
};
using FontHold = std::unique_ptr<CDrawFontGDI, FontRelease>;

// A negative size in logical units is an em height, as in lfHeight; for points and pixels the size
// is positive and the font supplies the sign.
FontHold MakeFont(const char16_t* face, double size, int16_t unit) {
    FontHold font(static_cast<CDrawFontGDI*>(pNewGdiFont(nullptr)));
    CFontDesc desc;
    desc.sFaceName = face;
    desc.dSize = size;
    desc.nSizeUnit = unit;
    desc.nWeight = 400;
    font->SetDesc(&desc);
    return font;
}

// Copies into a string object so that EXPECT_EQ compares the characters and not two pointers.
std::u16string Text(const WCHAR* text) {
    return reinterpret_cast<const char16_t*>(text);
}

// Owns a DC compatible with the screen. The fonts selected into it must be selected out before the
// destructor deletes it.
class MemoryDc {
public:
    MemoryDc() : dc(CreateCompatibleDC(nullptr)) {}
    ~MemoryDc() { DeleteDC(dc); }
    HDC dc;
};

TEST(DrawFontGdi, LogFontHeights) {
    struct Case {
        const char* name;
        double size;
        int16_t unit;
        double scale;
        int32_t dpiOverride;
        LONG height;
        double dpiScale;
    };
    // Points become pixels as size * DPI / 72, so 12 pt is 16 at 96 DPI and 24 at 144. A logical
    // size is multiplied by the DPI scale instead: 120 / 96 = 1.25 and -11 * 1.25 = -13.75, which
    // is cut to -13. The points row at 144 keeps a DPI scale of 1.0, because its override is
    // already in the conversion.
    const Case cases[] = {
        {"12 pt", 12, CFontDesc::kUnitPoints, 1.0, -1, -16, 1.0},
        {"12 pt scale 2", 12, CFontDesc::kUnitPoints, 2.0, -1, -32, 1.0},
        {"12 pt at 144", 12, CFontDesc::kUnitPoints, 1.0, 144, -24, 1.0},
        {"16 px", 16, CFontDesc::kUnitPixels, 1.0, -1, -16, 1.0},
        {"-11 logical at 120", -11, CFontDesc::kUnitLogical, 1.0, 120, -13, 1.25},
        {"-11 logical", -11, CFontDesc::kUnitLogical, 1.0, -1, -11, 1.0},
    };
    MemoryDc memory;
    for (const Case& c : cases) {
        FontHold font = MakeFont(u"Liberation Sans", c.size, c.unit);
        // The setters are skipped for the neutral values, so those rows also prove the font's
        // defaults.
        if (c.scale != 1.0) font->SetFontScale(c.scale);
        if (c.dpiOverride != -1) font->SetDpiOverride(c.dpiOverride);
        LOGFONTW logFont{};
        font->GetLogFontForDC(&logFont, memory.dc);
        EXPECT_EQ(logFont.lfHeight, c.height) << c.name;
        EXPECT_EQ(font->dGetDpiScale(), c.dpiScale) << c.name;
        // Without a DC the screen's DPI applies (96 here), never a DPI of 0.
        LOGFONTW noDc{};
        font->GetLogFont(&noDc);
        EXPECT_EQ(noDc.lfHeight, c.height) << c.name;
        EXPECT_EQ(Text(noDc.lfFaceName), u"Liberation Sans");
    }
}

TEST(DrawFontGdi, DefaultGuiFontForAnEmptyDescription) {
    // An empty face with size 0 is the trigger: GetDesc then hands back the stock font's face and
    // height rather than the empty values that were set.
    FontHold font = MakeFont(u"", 0, CFontDesc::kUnitLogical);
    LOGFONTW gui{};
    ASSERT_NE(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(gui), &gui), 0);
    CFontDesc desc;
    font->GetDesc(&desc);
    EXPECT_EQ(Text(desc.sFaceName.pGetText()), Text(gui.lfFaceName));
    EXPECT_EQ(desc.dSize, double(gui.lfHeight));
    EXPECT_NE(desc.dSize, 0.0);
}

TEST(DrawFontGdi, ToStringNamesTheUnit) {
    struct Case {
        int16_t unit;
        const char16_t* expected;
    };
    // The size is written with two decimals. Unit 7 is unknown and yields no name, but the blank
    // in front of it stays.
    for (const Case& c : {Case{0, u"Arial,10.50 pt"}, Case{1, u"Arial,10.50 px"},
                          Case{2, u"Arial,10.50 uw"}, Case{7, u"Arial,10.50 "}}) {
        FontHold font = MakeFont(u"Arial", 10.5, c.unit);
        CXString text;
        font->ToString(&text);
        EXPECT_EQ(Text(text.pGetText()), c.expected);
    }
}

TEST(DrawFontGdi, MetricsStretchBackGdiRounding) {
    // 11 pt at 96 DPI asks a height of 14.67; GDI makes a 14-pixel font.
    FontHold font = MakeFont(u"Liberation Sans", 11, CFontDesc::kUnitPoints);
    STFontMetrics exact;
    font->GetMetricsDefault(&exact, nullptr);
    STFontMetrics rounded;
    // With 1 as the last argument the metrics come back as GDI gives them, unstretched, and the
    // last character is capped at 255.
    font->GetMetrics(&rounded, nullptr, 1);
    MemoryDc memory;
    HGDIOBJ previous = SelectObject(memory.dc, font->hGetFont(memory.dc));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(memory.dc, &tm));
    SelectObject(memory.dc, previous);
    // The factor is the height asked for over the height GDI was given: 14.667 / 14 is about
    // 1.048. The exact metrics must be the TEXTMETRIC values times this factor.
    const double c = (-11.0 * 96 / 72) / -14.0;
    EXPECT_DOUBLE_EQ(exact.dAscent, tm.tmAscent * c);
    EXPECT_DOUBLE_EQ(exact.dHeight, tm.tmHeight * c);
    EXPECT_DOUBLE_EQ(rounded.dAscent, tm.tmAscent);
    EXPECT_DOUBLE_EQ(rounded.dDescent, tm.tmDescent);
    EXPECT_EQ(rounded.nLastChar, std::min<int>(tm.tmLastChar, 255));

    // A height that truncates to 0 has nothing to stretch.
    FontHold tiny = MakeFont(u"Liberation Sans", 0.5, CFontDesc::kUnitPixels);
    STFontMetrics small;
    tiny->GetMetricsDefault(&small, nullptr);
    EXPECT_TRUE(std::isfinite(small.dAscent));
    EXPECT_TRUE(std::isfinite(small.dHeight));
}

TEST(DrawFontGdi, GlyphsFaceAndFontFile) {
    FontHold font = MakeFont(u"Liberation Sans", -20, CFontDesc::kUnitLogical);
    WORD glyphs[2] = {};
    // U+FFFF is a noncharacter, yet the call as a whole must still succeed. Its index is not
    // checked; H's is used below.
    ASSERT_TRUE(font->bGetGlyphIndices(nullptr, u"H\uFFFF", glyphs, 2));
    EXPECT_NE(glyphs[0], 0);
    // The box is not a plain rectangle: left and top hold the origin of the glyph's black box,
    // while right and bottom hold its width and height. Y grows downwards, so a glyph standing on
    // the baseline has a negative top.
    RECT box{};
    POINT advance{};
    ASSERT_TRUE(font->bGetGlyphMetrics(nullptr, glyphs[0], &box, &advance));
    MemoryDc memory;
    HGDIOBJ previous = SelectObject(memory.dc, font->hGetFont(memory.dc));
    INT width = 0;
    // An independent measure of the same advance, which needs the font's own handle selected in
    // the DC.
    GetCharWidth32W(memory.dc, u'H', u'H', &width);
    SelectObject(memory.dc, previous);
    EXPECT_EQ(advance.x, width);
    EXPECT_EQ(advance.y, 0);
    EXPECT_GT(box.right, 5);    // black-box width
    EXPECT_GT(box.bottom, 10);  // black-box height
    EXPECT_LT(box.top, 0);      // the origin's top is above the baseline

    EXPECT_EQ(Text(font->pGetFaceName()), u"Liberation Sans");
    FontHold missing = MakeFont(u"No Such Face 1234", -20, CFontDesc::kUnitLogical);
    // pGetFaceName reports the face GDI's mapper really chose, so a missing face gives the name of
    // its substitute and not the one asked for.
    EXPECT_NE(Text(missing->pGetFaceName()), u"No Such Face 1234");
    EXPECT_FALSE(Text(missing->pGetFaceName()).empty());

    CMemBlock data;
    ASSERT_TRUE(font->bGetFontFileData(&data));
    ASSERT_GT(data.nGetSize(), 1000);
    const auto* bytes = static_cast<const uint8_t*>(data.pGetData());
    // The four signatures an sfnt font file or collection can start with. memcmp is told to take
    // four bytes because the first signature contains zeros, at which a string compare would stop.
    const bool sfnt = std::memcmp(bytes, "\x00\x01\x00\x00", 4) == 0 ||
                      std::memcmp(bytes, "OTTO", 4) == 0 || std::memcmp(bytes, "true", 4) == 0 ||
                      std::memcmp(bytes, "ttcf", 4) == 0;
    EXPECT_TRUE(sfnt);
}

TEST(DrawFontGdi, CharacterPlacementFixForListedFaces) {
    const std::u16string text = u"Tavern";
    // DejaVu Sans stands for the faces that get the fix, Liberation Sans for those whose advances
    // are passed on from GetCharacterPlacementW unchanged.
    for (const char16_t* face : {u"DejaVu Sans", u"Liberation Sans"}) {
        FontHold font = MakeFont(face, -17, CFontDesc::kUnitLogical);
        std::vector<int32_t> advances(text.size(), 0);
        ASSERT_TRUE(font->bGetCharacterPlacement(nullptr,
                                                 reinterpret_cast<const WCHAR*>(text.c_str()),
                                                 advances.data(), int32_t(text.size())));
        MemoryDc memory;
        HGDIOBJ previous = SelectObject(memory.dc, font->hGetFont(memory.dc));
        std::vector<int> raw(text.size(), 0);
        // lStructSize must be set before the call, and nGlyphs gives the room in the array.
        // Pointers left null ask for nothing, so only the advances are filled.
        GCP_RESULTSW results{};
        results.lStructSize = sizeof(results);
        results.lpDx = raw.data();
        results.nGlyphs = UINT(text.size());
        // Kerning is requested only if the selected font reports that it supports it.
        GetCharacterPlacementW(memory.dc, text.c_str(), int(text.size()), 0, &results,
                               GetFontLanguageInfo(memory.dc) & GCP_USEKERNING);
        // The width is in the low word of the result and the height in the high word, hence the
        // mask. From text.size() on the text is empty and the width 0, which lets the loop below
        // ask for i + 1 at the last character.
        auto width = [&](size_t from) {
            return int(GetTabbedTextExtentW(memory.dc, text.c_str() + from, int(text.size() - from),
                                            0, nullptr) &
                       0xFFFF);
        };
        for (size_t i = 0; i < text.size(); ++i) {
            if (std::u16string(face) == u"DejaVu Sans") {
                // The corrected advance is what the text loses in width when its first character
                // is dropped: T gets width("Tavern") - width("avern"), kerning against the a
                // included. Summed up, the advances give exactly the width of the whole text.
                EXPECT_EQ(advances[i], width(i) - width(i + 1)) << i;
            } else {
                EXPECT_EQ(advances[i], raw[i]) << i;
            }
        }
        SelectObject(memory.dc, previous);
    }
}

TEST(DrawFontGdi, SettersDropTheHfontAndClonesShareNothing) {
    FontHold font = MakeFont(u"Liberation Sans", 12, CFontDesc::kUnitPoints);
    MemoryDc memory;
    const HFONT first = font->hGetFont(memory.dc);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(font->hGetFont(memory.dc), first);  // kept, whatever DC asks next
    LOGFONTW before{};
    // Read before SetFontScale, after which this handle is no longer the font's current one.
    GetObjectW(first, sizeof(before), &before);
    font->SetFontScale(2.0);
    const HFONT second = font->hGetFont(memory.dc);
    LOGFONTW after{};
    GetObjectW(second, sizeof(after), &after);
    EXPECT_EQ(after.lfHeight, 2 * before.lfHeight);

    FontHold clone(static_cast<CDrawFontGDI*>(font->pClone()));
    // The clone takes over the scale but makes an HFONT of its own, so neither font depends on the
    // other's handle staying alive.
    EXPECT_EQ(clone->dGetFontScale(), 2.0);
    EXPECT_NE(clone->hGetFont(memory.dc), second);

    // The width factor narrows the font from its average character width.
    CFontDesc narrow;
    font->GetDesc(&narrow);
    narrow.dWidthFactor = 0.5;
    font->SetDesc(&narrow);
    LOGFONTW narrowed{};
    GetObjectW(font->hGetFont(memory.dc), sizeof(narrowed), &narrowed);
    // An lfWidth of 0 would leave the choice of width to GDI, so the factor has to produce a real
    // one. The height here is -32, 12 pt at scale 2, and half of it, 16, is the upper bound.
    EXPECT_GT(narrowed.lfWidth, 0);
    EXPECT_LT(narrowed.lfWidth, -after.lfHeight / 2);
}

}  // namespace

namespace {

class ExtentContext final : public CDrawContextGdi {
public:
    ExtentContext() : CDrawContextGdi(nullptr) {}
};

TEST(DrawFontGdi, CharacterExtentsWideAndByByte) {
    const SIZE size{20, 20};
    CSurfaceGdiBitmap* surface = new CSurfaceGdiBitmap(nullptr, &size, 2);
    CDrawContextGdi* context = new ExtentContext();
    context->bAttachSurface(surface);
    FontHold font = MakeFont(u"Liberation Sans", -20, CFontDesc::kUnitLogical);

    STCharExtent wide;
    // With kCharExtentWide the number is taken as a Unicode character; with flags of 0 it is a
    // byte that goes through the ANSI code page first. Byte 0x80 must therefore measure like
    // U+20AC, and 0xE9 like U+00E9.
    font->GetCharExtent(context, 0x00E9, kCharExtentWide, &wide);
    STCharExtent byte;
    font->GetCharExtent(context, 0xE9, 0, &byte);  // é in the ANSI code page
    STCharExtent euro;
    font->GetCharExtent(context, 0x80, 0, &euro);  // € in the ANSI code page
    STCharExtent euroWide;
    font->GetCharExtent(context, 0x20AC, kCharExtentWide, &euroWide);
    EXPECT_EQ(wide.nExists, 1);
    EXPECT_GT(wide.size.cx, 0);
    EXPECT_EQ(byte.size.cx, wide.size.cx);
    EXPECT_EQ(byte.nCharacter, 0xE9);
    EXPECT_EQ(euro.size.cx, euroWide.size.cx);

    STCharExtent outside;
    font->GetCharExtent(context, 0x1F600, kCharExtentWide, &outside);  // past tmLastChar
    EXPECT_EQ(outside.nExists, 0);
    // The code asked for is returned in full even when the font lacks it, not cut to 16 bits.
    EXPECT_EQ(outside.nCharacter, 0x1F600);

    STCharExtent untouched;
    // A marker value: without a context the result must not be written at all.
    untouched.nCharacter = -5;
    font->GetCharExtent(nullptr, u'A', kCharExtentWide, &untouched);
    EXPECT_EQ(untouched.nCharacter, -5);
    context->Release();
    surface->Release();
}

}  // namespace
