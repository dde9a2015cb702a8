// Beginning and ending drawing, the current destination, pens and brushes set by the language
// functions, the stored attributes and the drawing mode in force.
#include <gtest/gtest.h>

#include <vector>

#include "component/functions/draw_attributes.h"
#include "tests/component/functions_test_destination.h"

namespace {

using qx_test::DrawingInstance;
using qx_test::kPaper;
using qx_test::Packed;
using qx_test::TestDestination;

// Drives a drawing instance against test destinations that record endings, invalidations, DC
// requests and references. Beginning a drawing makes a destination current and takes a reference,
// and ending it gives that reference back. SetPen and SetBrush translate the language's numbers
// and store the result in the destination's attributes, which later drawing calls read when they
// get no colour of their own. The last tests cover which drawing mode applies and who holds a
// drawing context.
constexpr COLORREF kRed = RGB(255, 0, 0);

// A destination can be drawn on when both its sides are above zero. A DC is requested when the
// flag asks for it or the destination has one, and an empty destination that yields none still
// answers false. The flags are stored and passed on whole, as the row with the extra bit 0x2
// shows.
TEST(DrawingDestinations, BeginDrawingMakesTheCurrentDestinationAndAnswersWhetherItCanDraw) {
    struct Case {
        int32_t width;
        int32_t height;
        TestDestination::Options options;
        uint32_t flags;
        bool result;
        bool asksForDC;
    };
    const Case cases[] = {
        {10, 10, {}, 0, true, false},
        {0, 10, {}, 0, false, false},
        {10, 0, {}, 0, false, false},
        {0, 0, {}, IDrawAttributes::kFlagNeedsDC, false, true},  // no bitmap, no DC
        {10, 10, {}, IDrawAttributes::kFlagNeedsDC | 0x2, true, true},
        {10, 10, {.hasDC = true}, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " flags " << c.flags);
        TestDestination destination(c.width, c.height, c.options);
        DrawingInstance instance;
        EXPECT_EQ(instance->bBeginDrawing(&destination, c.flags), c.result);
        EXPECT_EQ(instance->pGetTarget(), &destination) << "current even when it cannot draw";
        EXPECT_EQ(destination.nReferences(), 1);
        ASSERT_NE(destination.pAttributes(), nullptr);
        EXPECT_EQ(destination.pAttributes()->nGetFlags(), c.flags);
        // Beginning a drawing first ends whatever was in progress on the destination, so one
        // ending and one full invalidation without erasing are recorded before anything is
        // painted.
        EXPECT_EQ(destination.endings, std::vector<int32_t>{1});
        ASSERT_EQ(destination.invalidations.size(), 1u);
        EXPECT_TRUE(destination.invalidations[0].all);
        EXPECT_EQ(destination.invalidations[0].erase, FALSE);
        EXPECT_EQ(destination.dcFlags.empty(), !c.asksForDC);
        if (c.asksForDC) {
            EXPECT_EQ(destination.dcFlags[0], c.flags);
        }
        instance->EndDrawing();
    }
}

TEST(DrawingDestinations, FlagOneEndsThePreviousDrawingWithZero) {
    TestDestination destination(10, 10);
    DrawingInstance instance;
    instance->bBeginDrawing(&destination, IDrawAttributes::kFlagEndWithoutFlush);
    // The ending that bBeginDrawing performs carries 0 instead of the usual 1 when this flag is
    // set.
    EXPECT_EQ(destination.endings, std::vector<int32_t>{0});
    instance->EndDrawing();
}

TEST(DrawingDestinations, ANewCurrentDestinationReleasesThePreviousOne) {
    TestDestination first(10, 10);
    TestDestination second(10, 10);
    DrawingInstance instance;
    instance->bBeginDrawing(&first, 0);
    instance->bBeginDrawing(&second, 0);
    // The instance holds one reference, to its current destination. Taking the second must drop
    // the first, or the first would stay referenced after it is no longer current.
    EXPECT_EQ(first.nReferences(), 0);
    EXPECT_EQ(second.nReferences(), 1);
    EXPECT_EQ(instance->pGetTarget(), &second);
    instance->EndDrawing();
    EXPECT_EQ(second.nReferences(), 0);
    EXPECT_EQ(instance->pGetTarget(), nullptr);
    // One ending comes from bBeginDrawing and one from EndDrawing.
    EXPECT_EQ(second.endings, (std::vector<int32_t>{1, 1}));
}

TEST(DrawingDestinations, EndDrawingOnAnotherDestinationKeepsTheCurrentOne) {
    TestDestination current(10, 10);
    TestDestination other(10, 10);
    DrawingInstance instance;
    instance->bBeginDrawing(&current, 0);
    // Ending another destination notifies and invalidates that one alone. The current destination
    // keeps both its place and its reference; ending it by name below works like EndDrawing and
    // releases it.
    instance->EndDrawingOn(&other);
    EXPECT_EQ(instance->pGetTarget(), &current);
    EXPECT_EQ(current.nReferences(), 1);
    EXPECT_EQ(other.endings, std::vector<int32_t>{1});
    ASSERT_EQ(other.invalidations.size(), 1u);
    EXPECT_TRUE(other.invalidations[0].all);
    EXPECT_EQ(other.invalidations[0].erase, FALSE);

    instance->EndDrawingOn(&current);
    EXPECT_EQ(instance->pGetTarget(), nullptr);
    EXPECT_EQ(current.nReferences(), 0);
    EXPECT_EQ(current.endings, (std::vector<int32_t>{1, 1}));

    instance->EndDrawing();  // no current destination: nothing
    instance->EndDrawingOn(nullptr);
    EXPECT_EQ(current.endings.size(), 2u);
}

TEST(DrawingDestinations, ThePenFunctionMapsStylesAndGivesNoPenForNoneColoursAndWidthZero) {
    struct Case {
        uint32_t colour;
        int32_t style;
        int32_t width;
        int32_t alpha;
        bool keepsAlpha;
        int32_t penStyle;
        int32_t penWidth;
        int32_t penAlpha;
    };
    // Style 5 is a pen that paints nothing but keeps its width 2, whereas width 0 and the two
    // "none" colours give an empty pen of width 1. Styles outside the list become solid. Alpha 300
    // is cut to 255, and a destination that keeps no alpha stores 255 whatever was passed.
    const Case cases[] = {
        {kRed, 0, 3, 100, true, CDrawPen::kSolid, 3, 100},
        {kRed, 0, 3, 100, false, CDrawPen::kSolid, 3, 255},  // no alpha kept: opaque
        {kRed, 4, 2, 255, false, CDrawPen::kDashDotDot, 2, 255},
        {kRed, 5, 2, 255, false, CDrawPen::kNone, 2, 255},
        {kRed, 6, 2, 255, false, CDrawPen::kSolid, 2, 255},
        {kRed, 7, 2, 255, false, CDrawPen::kSolid, 2, 255},
        {kRed, -1, 2, 255, false, CDrawPen::kSolid, 2, 255},
        {kRed, 0, 0, 255, false, CDrawPen::kNone, 1, 255},
        {kColourNone, 0, 2, 255, false, CDrawPen::kNone, 1, 255},
        {kColourNoneAllBits, 0, 2, 255, false, CDrawPen::kNone, 1, 255},
        {kRed, 0, 2, 300, true, CDrawPen::kSolid, 2, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << std::dec << " style " << c.style
                                        << " width " << c.width);
        TestDestination destination(10, 10, {.keepsAlpha = c.keepsAlpha});
        DrawingInstance instance;
        instance->SetPen(&destination, c.colour, c.style, c.width, c.alpha);
        ASSERT_NE(destination.pAttributes(), nullptr);
        const CDrawPen* pen = destination.pAttributes()->pGetPen();
        EXPECT_EQ(pen->nStyle, c.penStyle);
        EXPECT_EQ(pen->nWidth, c.penWidth);
        EXPECT_EQ(pen->nAlpha, c.penAlpha);
        // The colour is compared just for pens that paint, since the rows without a pen include
        // "none" sentinels that are no real colours.
        if (c.penStyle != CDrawPen::kNone) {
            EXPECT_EQ(pen->colour.nValue, c.colour);
        }
    }
}

TEST(DrawingDestinations, PenAndBrushDefaultsAndTheColourNotGiven) {
    TestDestination destination(40, 40);
    DrawingInstance instance;
    instance->PaintRectangle(&destination, 5, 5, 30, 30, nullptr, nullptr, nullptr, nullptr,
                             nullptr);
    // 1600 is the whole 40 by 40 area, so not one pixel changed.
    EXPECT_EQ(destination.nCountAll(kPaper), 1600) << "no pen and no brush at first";
    ASSERT_NE(destination.pAttributes(), nullptr);
    EXPECT_EQ(destination.pAttributes()->pGetPen()->nStyle, CDrawPen::kNone);
    EXPECT_EQ(destination.pAttributes()->pGetBrush()->nKind, CDrawBrush::kNone);

    // A Couleur not given arrives as the sentinel: a pen and a brush that paint nothing.
    instance->SetPen(&destination, kColourNotGiven, 0, 1, 255);
    instance->SetBrush(&destination, kColourNotGiven, 0, 4, 255);
    instance->PaintRectangle(&destination, 5, 5, 30, 30, nullptr, nullptr, nullptr, nullptr,
                             nullptr);
    EXPECT_EQ(destination.nCountAll(kPaper), 1600);

    // SetPenColour: a solid pen of width 1.
    instance->SetPenColour(&destination, kRed);
    // The line gets no colour, so it is drawn with the stored pen. Exactly row 20 turns red, 40
    // pixels, and row 19 stays free, which shows the width of 1.
    instance->PaintLine(&destination, 0, 20, 40, 20, nullptr, 1);
    EXPECT_EQ(destination.nCount(0, 20, 40, 1, kRed), 40);
    EXPECT_EQ(destination.nCount(0, 19, 40, 1, kRed), 0);
}

TEST(DrawingDestinations, TheBrushFunctionMapsKindsAndHatches) {
    struct Case {
        uint32_t colour;
        int32_t kind;
        int32_t hatch;
        int32_t brushKind;
        int32_t brushHatch;
    };
    // Only kind 2 uses the hatch argument: 0 to 5 become 4, 5, 1, 0, 2 and 3, and other values
    // give 6. The other kinds store 6 even though hatch 4 is passed, and a "none" colour turns a
    // solid brush into no brush.
    const Case cases[] = {
        {kRed, 0, 4, CDrawBrush::kSolid, 6},       {kRed, 1, 4, CDrawBrush::kNone, 6},
        {kRed, 2, 0, CDrawBrush::kHatched, 4},     {kRed, 2, 1, CDrawBrush::kHatched, 5},
        {kRed, 2, 2, CDrawBrush::kHatched, 1},     {kRed, 2, 3, CDrawBrush::kHatched, 0},
        {kRed, 2, 4, CDrawBrush::kHatched, 2},     {kRed, 2, 5, CDrawBrush::kHatched, 3},
        {kRed, 2, 9, CDrawBrush::kHatched, 6},     {kRed, 2, -1, CDrawBrush::kHatched, 6},
        {kColourNone, 0, 4, CDrawBrush::kNone, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " hatch " << c.hatch);
        TestDestination destination(10, 10);
        DrawingInstance instance;
        instance->SetBrush(&destination, c.colour, c.kind, c.hatch, 40);
        const CDrawBrush* brush = destination.pAttributes()->pGetBrush();
        EXPECT_EQ(brush->nKind, c.brushKind);
        EXPECT_EQ(brush->nHatch, c.brushHatch);
        EXPECT_EQ(brush->nAlpha, 255) << "no alpha kept: opaque";
    }
}

TEST(DrawingDestinations, ABrushKindOutsideTheListLeavesTheBrushAsItWas) {
    TestDestination destination(40, 40, {.keepsAlpha = true});
    DrawingInstance instance;
    // Hatch argument 3 is stored as 0. The refused calls below pass blue, hatch 0 (which would be
    // stored as 4) and alpha 255, so a partial update of any field would be noticed. The
    // destination keeps alpha so that 90 can be told from 255.
    instance->SetBrush(&destination, kRed, 2, 3, 90);
    for (const int32_t kind : {3, -1, 7}) {
        instance->SetBrush(&destination, RGB(0, 0, 255), kind, 0, 255);
        const CDrawBrush* brush = destination.pAttributes()->pGetBrush();
        EXPECT_EQ(brush->nKind, CDrawBrush::kHatched);
        EXPECT_EQ(brush->nHatch, 0);
        EXPECT_EQ(brush->colour.nValue, kRed);
        EXPECT_EQ(brush->nAlpha, 90);
    }
}

TEST(DrawingDestinations, PenAndBrushAreStoredWhenTheDestinationHasNoContext) {
    // An empty destination gives no context to draw with, yet the pen and brush must still be
    // stored, so setting them cannot depend on obtaining one.
    TestDestination destination(0, 0);
    DrawingInstance instance;
    instance->SetPen(&destination, kRed, 2, 3, 255);
    instance->SetBrush(&destination, kRed, 0, 4, 255);
    ASSERT_NE(destination.pAttributes(), nullptr);
    EXPECT_EQ(destination.pAttributes()->pGetPen()->nStyle, CDrawPen::kDot);
    EXPECT_EQ(destination.pAttributes()->pGetBrush()->nKind, CDrawBrush::kSolid);
    instance->SetPen(nullptr, kRed, 0, 1, 255);  // no destination: nothing
    instance->SetBrush(nullptr, kRed, 0, 4, 255);
}

TEST(DrawingDestinations, ADestinationThatKeepsNoAttributesIsNotDrawnOn) {
    // The attributes cannot be attached here, so drawing has to stop before painting. No context
    // may remain out, and the attributes created for the attempt must be freed, as no one else
    // owns them.
    TestDestination destination(40, 40, {.keepsAttributes = false});
    DrawingInstance instance;
    const PackedColour red = Packed(kRed);
    instance->PaintRectangle(&destination, 5, 5, 30, 30, &red, &red, nullptr, nullptr, nullptr);
    instance->SetPen(&destination, kRed, 0, 1, 255);
    EXPECT_EQ(destination.nCountAll(kPaper), 1600);
    EXPECT_EQ(destination.nContextsOut(), 0);
    EXPECT_EQ(pGetDrawAttributes(&destination), nullptr) << "the new attributes were freed";
}

TEST(DrawingDestinations, TheDrawingModeInForce) {
    TestDestination current(10, 10);
    TestDestination other(10, 10);
    DrawingInstance instance;
    // Makes this destination current, which is what lets it share the instance's mode. The other
    // one never begins a drawing, so its attributes use their own state.
    instance->bBeginDrawing(&current, 0);
    IDrawAttributes* own = pGetDrawAttributes(&current);
    IDrawAttributes* otherOwn = pGetDrawAttributes(&other);
    CDrawModeState* shared = &instance->rGetDrawMode();

    EXPECT_EQ(instance->pGetDrawState(nullptr), shared);
    EXPECT_EQ(instance->pGetDrawState(own), shared) << "the current destination shares it";
    EXPECT_EQ(instance->pGetDrawState(otherOwn), otherOwn->pGetDrawingState());
    // Option 1 detaches the current destination from the shared mode. Its own state then applies,
    // still with the copy-pen operation it started with.
    own->SetOption(1);
    EXPECT_EQ(instance->pGetDrawState(own), own->pGetDrawingState());
    EXPECT_EQ(own->pGetDrawingState()->nRasterOperation, CDrawModeState::kRasterCopyPen);
    instance->EndDrawing();
}

TEST(DrawingDestinations, PreparingReleasesTheContextTheHolderHeld) {
    TestDestination destination(10, 10);
    DrawingInstance instance;
    instance->bBeginDrawing(&destination, 0);
    IDrawAttributes* attributes = pGetDrawAttributes(&destination);
    IDrawContext* context = nullptr;
    IDrawAttributes* out = nullptr;
    // Both calls write into the same context variable, as a holder reused between drawing calls
    // would. The pointer must be null or a held reference on entry, because the second call
    // releases what it finds there.
    ASSERT_TRUE(instance->bPrepareDestination(&destination, &context, &out, true));
    EXPECT_EQ(out, attributes);
    // The holder's previous context is released when a new one is taken.
    ASSERT_TRUE(instance->bPrepareDestination(&destination, &context, &out, true));
    EXPECT_EQ(destination.nContextsOut(), 2);
    // Before this AddRef two references exist, the destination's and the holder's. Had the second
    // preparation not released the first one's reference, the answer would be 4.
    EXPECT_EQ(context->AddRef(), 3) << "the destination's, the holder's and this one";
    // The first Release undoes the AddRef above and the second gives back the holder's reference,
    // leaving the destination's own.
    context->Release();
    context->Release();
    EXPECT_FALSE(instance->bPrepareDestination(nullptr, &context, &out, true));
    instance->EndDrawing();
}

}  // namespace
