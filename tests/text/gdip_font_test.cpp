// The GDI font object on GDI+ bitmap surfaces: sizes in points, the faces its GDI+ font is
// made with (alternates in order, GDI's face for a missing one), fonts shared through the
// cache, and GDI+ metrics with the DC's as the fall-back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_font_maker.h"
#include "draw/gdiplus/surface_gdiplus_bitmap.h"
#include "draw/gdiplus_runtime.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "text/draw_font_gdi.h"
#include "text/font_cache.h"

namespace {

// Gives back the holder's reference instead of deleting, since the font counts its references.
// unique_ptr calls this only for a non-null pointer.
struct FontRelease {
    void operator()(CDrawFont* font) const { font->Release(); }
};
using FontHold = std::unique_ptr<CDrawFontGDI, FontRelease>;

// The reference that comes with pNewGdiFont goes straight into the holder. The cast gives the
// tests the GDI+ members of CDrawFontGDI, which CDrawFont pointers do not offer here. Weight stays
// 400, so fonts made here differ only in face, alternates, size and unit.
FontHold MakeFont(const char16_t* face, double size, int16_t unit,
                  const char16_t* alternates = u"") {
    FontHold font(static_cast<CDrawFontGDI*>(pNewGdiFont(nullptr)));
    CFontDesc desc;
    desc.sFaceName = face;
    desc.sAltFaceNames = alternates;
    desc.dSize = size;
    desc.nSizeUnit = unit;
    desc.nWeight = 400;
    font->SetDesc(&desc);
    return font;
}

class GdipFontTest : public ::testing::Test {
protected:
    // GDI+ has to run before the bitmap surface is made. The cache is emptied so that no test
    // finds a font left by an earlier one, which would hide whether it was made or shared.
    void SetUp() override {
        ASSERT_TRUE(bStartGdiplusOnce());
        ConstructFontCache();
        ClearFontCacheEntries();
        const SIZE size{20, 20};
        surface = new CSurfaceGdiPlusBitmap(nullptr, &size, 4);
    }
    void TearDown() override {
        ClearFontCacheEntries();
        surface->Release();
    }
    ISurfaceGdiPlus* Side() const { return surface->pGetGdiPlusSide(); }

    // Reads the face back from the finished GDI+ font, so the answer is the face really used and
    // not the one asked for. The checks are EXPECT because gtest's ASSERT macros need a function
    // that returns void.
    std::u16string FaceOf(CDrawFontGDI* font) const {
        const STGdipFont* gdip = font->pGetGdipFont(Side(), nullptr);
        EXPECT_NE(gdip, nullptr);
        LOGFONTW logFont{};
        auto* graphics = static_cast<GpGraphics*>(Side()->pGetGraphics()->hGraphics);
        EXPECT_EQ(GdipGetLogFontW(gdip->hFont, graphics, &logFont), Ok);
        return logFont.lfFaceName;
    }

    // Holds the one reference from new, given back in TearDown.
    CSurfaceGdiPlusBitmap* surface = nullptr;
};

TEST_F(GdipFontTest, SizesInPoints) {
    struct Case {
        double size;
        int16_t unit;
        double scale;
        double points;
    };
    // Pixels and logical units become points by 72 / DPI: 16 x 72 / 96 = 12. The sign of a logical
    // size does not matter, so -16 gives 12 too. The scale multiplies the result: 12 x 1.5 = 18.
    const Case cases[] = {
        {12, CFontDesc::kUnitPoints, 1.0, 12},
        {12, CFontDesc::kUnitPoints, 1.5, 18},
        {16, CFontDesc::kUnitPixels, 1.0, 12},
        {-16, CFontDesc::kUnitLogical, 1.0, 12},
    };
    for (const Case& c : cases) {
        FontHold font = MakeFont(u"Liberation Sans", c.size, c.unit);
        // The scale has to be set before the GDI+ font is asked for, as that font is made at the
        // scaled size.
        font->SetFontScale(c.scale);
        EXPECT_DOUBLE_EQ(font->dGdipPoints(96), c.points) << c.size << " " << c.unit;
        double size = 0;
        const STGdipFont* gdip = font->pGetGdipFont(Side(), &size);
        ASSERT_NE(gdip, nullptr);
        EXPECT_EQ(gdip->nStatus, 0);
        REAL made = 0;
        GdipGetFontSize(gdip->hFont, &made);
        EXPECT_FLOAT_EQ(made, float(c.points));
        EXPECT_DOUBLE_EQ(size, c.points);  // x 96 / 96
    }
    // Logical units at another surface DPI.
    FontHold logical = MakeFont(u"Liberation Sans", -16, CFontDesc::kUnitLogical);
    // 16 x 72 / 192 = 6: the same logical size is half as many points at twice the DPI.
    EXPECT_DOUBLE_EQ(logical->dGdipPoints(192), 6.0);
}

TEST_F(GdipFontTest, FacesAlternatesAndGdisFace) {
    struct Case {
        const char16_t* face;
        const char16_t* alternates;
        const char16_t* used;
    };
    // Which face GDI puts in place of a missing one depends on the machine, so the expected name
    // is asked from GDI at run time. The string must outlive the table below, whose last row
    // points into it.
    FontHold missing = MakeFont(u"No Such Face 42", 10, CFontDesc::kUnitPoints);
    const std::u16string gdiFace = reinterpret_cast<const char16_t*>(missing->pGetFaceName());
    // In the second row the missing face is also the first alternate: it is passed over, and
    // Liberation Mono wins over Arial because it stands earlier in the list.
    const Case cases[] = {
        {u"DejaVu Serif", u"", u"DejaVu Serif"},
        {u"Zzyzx Sans", u"Zzyzx Sans,Liberation Mono,Arial", u"Liberation Mono"},
        {u"Zzyzx Sans", u"Nope,Arial", u"Arial"},
        {u"No Such Face 42", u"", gdiFace.c_str()},
    };
    for (const Case& c : cases) {
        FontHold font = MakeFont(c.face, 10, CFontDesc::kUnitPoints, c.alternates);
        EXPECT_EQ(FaceOf(font.get()), c.used) << std::u16string(c.face).size();
    }
}

TEST_F(GdipFontTest, EqualFontsShareOneGdipFontUntilTheScaleChanges) {
    FontHold a = MakeFont(u"Liberation Serif", 11, CFontDesc::kUnitPoints);
    FontHold b = MakeFont(u"Liberation Serif", 11, CFontDesc::kUnitPoints);
    // Two separate font objects with equal descriptions must give the same handle, so pointer
    // equality is the proof of sharing.
    GpFont* first = a->pGetGdipFont(Side(), nullptr)->hFont;
    EXPECT_EQ(b->pGetGdipFont(Side(), nullptr)->hFont, first);
    // Only b is scaled. It gets another GDI+ font of 11 x 2 = 22 points, while the one a uses
    // keeps its 11.
    b->SetFontScale(2.0);
    GpFont* scaled = b->pGetGdipFont(Side(), nullptr)->hFont;
    EXPECT_NE(scaled, first);
    REAL size = 0;
    GdipGetFontSize(scaled, &size);
    EXPECT_FLOAT_EQ(size, 22.0f);
    // Both stay usable after the fonts go: the cache holds them until the module stops.
    a.reset();
    GdipGetFontSize(first, &size);
    EXPECT_FLOAT_EQ(size, 11.0f);
}

TEST_F(GdipFontTest, MetricsFromTheFamilyAndFromTheDcWhenNoFontCanBeMade) {
    FontHold font = MakeFont(u"Liberation Sans", 12, CFontDesc::kUnitPoints);
    STFontMetrics metrics;
    font->GetMetricsDefault(&metrics, surface);
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"Liberation Sans", nullptr, &family), Ok);
    UINT16 em = 0, ascent = 0, descent = 0, spacing = 0;
    GdipGetEmHeight(family, 0, &em);
    GdipGetCellAscent(family, 0, &ascent);
    GdipGetCellDescent(family, 0, &descent);
    GdipGetLineSpacing(family, 0, &spacing);
    GdipDeleteFontFamily(family);
    // From the family's design units to points at size 12, then to pixels by 96 / 72. With an em
    // of 2048 the factor is 12 / 2048 x 4 / 3 = 0.0078125, so 1000 units are 7.8125 pixels.
    const double f = 12.0 / em * 1.3333333333333333;
    EXPECT_DOUBLE_EQ(metrics.dAscent, ascent * f);
    EXPECT_DOUBLE_EQ(metrics.dDescent, descent * f);
    // The leading is what the line spacing has beyond ascent and descent.
    EXPECT_DOUBLE_EQ(metrics.dExternalLeading, spacing * f - (ascent + descent) * f);
    EXPECT_EQ(metrics.nCharSet, 0);  // nothing else is filled

    // Size 0: GDI+ makes no font; the metrics come from the surface's DC.
    FontHold empty = MakeFont(u"Liberation Sans", 0, CFontDesc::kUnitPoints);
    const STGdipFont* none = empty->pGetGdipFont(Side(), nullptr);
    // A failed make still gives a record, with a null handle and a non-zero status. Callers must
    // therefore test hFont and not just the pointer.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->hFont, nullptr);
    EXPECT_NE(none->nStatus, 0);
    STFontMetrics fallback;
    empty->GetMetricsDefault(&fallback, surface);
    EXPECT_GT(fallback.dHeight, 0.0);
    // A size of 0 must not reach a division and leave an infinite or undefined ascent.
    EXPECT_TRUE(std::isfinite(fallback.dAscent));
}

}  // namespace
