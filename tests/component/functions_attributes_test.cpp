// The drawing attributes a destination keeps, and how a drawing call resolves its pen and
// brush from colours, the current pen and brush, Cadre frames and Fond backgrounds.
#include <gtest/gtest.h>

#include <vector>

#include "component/functions/brush_resolution.h"
#include "component/functions/cadre_accessors.h"
#include "component/functions/draw_attributes.h"
#include "component/functions/pen_resolution.h"
#include "tests/component/functions_test_destination.h"
#include "vm/coin_type.h"
#include "vm/couleur_type.h"
#include "vm/fond_type.h"
#include "vm/trait_type.h"

namespace {

using qx_test::ObjectHold;
using qx_test::Packed;

// Checks how a CDrawAttributes object stores a pen, then how ResolvePen, ResolveBrush and the
// cadre accessors choose between competing sources. The pen tests share a fixture whose stored pen
// is the fallback: a colour passed in replaces it, a frame overrides what it can state, and the
// rest comes from the stored pen. SideFrame builds a frame out of four Trait objects and can
// change one side between two resolutions. The brush tests follow the same idea with a fill
// colour, a Fond and the stored brush.
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST(DrawAttributes, ANewStateHasNoPenNoBrushAndTheCopyPenMode) {
    CDrawAttributes attributes;
    EXPECT_EQ(attributes.nGetKind(), 2);
    EXPECT_EQ(attributes.nGetFlags(), 0u);
    EXPECT_EQ(attributes.pGetPen()->nStyle, CDrawPen::kNone);
    EXPECT_EQ(attributes.pGetBrush()->nKind, CDrawBrush::kNone);
    EXPECT_EQ(attributes.pGetFont(), nullptr);
    EXPECT_EQ(attributes.pGetDrawingState()->nRasterOperation, CDrawModeState::kRasterCopyPen);
    EXPECT_EQ(attributes.nGetOption(), 0);
}

// SetPen reads the record only as far as its nSize reaches. The join counts from size 32 and the
// miter limit, eight bytes long, from size 40. At 28 neither is covered, so the stored pen shows 3
// and 10.0 instead of the record's 0 and 4.0; at 36 the join is taken but the miter limit is not.
TEST(DrawAttributes, AStoredPenTakesJoinAndMiterOnlyFromARecordThatHoldsThem) {
    struct Case {
        int32_t size;
        int32_t join;
        double miter;
    };
    const Case cases[] = {
        {28, 3, 10.0}, {32, 0, 10.0},
        {36, 0, 10.0},  // half a miter limit is not read
        {40, 0, 4.0},  {static_cast<int32_t>(sizeof(CDrawPen)), 0, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CDrawPen record(CDrawPen::kDash, 3, nullptr);
        record.colour = ColourValue(kRed);
        record.nAlpha = 77;
        record.nEndCap = 1;
        record.nLineJoin = 0;
        record.dMiterLimit = 4.0;
        record.nSize = c.size;
        CDrawAttributes attributes;
        attributes.SetPen(nullptr, record);
        const CDrawPen* stored = attributes.pGetPen();
        // Whatever size came in, the stored pen carries the full size. A short record is thus
        // completed once, and passing the stored pen back to SetPen loses no field.
        EXPECT_EQ(stored->nSize, static_cast<int32_t>(sizeof(CDrawPen)));
        EXPECT_EQ(stored->nStyle, CDrawPen::kDash);
        EXPECT_EQ(stored->nWidth, 3);
        EXPECT_EQ(stored->colour.nValue, kRed);
        EXPECT_EQ(stored->nAlpha, 77);
        EXPECT_EQ(stored->nEndCap, 1);
        EXPECT_EQ(stored->nLineJoin, c.join);
        EXPECT_EQ(stored->dMiterLimit, c.miter);
    }
}

TEST(DrawAttributes, AStoredPenOwnsACopyOfItsDashes) {
    CDrawAttributes attributes;
    {
        // The inner scope destroys the vector before the stored dashes are read, so a stored pen
        // that merely kept the caller's pointer would read freed memory.
        std::vector<double> dashes{3.0, 1.0, 2.0};
        CDrawPen record(CDrawPen::kCustomDashes, 2, nullptr);
        record.pDashes = dashes.data();
        record.nDashCount = 3;
        record.SetWidth(1.5);
        attributes.SetPen(nullptr, record);
        dashes.assign(3, -1.0);  // the caller's array changes, then goes
    }
    int32_t count = 0;
    const double* stored = attributes.pGetPen()->pGetDashes(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(stored[0], 3.0);
    EXPECT_EQ(stored[2], 2.0);
    EXPECT_EQ(attributes.pGetPen()->dGetWidth(), 1.5);

    // Storing the stored pen again keeps its dashes; a pen without dashes drops them.
    attributes.SetPen(nullptr, *attributes.pGetPen());
    // The argument was the stored pen itself, so its dash pointer is the stored array. SetPen has
    // to copy those dashes before it lets the old array go. The pointer is fetched again because
    // the earlier one need not survive the call.
    stored = attributes.pGetPen()->pGetDashes(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(stored[1], 1.0);
    attributes.SetPen(nullptr, CDrawPen());
    EXPECT_EQ(attributes.pGetPen()->pGetDashes(&count), nullptr);
    // The count still held 3 from the previous call, so 0 proves that it is written even when
    // there are no dashes.
    EXPECT_EQ(count, 0);
}

TEST(DrawAttributes, ADestinationKeepsTheAttributesItIsGiven) {
    qx_test::TestDestination destination(4, 4);
    IDrawAttributes* first = pGetDrawAttributes(&destination);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pGetDrawAttributes(&destination), first);
    EXPECT_EQ(pGetDrawAttributes(nullptr), nullptr);
    // pGetDrawAttributes hands out a pointer without adding a reference for the caller. AddRef
    // therefore goes from 1 to 2, and the Release below restores the balance; one more would take
    // away the destination's own reference.
    EXPECT_EQ(first->AddRef(), 2) << "the destination holds the only other reference";
    first->Release();
}

// Gives every test a fresh current pen: green, dotted, width 4, alpha 200. Seeing one of these
// values in a result means that the resolution fell back to the stored pen.
class PenResolution : public testing::Test {
protected:
    void SetUp() override {
        const ColourValue green(RGB(0, 255, 0));
        CDrawPen current(CDrawPen::kDot, 4, &green);
        current.nAlpha = 200;
        attributes.SetPen(nullptr, current);
    }
    CDrawAttributes attributes;
    CDrawModeState smooth;
};

TEST_F(PenResolution, AColourGivesASolidRoundCappedPenOrNone) {
    smooth.nSmoothLines = 1;
    const PackedColour red = Packed(kRed, 120);
    CDrawPen pen = ResolvePen(&attributes, &red, 5, nullptr, &smooth);
    EXPECT_EQ(pen.nStyle, CDrawPen::kSolid);
    EXPECT_EQ(pen.nWidth, 5);
    EXPECT_EQ(pen.colour.nValue, kRed);
    EXPECT_EQ(pen.nAlpha, 120);
    EXPECT_EQ(pen.nAntiAlias, 1);
    EXPECT_EQ(pen.nEndCap, 2);

    // Alpha 0 or width 0 gives no pen at all. It does not fall back to the current dotted pen,
    // because a colour was given.
    const PackedColour clear = Packed(kRed, 0);
    EXPECT_EQ(ResolvePen(&attributes, &clear, 5, nullptr, &smooth).nStyle, CDrawPen::kNone);
    EXPECT_EQ(ResolvePen(&attributes, &red, 0, nullptr, &smooth).nStyle, CDrawPen::kNone);
}

TEST_F(PenResolution, WithoutColourTheCurrentPenWithTheModesSmoothing) {
    CDrawPen pen = ResolvePen(&attributes, nullptr, 9, nullptr, &smooth);
    EXPECT_EQ(pen.nStyle, CDrawPen::kDot);
    EXPECT_EQ(pen.nWidth, 4);
    EXPECT_EQ(pen.nAlpha, 200);
    // Here the smoothing mode is still at its initial value, since the fixture is built anew for
    // each test. The width argument 9 is ignored as well: it belongs to a given colour, and the
    // stored width 4 stays.
    EXPECT_EQ(pen.nAntiAlias, 0);
    EXPECT_EQ(pen.nEndCap, 2);
    EXPECT_EQ(ResolvePen(nullptr, nullptr, 9, nullptr, &smooth).nStyle, CDrawPen::kSolid)
        << "no attributes: the default pen";
}

TEST_F(PenResolution, AFrameWithoutSidesGivesItsOwnColourThicknessAndStyle) {
    struct Case {
        int32_t frameStyle;
        int32_t penStyle;
    };
    // Frame styles 1 to 4 map to the pen style one lower, 5 to 7 give the same pen as 1, and 8 to
    // 12 map to 3, 4, 4, 2 and 1. The last three rows, -5 included, show the fixture's pen style
    // 2.
    const Case cases[] = {{0, 6}, {1, 0}, {2, 1},  {3, 2},  {4, 3},  {5, 0},  {6, 0},  {7, 0},
                          {8, 3}, {9, 4}, {10, 4}, {11, 2}, {12, 1}, {13, 2}, {-1, 2}, {-5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameStyle);
        STCadre frame;
        frame.nColour = kRed;
        frame.dThickness = 2.5;
        frame.nStyle = c.frameStyle;
        const CDrawPen pen = ResolvePen(&attributes, nullptr, 1, &frame, &smooth);
        EXPECT_EQ(pen.nStyle, c.penStyle);  // 13 and above, and -1, keep the current dot
        EXPECT_EQ(pen.colour.nValue, kRed);
        // The thickness is kept in two forms: 2.5 becomes the whole width 3, while dGetWidth still
        // returns the exact 2.5. The width argument 1 plays no part once a frame is given.
        EXPECT_EQ(pen.nWidth, 3);
        EXPECT_EQ(pen.dGetWidth(), 2.5);
        EXPECT_EQ(pen.nAlpha, 200) << "no sides: the current alpha";
    }
}

// Four Trait sides and their colours.
class SideFrame {
public:
    // The holds in m_sides keep the Traits alive while record.apSides points at them, so neither
    // the record nor a copy of it may be used after this object is gone. Each hold must be filled
    // before Set, which writes through it.
    SideFrame() {
        for (int i = 0; i < 4; ++i) {
            m_sides[i].reset(CreateTrait(nullptr, nullptr, nullptr, nullptr));
            record.apSides[i] = pTraitOf(m_sides[i].get());
            Set(i, 0x00AA00, 90, 6.0, 9);
        }
        // Parts mode, a count and four side pointers are all needed before the sides count. The
        // colour, thickness and style below serve as a marker: they would show up if the record's
        // own fields were read instead.
        record.nMode = STCadre::kModeParts;
        record.nCount = 4;
        record.nColour = 0x123456;  // not read with four sides
        record.dThickness = 1.0;
        record.nStyle = 1;
    }
    // Changes the Trait in place. The record points at the same object, so the next resolution
    // sees the new values without the record being rebuilt.
    void Set(int side, uint32_t colour, int32_t alpha, double thickness, int32_t style) {
        CZEPTrait* trait = pTraitOf(m_sides[side].get());
        trait->pGetCouleur()->Set(nullptr, nullptr, colour, alpha);
        trait->SetThickness(nullptr, nullptr, thickness);
        trait->SetStyle(nullptr, nullptr, style);
    }
    STCadre record;

private:
    ObjectHold m_sides[4];
};

TEST_F(PenResolution, FourSidesGiveWhatTheyShare) {
    SideFrame frame;
    CDrawPen pen = ResolvePen(&attributes, nullptr, 1, &frame.record, &smooth);
    EXPECT_EQ(pen.colour.nValue, 0x00AA00u);
    EXPECT_EQ(pen.nAlpha, 90);
    EXPECT_EQ(pen.nWidth, 6);
    EXPECT_EQ(pen.nStyle, CDrawPen::kDashDotDot) << "style 9";

    // Sides that differ in colour and thickness: the current pen's; the common alpha and
    // style still count.
    frame.Set(2, 0x0000FF, 90, 3.0, 9);
    // Colour, thickness, alpha and style are compared separately. Side 2 now has another colour
    // and thickness 3 against 6, so those two fall back to green and width 4, while the shared
    // alpha 90 and style 9 still hold.
    pen = ResolvePen(&attributes, nullptr, 1, &frame.record, &smooth);
    EXPECT_EQ(pen.colour.nValue, RGB(0, 255, 0));
    EXPECT_EQ(pen.nWidth, 4);
    EXPECT_EQ(pen.nAlpha, 90);
    EXPECT_EQ(pen.nStyle, CDrawPen::kDashDotDot);

    frame.Set(1, 0x00AA00, 10, 6.0, 2);
    // Now alpha (90 against 10) and style (9 against 2) differ too. Frame style 2 would map to pen
    // style 1 and 9 to the dash-dot-dot pen, so a dot can come only from the current pen.
    pen = ResolvePen(&attributes, nullptr, 1, &frame.record, &smooth);
    EXPECT_EQ(pen.nAlpha, 200);
    EXPECT_EQ(pen.nStyle, CDrawPen::kDot) << "styles differ: the current one";
}

TEST(CadreAccessors, FourPartsOnlyInPartsModeWithACount) {
    SideFrame sides;
    EXPECT_TRUE(cadre::bHasFourSides(sides.record));
    EXPECT_FALSE(cadre::bHasFourCorners(sides.record));
    // Each refusal starts from a complete copy with one condition broken: no count, another mode,
    // or a single missing side. With the sides refused, the getters return the record's own
    // fields.
    STCadre other = sides.record;
    other.nCount = 0;
    EXPECT_FALSE(cadre::bHasFourSides(other));
    EXPECT_EQ(cadre::GetColour(other), 0x123456u);
    EXPECT_EQ(cadre::GetThickness(other), 1.0);
    EXPECT_EQ(cadre::GetStyle(other), 1);
    other = sides.record;
    other.nMode = 0;
    EXPECT_FALSE(cadre::bHasFourSides(other));
    other = sides.record;
    other.apSides[3] = nullptr;
    EXPECT_FALSE(cadre::bHasFourSides(other));

    // A missing side or corner answers with a "not given" value instead of being dereferenced. For
    // a style that value is -1, which ResolvePen takes as a request to keep the current style.
    EXPECT_EQ(cadre::GetTraitColour(nullptr), kColourNotGiven);
    EXPECT_EQ(cadre::nGetTraitAlpha(nullptr), -1);
    EXPECT_EQ(cadre::GetTraitThickness(nullptr), -1.0);
    EXPECT_EQ(cadre::GetTraitStyle(nullptr), -1);
    EXPECT_EQ(cadre::GetCoinWidth(nullptr), -1.0);
    EXPECT_EQ(cadre::GetCoinHeight(nullptr), -1.0);
}

TEST(CadreAccessors, CornersGiveTheirCommonSizeOrMinusOne) {
    ObjectHold corners[4];
    STCadre frame;
    frame.nMode = STCadre::kModeParts;
    frame.nCount = 4;
    frame.dCornerWidth = 7.0;
    frame.dCornerHeight = 8.0;
    EXPECT_EQ(cadre::GetCornerWidth(frame), 7.0) << "no corners: the fields";
    EXPECT_EQ(cadre::GetCornerHeight(frame), 8.0);
    for (int i = 0; i < 4; ++i) {
        corners[i].reset(CreateCoin(nullptr, nullptr, nullptr, nullptr));
        CZEPCoin* coin = pCoinOf(corners[i].get());
        coin->SetWidth(nullptr, nullptr, 3.0);
        // The third corner is 5 high and the others 4, so there is no common height and the answer
        // is -1. The widths are all 3 and are still reported, because the two sizes are judged
        // apart.
        coin->SetHeight(nullptr, nullptr, i == 2 ? 5.0 : 4.0);
        frame.apCorners[i] = coin;
    }
    EXPECT_EQ(cadre::GetCornerWidth(frame), 3.0);
    EXPECT_EQ(cadre::GetCornerHeight(frame), -1.0);
}

TEST(BrushResolution, AFillColourGivesASolidBrushOrNone) {
    CDrawAttributes attributes;
    const PackedColour red = Packed(kRed, 60);
    CDrawBrush brush = ResolveBrush(&red, nullptr, &attributes);
    EXPECT_EQ(brush.nKind, CDrawBrush::kSolid);
    EXPECT_EQ(brush.nHatch, CDrawBrush::kNoHatch);
    EXPECT_EQ(brush.colour.nValue, kRed);
    EXPECT_EQ(brush.nAlpha, 60);
    const PackedColour clear = Packed(kRed, 0);
    EXPECT_EQ(ResolveBrush(&clear, nullptr, &attributes).nKind, CDrawBrush::kNone);
    // With neither a colour nor a Fond the stored brush is used, and new attributes hold none.
    EXPECT_EQ(ResolveBrush(nullptr, nullptr, &attributes).nKind, CDrawBrush::kNone)
        << "the current brush";
}

TEST(BrushResolution, AFondGivesItsColourKindAndHatch) {
    struct Case {
        int32_t style;
        int32_t kind;
        int32_t kindWithGradients;
    };
    // Style 3 is the one row where gradients matter: kind 2 if the caller accepts them, kind 3 if
    // not. ResolveBrush below gives the kind without gradients.
    const Case cases[] = {{0, 0, 0}, {1, 3, 3}, {2, 1, 1}, {3, 3, 2}, {4, 3, 3}, {-2, 3, 3}};
    CDrawAttributes attributes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ObjectHold object(CreateFond(nullptr, nullptr, nullptr, nullptr));
        CZEPFond* fond = pFondOf(object.get());
        fond->SetStyle(nullptr, nullptr, c.style);
        fond->SetHatch(nullptr, nullptr, 2);
        fond->pGetCouleur()->Set(nullptr, nullptr, 0x0A0B0C, 99);
        EXPECT_EQ(nBrushKindFromFond(fond, false), c.kind);
        EXPECT_EQ(nBrushKindFromFond(fond, true), c.kindWithGradients);
        const CDrawBrush brush = ResolveBrush(nullptr, fond, &attributes);
        EXPECT_EQ(brush.nKind, c.kind);
        // Hatch, colour and alpha are taken from the Fond for every kind in the table, even where
        // the kind itself does not change with them. The hatch 2 arrives unchanged, unlike the
        // hatch given to SetBrush, which is translated.
        EXPECT_EQ(brush.nHatch, 2);
        EXPECT_EQ(brush.colour.nValue, 0x0A0B0Cu);
        EXPECT_EQ(brush.nAlpha, 99);
    }
    EXPECT_EQ(nBrushKindFromFond(nullptr, true), CDrawBrush::kNone);
}

}  // namespace
