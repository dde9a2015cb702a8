// Lines and shapes on a destination, checked on its pixels and on what it was asked to
// repaint: explicit and current destinations, colours given or taken from the current pen and
// brush, frames and backgrounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "component/functions/draw_attributes.h"
#include "tests/component/functions_test_destination.h"
#include "vm/coin_type.h"
#include "vm/couleur_type.h"
#include "vm/fond_type.h"
#include "vm/protocol/cadre_record.h"

namespace {

using qx_test::DrawingInstance;
using qx_test::kPaper;
using qx_test::ObjectHold;
using qx_test::Packed;
using qx_test::TestDestination;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// RECT is a plain struct without a comparison of its own; InvalidatedBoxes needs one to compare a
// box in a single expectation.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// One row of the shape table. The lambda hides the different parameter lists, so a test can run
// the same checks over all shapes by passing just the two colours.
struct ShapeCase {
    std::string name;
    // Draws with the fill and line colours (either may be null) on the destination.
    std::function<void(CDrawingComposante*, IZEPImage*, const PackedColour*, const PackedColour*)>
        draw;
    // False for line, point and arc, whose lambdas ignore the fill colour. For these the tests do
    // not read the inside point, which is left at zero.
    bool fills;
    POINT inside;  // a pixel the fill covers
};

// Every shape fits {5, 5, 30, 30} on a 40 x 40 destination.
const ShapeCase kShapes[] = {
    {"line",
     [](CDrawingComposante* c, IZEPImage* d, const PackedColour*, const PackedColour* line) {
         c->PaintLine(d, 5, 20, 35, 20, line, 1);
     },
     false,
     {}},
    {"point",
     [](CDrawingComposante* c, IZEPImage* d, const PackedColour*, const PackedColour* line) {
         c->PaintPoint(d, 7, 9, line, 255, nullptr);
     },
     false,
     {}},
    {"rectangle",
     [](CDrawingComposante* c, IZEPImage* d, const PackedColour* fill, const PackedColour* line) {
         // The three null arguments are, in order, the frame, the fond and the rectangle value.
         // Left out here, they have tests of their own further down.
         c->PaintRectangle(d, 5, 5, 30, 30, fill, line, nullptr, nullptr, nullptr);
     },
     true,
     {17, 17}},
    {"round rectangle",
     [](CDrawingComposante* c, IZEPImage* d, const PackedColour* fill, const PackedColour* line) {
         c->PaintRoundRectangle(d, 5, 5, 30, 30, 8, fill, line, nullptr, nullptr, nullptr);
     },
     true,
     {17, 17}},
    {"ellipse",
     [](CDrawingComposante* c, IZEPImage* d, const PackedColour* fill, const PackedColour* line) {
         c->PaintEllipse(d, 5, 5, 30, 30, fill, line);
     },
     true,
     {17, 17}},
    {"chord",
     [](CDrawingComposante* c, IZEPImage* d, const PackedColour* fill, const PackedColour* line) {
         // The two radial points lie at the right and left ends of the middle line, and the shape
         // covers the half above it. That is why the inside pixel is {17, 10} and not the centre
         // {17, 17} used for the closed shapes.
         c->PaintChord(d, 5, 5, 30, 30, 30, 17, 5, 17, fill, line);
     },
     true,
     {17, 10}},
    {"pie",
     [](CDrawingComposante* c, IZEPImage* d, const PackedColour* fill, const PackedColour* line) {
         // The two radii run almost in one straight line through the centre, so the pie covers
         // nearly the same upper half as the chord and can share its inside pixel.
         c->PaintPie(d, 5, 5, 30, 30, 30, 17, 5, 17, fill, line);
     },
     true,
     {17, 10}},
    {"arc",
     [](CDrawingComposante* c, IZEPImage* d, const PackedColour*, const PackedColour* line) {
         // The same half as the chord but outline only; the last argument is the line width, which
         // counts only when a colour is given.
         c->PaintArc(d, 5, 5, 30, 30, 30, 17, 5, 17, line, 1);
     },
     false,
     {}},
};

// Different colours for fill and line let the checks tell them apart: blue shows that the outline
// was drawn, red that the inside was filled.
TEST(DrawingShapes, EachShapeDrawsOnAnExplicitAndOnTheCurrentDestination) {
    const PackedColour fill = Packed(kRed);
    const PackedColour line = Packed(kBlue);
    for (const ShapeCase& shape : kShapes) {
        for (const bool current : {false, true}) {
            SCOPED_TRACE(shape.name + (current ? " on the current destination" : ""));
            TestDestination destination(40, 40);
            DrawingInstance instance;
            if (current) instance->bBeginDrawing(&destination, 0);
            // With a current destination the shape is drawn through the pointer the instance gives
            // back, so the assertion below also proves that bBeginDrawing stored this very object.
            IZEPImage* target = current ? instance->pGetTarget() : &destination;
            ASSERT_EQ(target, &destination);
            shape.draw(instance.Get(), target, &fill, &line);
            EXPECT_GT(destination.nCountAll(kBlue), 0) << "the outline";
            if (shape.fills) {
                EXPECT_EQ(destination.Pixel(shape.inside.x, shape.inside.y), kRed);
            } else {
                // A shape without an inside must not use the fill colour at all, even though it is
                // passed to the lambda like the others.
                EXPECT_EQ(destination.nCountAll(kRed), 0);
            }
            EXPECT_EQ(destination.nContextsOut(), 1);
            // bBeginDrawing takes the one reference and nothing here ends the drawing, so it is
            // still held. An explicit destination is used for the call only and keeps no reference
            // afterwards.
            EXPECT_EQ(destination.nReferences(), current ? 1 : 0)
                << "only the current destination is held";
        }
    }
}

TEST(DrawingShapes, WithoutDestinationNothingIsDrawnOrInvalidated) {
    const PackedColour colour = Packed(kBlue);
    TestDestination unused(40, 40);
    DrawingInstance instance;
    for (const ShapeCase& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        // Nothing was begun on this instance, so pGetTarget has no destination to give, and the
        // shape functions have to cope with that for every row of the table.
        shape.draw(instance.Get(), instance->pGetTarget(), &colour, &colour);
    }
    // 40 x 40 pixels make 1600, so the picture is still entirely paper.
    EXPECT_EQ(unused.nCountAll(kPaper), 1600);
    EXPECT_TRUE(unused.invalidations.empty());
}

TEST(DrawingShapes, ADestinationWithoutContextDrawsNothingAndIsNotInvalidated) {
    const PackedColour colour = Packed(kBlue);
    // A size of 0 x 0 leaves nothing to draw on. The repaint request must be skipped as well,
    // since no pixel changed.
    TestDestination empty(0, 0);
    DrawingInstance instance;
    for (const ShapeCase& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        shape.draw(instance.Get(), &empty, &colour, &colour);
    }
    EXPECT_TRUE(empty.invalidations.empty());
}

// A null colour means that the destination's own pen or brush is used. The pen and brush belong to
// the destination they were set on, which is why both calls name it.
TEST(DrawingShapes, WithoutColoursTheCurrentPenAndBrushDraw) {
    for (const ShapeCase& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        TestDestination destination(40, 40);
        DrawingInstance instance;
        // A new destination has no pen and no brush.
        shape.draw(instance.Get(), &destination, nullptr, nullptr);
        // With neither colours nor tools nothing may appear; there is no built-in default pen that
        // would draw a black outline.
        EXPECT_EQ(destination.nCountAll(kPaper), 1600);

        // Green pen and red brush, so a shape that mixed up the two tools would fail one of the
        // checks below.
        instance->SetPen(&destination, kGreen, 0, 1, 255);
        instance->SetBrush(&destination, kRed, 0, 4, 255);
        shape.draw(instance.Get(), &destination, nullptr, nullptr);
        EXPECT_GT(destination.nCountAll(kGreen), 0);
        if (shape.fills) {
            EXPECT_EQ(destination.Pixel(shape.inside.x, shape.inside.y), kRed);
        }
    }
}

TEST(DrawingShapes, AColourWithAlphaZeroGivesNoPenAndNoBrush) {
    TestDestination destination(40, 40);
    DrawingInstance instance;
    // Both tools are set to green first, so falling back on them would leave visible pixels.
    instance->SetPen(&destination, kGreen, 0, 1, 255);
    instance->SetBrush(&destination, kGreen, 0, 4, 255);
    // A colour with alpha 0 is still a given colour, unlike a null pointer. It switches the
    // outline or the fill off and does not bring back the current pen or brush.
    const PackedColour clear = Packed(kBlue, 0);
    instance->PaintRectangle(&destination, 5, 5, 30, 30, &clear, &clear, nullptr, nullptr, nullptr);
    instance->PaintLine(&destination, 5, 35, 35, 35, &clear, 3);
    EXPECT_EQ(destination.nCountAll(kPaper), 1600);
}

TEST(DrawingShapes, TheLineWidthAndTheArcWidthCountOnlyWithAColour) {
    TestDestination destination(40, 40);
    DrawingInstance instance;
    const PackedColour blue = Packed(kBlue);
    // A width of 5 is centred on y = 20 and covers rows 18 to 22, the two outermost of which are
    // checked.
    instance->PaintLine(&destination, 5, 20, 35, 20, &blue, 5);
    EXPECT_EQ(destination.Pixel(20, 18), kBlue);
    EXPECT_EQ(destination.Pixel(20, 22), kBlue);

    instance->SetPen(&destination, kGreen, 0, 1, 255);
    // No colour is given, so the width argument 9 must have no effect. A stroke of 9 centred on
    // the top edge y = 5 would reach from 1 to 9 and colour row 8, which has to stay paper.
    instance->PaintArc(&destination, 5, 5, 30, 30, 30, 17, 5, 17, nullptr, 9);
    EXPECT_EQ(destination.Pixel(17, 5), kGreen);
    EXPECT_EQ(destination.Pixel(17, 8), kPaper) << "the current pen's width 1, not 9";
}

TEST(DrawingShapes, APointWithoutColourUsesTheCurrentPenAndAPointValueGivesItsPlace) {
    TestDestination destination(40, 40);
    DrawingInstance instance;
    instance->SetPen(&destination, kGreen, 0, 1, 255);
    instance->PaintPoint(&destination, 3, 3, nullptr, 255, nullptr);
    EXPECT_EQ(destination.Pixel(3, 3), kGreen);
    // A point value takes the place of the two coordinates, so the 3, 3 passed along with it must
    // be ignored.
    const STVMPoint at{20, 21};
    const PackedColour blue = Packed(kBlue);
    instance->PaintPoint(&destination, 3, 3, &blue, 255, &at);
    EXPECT_EQ(destination.Pixel(20, 21), kBlue);
    // Exactly one blue pixel: the colour went to the point value's place and not to 3, 3 as well.
    EXPECT_EQ(destination.nCountAll(kBlue), 1);
}

TEST(DrawingShapes, CornersGivenRightToLeft) {
    DrawingInstance instance;
    const PackedColour red = Packed(kRed);
    {
        TestDestination destination(40, 40);
        instance->PaintRectangle(&destination, 30, 30, 5, 5, &red, &red, nullptr, nullptr, nullptr);
        EXPECT_EQ(destination.Pixel(17, 17), kRed) << "the rectangle is normalised";
    }
    {
        // Left 30 and right 5 are swapped while top and bottom are in order, so a rectangle value
        // has to be normalised just like corners passed as numbers.
        const STVMRect box{30, 5, 5, 30};
        TestDestination destination(40, 40);
        instance->PaintRectangle(&destination, 0, 0, 1, 1, &red, &red, nullptr, nullptr, &box);
        EXPECT_EQ(destination.Pixel(17, 17), kRed) << "a rectangle value replaces the corners";
        EXPECT_EQ(destination.Pixel(0, 0), kPaper);
    }
}

// A draw must report the area it may have touched. The boxes are checked as exact numbers, since
// one that is too small would leave stale pixels on screen.
TEST(DrawingShapes, InvalidatedBoxes) {
    struct Case {
        const char* name;
        std::function<void(CDrawingComposante*, IZEPImage*)> draw;
        bool all;
        RECT box;
    };
    // Static, so that the lambdas below can use it without capturing it.
    static const PackedColour blue = Packed(kBlue);
    // The box is sorted first and then widened. The line from 10, 10 to 0, 0 becomes 0..10 and,
    // with 3 added on all sides, -3..13; the point at 7, 9 also gets 3 around it, giving 4..10 and
    // 6..12.
    const Case cases[] = {
        {"line",
         [](CDrawingComposante* c, IZEPImage* d) { c->PaintLine(d, 10, 10, 0, 0, &blue, 3); },
         false,
         {-3, -3, 13, 13}},
        {"point",
         [](CDrawingComposante* c, IZEPImage* d) { c->PaintPoint(d, 7, 9, &blue, 255, nullptr); },
         false,
         {4, 6, 10, 12}},
        {"rectangle with a line colour",
         [](CDrawingComposante* c, IZEPImage* d) {
             // The corners are passed in reverse and come out sorted: 5 - 3 = 2 and 30 + 3 = 33.
             // The margin is 3 although the current pen is 4 wide, because a given line colour
             // replaces that pen.
             c->PaintRectangle(d, 30, 30, 5, 5, nullptr, &blue, nullptr, nullptr, nullptr);
         },
         false,
         {2, 2, 33, 33}},
        {"rectangle with the current pen (width 4)",
         [](CDrawingComposante* c, IZEPImage* d) {
             // Without a colour the pen of width 4 draws, and the margin grows to 4 + 2 = 6: 5 - 6
             // = -1 and 30 + 6 = 36.
             c->PaintRectangle(d, 5, 5, 30, 30, nullptr, nullptr, nullptr, nullptr, nullptr);
         },
         false,
         {-1, -1, 36, 36}},
        {"rectangle with a frame 10 wide: the whole stroke",
         [](CDrawingComposante* c, IZEPImage* d) {
             static const STCadre wide = [] {
                 STCadre frame;
                 frame.nColour = kBlue;
                 frame.dThickness = 10.0;
                 frame.nStyle = 1;
                 return frame;
             }();
             // The frame takes precedence over the current pen of width 4. Its thickness of 10
             // gives a margin of 10 + 2 = 12, so 5 becomes -7 and 30 becomes 42.
             c->PaintRectangle(d, 5, 5, 30, 30, nullptr, nullptr, &wide, nullptr, nullptr);
         },
         false,
         {-7, -7, 42, 42}},
        {"round rectangle",
         [](CDrawingComposante* c, IZEPImage* d) {
             c->PaintRoundRectangle(d, 5, 5, 30, 30, 4, nullptr, &blue, nullptr, nullptr, nullptr);
         },
         false,
         {2, 2, 33, 33}},
        {"ellipse",
         [](CDrawingComposante* c, IZEPImage* d) {
             // Only left and right are swapped here; the box is the same as for the rectangle, so
             // an ellipse has its corners sorted too.
             c->PaintEllipse(d, 30, 5, 5, 30, nullptr, &blue);
         },
         false,
         {2, 2, 33, 33}},
        {"chord",
         [](CDrawingComposante* c, IZEPImage* d) {
             // Chord, pie and arc ask for the whole destination to be repainted, so no box is
             // worked out and the empty one in the table is not compared.
             c->PaintChord(d, 5, 5, 30, 30, 0, 0, 1, 1, nullptr, &blue);
         },
         true,
         {}},
        {"pie",
         [](CDrawingComposante* c, IZEPImage* d) {
             c->PaintPie(d, 5, 5, 30, 30, 0, 0, 1, 1, nullptr, &blue);
         },
         true,
         {}},
        {"arc",
         [](CDrawingComposante* c, IZEPImage* d) {
             c->PaintArc(d, 5, 5, 30, 30, 0, 0, 1, 1, &blue, 1);
         },
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDestination destination(40, 40);
        DrawingInstance instance;
        // Set for all cases, which makes it visible whether a margin comes from this width of 4 or
        // from the colour or frame given in the call.
        instance->SetPen(&destination, kGreen, 0, 4, 255);
        c.draw(instance.Get(), &destination);
        // A draw reports once, even when it paints both an inside and an outline. The check is
        // fatal because the next line reads the first entry.
        ASSERT_EQ(destination.invalidations.size(), 1u);
        const auto& told = destination.invalidations[0];
        EXPECT_EQ(told.erase, TRUE);
        EXPECT_EQ(told.all, c.all);
        if (!c.all) {
            EXPECT_TRUE(told.box == c.box);
        }
    }
}

// The ends lie at the limits of a 32-bit integer, so adding the margin would overflow and turn the
// box inside out. The edges have to stop at INT32_MIN and INT32_MAX.
TEST(DrawingShapes, InvalidatedBoxesStayInTheIntegerRange) {
    TestDestination destination(40, 40);
    DrawingInstance instance;
    const PackedColour blue = Packed(kBlue);
    instance->PaintLine(&destination, INT32_MIN, 0, INT32_MAX, 0, &blue, 5);
    ASSERT_EQ(destination.invalidations.size(), 1u);
    EXPECT_EQ(destination.invalidations[0].box.left, INT32_MIN);
    EXPECT_EQ(destination.invalidations[0].box.right, INT32_MAX);
}

TEST(DrawingShapes, TheRasterOperationInForceIsApplied) {
    TestDestination destination(40, 40);
    DrawingInstance instance;
    instance->bBeginDrawing(&destination, 0);
    const PackedColour blue = Packed(kBlue);
    instance->PaintLine(&destination, 5, 10, 35, 10, &blue, 1);
    EXPECT_TRUE(destination.dcFlags.empty()) << "copy-pen needs no device context";
    EXPECT_EQ(destination.Pixel(20, 10), kBlue);

    // rGetDrawMode gives access to the instance's own state, so the change holds for the draws
    // that follow and not just for one call.
    instance->rGetDrawMode().nRasterOperation = R2_NOT;
    instance->PaintLine(&destination, 5, 20, 35, 20, &blue, 1);
    // R2_NOT inverts what is already on the destination and ignores the pen colour, so white paper
    // turns black and no blue appears.
    EXPECT_EQ(destination.Pixel(20, 20), RGB(0, 0, 0)) << "white inverted";
    // Only the second line asked for a device context, which shows that the raster operation
    // decides whether that route is taken.
    EXPECT_EQ(destination.dcFlags.size(), 1u);
}

// A frame whose four corners are Coin objects of the given sizes.
class CornerFrame {
public:
    // The record holds plain pointers to the four corner objects, which are owned by m_corners. A
    // CornerFrame must therefore outlive every draw that uses its record.
    CornerFrame(double width, double height) {
        for (int i = 0; i < 4; ++i) {
            m_corners[i].reset(CreateCoin(nullptr, nullptr, nullptr, nullptr));
            CZEPCoin* coin = pCoinOf(m_corners[i].get());
            coin->SetWidth(nullptr, nullptr, width);
            coin->SetHeight(nullptr, nullptr, height);
            record.apCorners[i] = coin;
        }
        // Mode and count tell the reader of the record that corner objects are present; the 2.0
        // sizes below would give a visibly different corner if they were used instead.
        record.nMode = STCadre::kModeParts;
        record.nCount = 4;
        record.dCornerWidth = 2.0;  // not read when the corners are there
        record.dCornerHeight = 2.0;
    }
    STCadre record;

private:
    ObjectHold m_corners[4];
};

TEST(DrawingShapes, ARoundRectangleTakesItsCornerFromTheFrame) {
    struct Case {
        double width;
        double height;
        bool rounded;  // the corner pixel stays clear
    };
    // The corner is rounded only if width and height agree. 5.7 by 5.7 does, while 5.0 by 6.0 does
    // not and leaves a square corner with its pixel at 5, 5 drawn.
    const Case cases[] = {{5.7, 5.7, true}, {5.0, 6.0, false}};
    const PackedColour blue = Packed(kBlue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CornerFrame frame(c.width, c.height);
        TestDestination destination(40, 40);
        DrawingInstance instance;
        // The corner argument is 0, so any rounding must come from the frame.
        instance->PaintRoundRectangle(&destination, 5, 5, 30, 30, 0, &blue, &blue, &frame.record,
                                      nullptr, nullptr);
        EXPECT_EQ(destination.Pixel(5, 5) == kPaper, c.rounded);
        // The middle of the top edge is drawn in both cases, so a clear corner pixel is not just a
        // missing outline.
        EXPECT_EQ(destination.Pixel(17, 5), kBlue);
    }
    // Corner 10 from 5.7: the same pixels as a round rectangle drawn with corner 10.
    CornerFrame frame(5.7, 5.7);
    TestDestination fromFrame(40, 40);
    TestDestination given(40, 40);
    DrawingInstance instance;
    // 5.7 is cut to 5 and doubled, which gives the corner 10 used for comparison. Doubling before
    // cutting would give 11 and different pixels.
    instance->PaintRoundRectangle(&fromFrame, 5, 5, 30, 30, 0, &blue, &blue, &frame.record, nullptr,
                                  nullptr);
    instance->PaintRoundRectangle(&given, 5, 5, 30, 30, 10, &blue, &blue, nullptr, nullptr,
                                  nullptr);
    // The first 12 rows and columns contain the whole upper left corner, since the rectangle
    // starts at 5 and a corner of 10 curves over half of that, about 5 pixels.
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(fromFrame.Pixel(x, y), given.Pixel(x, y)) << x << "," << y;
    }
}

TEST(DrawingShapes, AFondFillsByItsStyleAndAGradientFondDrawsOnlyTheOutline) {
    struct Case {
        int32_t style;
        int32_t hatch;
        int32_t redInside;  // red pixels in {10, 10, 16, 16}: -1 some but not all
    };
    // The counted area is 16 x 16 = 256 pixels starting at 10, 10, well inside the outline. Style
    // 0 fills all of it, style 2 with a hatch fills part of it, and styles 3 and 1 leave it
    // without red.
    const Case cases[] = {{0, 6, 256}, {2, 3, -1}, {3, 6, 0}, {1, 6, 0}};
    const PackedColour blue = Packed(kBlue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ObjectHold fondObject(CreateFond(nullptr, nullptr, nullptr, nullptr));
        CZEPFond* fond = pFondOf(fondObject.get());
        fond->SetStyle(nullptr, nullptr, c.style);
        fond->SetHatch(nullptr, nullptr, c.hatch);
        // The colour is set through the fond's own colour object. As no fill colour is passed to
        // the draw, red inside can only come from the fond.
        fond->pGetCouleur()->Set(nullptr, nullptr, kRed, 255);
        TestDestination destination(40, 40);
        DrawingInstance instance;
        instance->PaintRectangle(&destination, 5, 5, 30, 30, nullptr, &blue, nullptr, fond,
                                 nullptr);
        // Checked for all styles, so a fond that fills nothing must not suppress the outline along
        // with the inside.
        EXPECT_EQ(destination.Pixel(5, 17), kBlue) << "the outline is drawn";
        const int32_t red = destination.nCount(10, 10, 16, 16, kRed);
        if (c.redInside < 0) {
            // A hatch is recognised by being neither empty nor full; the exact number of pixels
            // depends on how the pattern is laid and is left open.
            EXPECT_GT(red, 0);
            EXPECT_LT(red, 256);
        } else {
            EXPECT_EQ(red, c.redInside);
        }
    }
}

}  // namespace
