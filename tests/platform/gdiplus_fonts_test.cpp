// GDI+ font families and fonts: no substitution by name, the generic sans-serif family, design
// units against GDI's metrics, sizes in points and pixels, fonts from LOGFONTs and back.
#include <gtest/gtest.h>

#include <string>

#include "gdiplus_test_support.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"

namespace {

using qx::test::GdiplusTest;
using qx::test::GpCanvas;

// The name array has GDI's face-name length and starts zeroed, and language 0 asks for the neutral
// name. The result is copied out as a string, so it stays valid after the family is deleted.
std::u16string FamilyName(GpFontFamily* family) {
    WCHAR name[LF_FACESIZE] = {};
    EXPECT_EQ(GdipGetFamilyName(family, name, 0), Ok);
    return name;
}

// Adds nothing to GdiplusTest but a suite name for the tests here.
class GdiplusFonts : public GdiplusTest {};

TEST_F(GdiplusFonts, FamiliesByNameWithoutSubstitution) {
    struct Case {
        const char16_t* asked;
        GpStatus status;
        const char16_t* name;
    };
    // The lower-case request shows that lookup ignores case and reports the font's own spelling.
    // Unknown and empty names must fail and not fall back to another family.
    const Case cases[] = {
        {u"Liberation Sans", Ok, u"Liberation Sans"},
        {u"dejavu sans", Ok, u"DejaVu Sans"},
        {u"Arial", Ok, u"Arial"},  // a Windows family the font system stands in for
        {u"Segoe UI Nonexistent", FontFamilyNotFound, nullptr},
        {u"", FontFamilyNotFound, nullptr},
    };
    for (const Case& c : cases) {
        GpFontFamily* family = nullptr;
        EXPECT_EQ(GdipCreateFontFamilyFromName(c.asked, nullptr, &family), c.status);
        if (c.status != Ok) {
            // A failed lookup leaves the pointer null, so there is nothing to delete, and the null
            // `name` of such a case is not read.
            EXPECT_EQ(family, nullptr);
            continue;
        }
        EXPECT_EQ(FamilyName(family), c.name);
        GdipDeleteFontFamily(family);
    }
    GpFontFamily* sans = nullptr;
    ASSERT_EQ(GdipGetGenericFontFamilySansSerif(&sans), Ok);
    // Which family this is depends on the fonts installed, so the test asks just for a name.
    EXPECT_FALSE(FamilyName(sans).empty());
    GdipDeleteFontFamily(sans);
}

TEST_F(GdiplusFonts, DesignUnitsAgreeWithGdiMetrics) {
    for (INT style : {FontStyleRegular, FontStyleBold}) {
        GpFontFamily* family = nullptr;
        ASSERT_EQ(GdipCreateFontFamilyFromName(u"Liberation Serif", nullptr, &family), Ok);
        UINT16 em = 0, ascent = 0, descent = 0, spacing = 0;
        ASSERT_EQ(GdipGetEmHeight(family, style, &em), Ok);
        ASSERT_EQ(GdipGetCellAscent(family, style, &ascent), Ok);
        ASSERT_EQ(GdipGetCellDescent(family, style, &descent), Ok);
        ASSERT_EQ(GdipGetLineSpacing(family, style, &spacing), Ok);
        GdipDeleteFontFamily(family);
        EXPECT_EQ(em, 2048);
        // Line spacing may add a gap beyond the cell, so it can exceed the sum but not fall below
        // it.
        EXPECT_GE(spacing, ascent + descent);

        // A GDI font one em of `em` pixels high measures the same design units.
        HDC dc = CreateCompatibleDC(nullptr);
        // A negative height asks for the em height, not the cell height. At 2048 pixels per em one
        // pixel equals one design unit, so GDI's metrics compare with the GDI+ values without
        // scaling.
        HFONT font = CreateFontW(-int(em), 0, 0, 0, style == FontStyleBold ? FW_BOLD : FW_NORMAL, 0,
                                 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Liberation Serif");
        HGDIOBJ previous = SelectObject(dc, font);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        // The old font goes back in first, because a GDI object must not be deleted while it is
        // selected into a DC.
        SelectObject(dc, previous);
        DeleteObject(font);
        DeleteDC(dc);
        // One unit of slack for rounding in either library.
        EXPECT_NEAR(tm.tmAscent, ascent, 1);
        EXPECT_NEAR(tm.tmDescent, descent, 1);
    }
}

TEST_F(GdiplusFonts, SizesAndLogFonts) {
    GpCanvas canvas(4, 4);
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"Liberation Sans", nullptr, &family), Ok);
    struct Case {
        REAL size;
        Unit unit;
        LONG height;
    };
    // Points depend on the resolution: 12 points at 96 DPI are 12 * 96 / 72 = 16 pixels. A size in
    // pixels passes through as it is. Both heights are negative because they are em heights.
    for (const Case c : {Case{12, UnitPoint, -16}, Case{20, UnitPixel, -20}}) {
        GpFont* font = nullptr;
        ASSERT_EQ(GdipCreateFont(family, c.size, FontStyleBold | FontStyleUnderline, c.unit, &font),
                  Ok);
        REAL size = 0;
        INT style = 0;
        GdipGetFontSize(font, &size);
        GdipGetFontStyle(font, &style);
        // The size comes back in the unit the font was made with, so 12 points stay 12 and do not
        // become 16.
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(style, FontStyleBold | FontStyleUnderline);
        LOGFONTW logFont{};
        ASSERT_EQ(GdipGetLogFontW(font, canvas.G(), &logFont), Ok);
        EXPECT_EQ(logFont.lfHeight, c.height);
        EXPECT_EQ(logFont.lfWeight, FW_BOLD);
        EXPECT_EQ(logFont.lfUnderline, 1);
        EXPECT_EQ(std::u16string(logFont.lfFaceName), u"Liberation Sans");
        GpFontFamily* own = nullptr;
        // The font hands out a family that is released separately from both the font and the
        // `family` it was made from.
        ASSERT_EQ(GdipGetFamily(font, &own), Ok);
        EXPECT_EQ(FamilyName(own), u"Liberation Sans");
        GdipDeleteFontFamily(own);
        GdipDeleteFont(font);
    }
    GpFont* font = nullptr;
    // Two different refusals: world units are not implemented, while a size of zero is invalid in
    // itself.
    EXPECT_EQ(GdipCreateFont(family, 12, 0, UnitWorld, &font), NotImplemented);
    EXPECT_EQ(GdipCreateFont(family, 0, 0, UnitPoint, &font), InvalidParameter);
    GdipDeleteFontFamily(family);

    // From a LOGFONT: the face GDI selects, the height at the DC's DPI.
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW logFont{};
    logFont.lfHeight = -16;
    logFont.lfItalic = 1;
    for (const char16_t* face : {u"No Such Face At All", u"Liberation Mono"}) {
        std::u16string(face).copy(logFont.lfFaceName, LF_FACESIZE - 1);
        ASSERT_EQ(GdipCreateFontFromLogfontW(dc, &logFont, &font), Ok);
        REAL size = 0;
        INT style = 0;
        GdipGetFontSize(font, &size);
        GdipGetFontStyle(font, &style);
        // The way back from pixels to points: 16 * 72 / 96 = 12.
        EXPECT_FLOAT_EQ(size, 12.0f);
        EXPECT_EQ(style, FontStyleItalic);
        LOGFONTW back{};
        GdipGetLogFontW(font, canvas.G(), &back);
        // GDI gets the same LOGFONT and says which face it selected. The expected name therefore
        // follows the fonts on the machine and is not written into the test.
        HFONT gdi = CreateFontIndirectW(&logFont);
        HGDIOBJ previous = SelectObject(dc, gdi);
        WCHAR selected[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, selected);
        SelectObject(dc, previous);
        DeleteObject(gdi);
        EXPECT_EQ(std::u16string(back.lfFaceName), std::u16string(selected));
        GdipDeleteFont(font);
    }
    DeleteDC(dc);
}

}  // namespace
