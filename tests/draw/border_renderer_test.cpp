// The border renderer through the border services: which strategy draws a border (the calls a
// recording context receives) and the pixels it leaves on white GDI bitmaps.
#include "draw/border/border_renderer.h"

#include <gtest/gtest.h>

#include "draw/border/border_services.h"
#include "draw/border/border_units.h"
#include "draw/border/dash_stepper.h"
#include "draw/border/round_border.h"
#include "draw/draw_services_impl.h"
#include "draw/model/gradient_desc.h"
#include "draw/remote_session.h"
#include "foundation/counted_ref.h"
#include "platform/win32/standin_screen.h"
#include "tests/draw/recording_context.h"

using namespace qx_test;

namespace {

CXCountedRef<IBorderServices> Services() {
    CDrawServices services(nullptr);
    return CXCountedRef<IBorderServices>::Adopt(services.pCreateBorderServices());
}

// Four visible solid sides of the thickness and colour.
CXCountedRef<IRoundBorder> SolidBorder(double thickness, ColourValue colour) {
    auto border = CXCountedRef<IRoundBorder>::Adopt(Services()->pCreateBorder());
    border->SetAllVisible(1);
    border->SetAllWidths(thickness);
    border->SetAllColours(colour);
    return border;
}

void Draw(RecordingCanvas& canvas, IRoundBorder* border, CDblRect rect) {
    Services()->DrawBorderD(canvas.context, &rect, border, nullptr);
}

// The stand-in reports a remote session while it lives.
class RemoteSession {
public:
    RemoteSession() {
        QxSetRemoteSession(TRUE);
        ForgetRemoteSessionAnswer();
    }
    ~RemoteSession() {
        QxSetRemoteSession(FALSE);
        ForgetRemoteSessionAnswer();
    }
    RemoteSession(const RemoteSession&) = delete;
    RemoteSession& operator=(const RemoteSession&) = delete;
};

bool bNear(COLORREF pixel, COLORREF expected) {
    return std::abs(GetRValue(pixel) - GetRValue(expected)) <= 2 &&
           std::abs(GetGValue(pixel) - GetGValue(expected)) <= 2 &&
           std::abs(GetBValue(pixel) - GetBValue(expected)) <= 2;
}

}  // namespace

TEST(BorderStrategies, SquareSolidBorderIsOneRectangleOutline) {
    RecordingCanvas canvas(80, 60);
    auto border = SolidBorder(2.0, ColourValue(0x000000));
    Draw(canvas, border.pGet(), {10, 10, 50, 30});
    ASSERT_EQ(canvas.recorder->Names(), std::vector<std::string>{"DrawRectOutline"});
    const STCall& call = canvas.recorder->calls[0];
    EXPECT_TRUE(call.rect.bEquals(CIntRect(11, 11, 48, 28)));
    EXPECT_EQ(call.penWidth, 2);
    for (const POINT p : {POINT{10, 30}, POINT{11, 30}, POINT{30, 10}, POINT{30, 11}, POINT{58, 30},
                          POINT{59, 30}, POINT{30, 38}, POINT{30, 39}}) {
        EXPECT_EQ(canvas.Pixel(p.x, p.y), kBlack) << p.x << "," << p.y;
    }
    EXPECT_EQ(canvas.Pixel(12, 12), kWhite);
    EXPECT_EQ(canvas.Pixel(9, 30), kWhite);
}

TEST(BorderStrategies, UniformBorderRoundAsItsBoxIsOneEllipse) {
    RecordingCanvas canvas(120, 80);
    auto border = SolidBorder(2.0, ColourValue(0x0000FF));
    border->SetAllCorners(1, 50.0, 30.0);
    Draw(canvas, border.pGet(), {0, 0, 100, 60});
    ASSERT_EQ(canvas.recorder->Names(), std::vector<std::string>{"DrawEllipseOutline"});
    const CDblRect& box = canvas.recorder->calls[0].box;
    EXPECT_EQ(box.x, 1.0);
    EXPECT_EQ(box.y, 1.0);
    EXPECT_EQ(box.width, 98.0);
    EXPECT_EQ(box.height, 58.0);
    EXPECT_EQ(canvas.Pixel(50, 30), kWhite);
    EXPECT_TRUE(bNear(canvas.Pixel(50, 1), kRed) || bNear(canvas.Pixel(50, 0), kRed));
}

TEST(BorderStrategies, OnePixelRoundedBorderOffWholePixelsStrokesTheOutline) {
    RecordingCanvas canvas(100, 60);
    auto border = SolidBorder(1.0, ColourValue(0x000000));
    border->SetAllCorners(1, 8.0, 8.0);
    Draw(canvas, border.pGet(), {10.5, 10.5, 60, 30});
    ASSERT_EQ(canvas.recorder->Names(), std::vector<std::string>{"DrawPathOutline"});
    EXPECT_EQ(canvas.recorder->calls[0].penWidth, 1);
    EXPECT_EQ(canvas.Pixel(40, 25), kWhite);
}

TEST(BorderStrategies, EqualSidesInARunAreOnePolylineButBandsInARemoteSession) {
    auto border = SolidBorder(3.0, ColourValue(0x00FF00));
    border->pGetLeftSide()->bVisible = 0;
    {
        RecordingCanvas canvas(80, 60);
        Draw(canvas, border.pGet(), {10, 10, 50, 30});
        ASSERT_EQ(canvas.recorder->Names(), std::vector<std::string>{"DrawPolylineOutline"});
        const std::vector<POINT>& points = canvas.recorder->calls[0].points;
        ASSERT_EQ(points.size(), 4u);  // top, right, bottom through the inner corners
        EXPECT_EQ(points[0].x, 10);
        EXPECT_EQ(points[0].y, 12);
        EXPECT_EQ(points[1].x, 58);
        EXPECT_EQ(points[3].y, 38);
    }
    RemoteSession remote;
    RecordingCanvas canvas(80, 60);
    Draw(canvas, border.pGet(), {10, 10, 50, 30});
    EXPECT_EQ(canvas.recorder->nCount("DrawPolylineOutline"), 0);
    ASSERT_EQ(canvas.recorder->nCount("DrawRectFilled"), 3);
    // The top band: centred on the inner rectangle's top edge, extended by half its
    // thickness at both ends.
    EXPECT_TRUE(canvas.recorder->calls[0].rect.bEquals(CIntRect(9, 11, 50, 3)));
    EXPECT_EQ(canvas.Pixel(30, 12), RGB(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(11, 25), kWhite);  // the left side stays hidden

    // A uniform border is still one outline.
    RecordingCanvas uniform(80, 60);
    auto all = SolidBorder(2.0, ColourValue(0x000000));
    Draw(uniform, all.pGet(), {10, 10, 50, 30});
    EXPECT_EQ(uniform.recorder->Names(), std::vector<std::string>{"DrawRectOutline"});
}

TEST(BorderStrategies, SquareCornerOfTwoColoursIsBlendedAcrossItsSquare) {
    RecordingCanvas canvas(80, 60);
    auto border = SolidBorder(10.0, ColourValue(0x0000FF));  // red
    border->pGetLeftSide()->colour = ColourValue(0xFF0000);  // blue
    border->pGetTopSide()->nStyle = border_styles::kDashed;  // takes the general strategy
    Draw(canvas, border.pGet(), {10, 10, 60, 40});
    // The first piece is the top-left corner square, filled with the left-to-top blend.
    const STCall* corner = canvas.recorder->pFirst("DrawPathFilled");
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(corner->paintKind, CPathPaint::kLinear);
    ASSERT_EQ(corner->stops.size(), 4u);
    const double offsets[] = {0.0, 0.4, 0.6, 1.0};
    const uint32_t colours[] = {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(corner->stops[i].dOffset, offsets[i]);
        EXPECT_EQ(corner->stops[i].colour.nValue, colours[i]);
    }
    // From the square's lower left towards its upper right: e = 5 + 100 / 20 = 10.
    EXPECT_EQ(corner->paintLine.x, 10.0);
    EXPECT_EQ(corner->paintLine.y, 20.0);
    EXPECT_EQ(corner->paintLine.width, 20.0);
    EXPECT_EQ(corner->paintLine.height, 10.0);
}

TEST(BorderPixels, DottedSideStartsWithADotAndCarriesItsRemainder) {
    RecordingCanvas canvas(80, 40);
    auto border = CXCountedRef<IRoundBorder>::Adopt(Services()->pCreateBorder());
    STBorderSide* top = border->pGetTopSide();
    top->bVisible = 1;
    top->dThickness = 2.0;
    top->nStyle = border_styles::kDotted;
    Draw(canvas, border.pGet(), {0, 0, 60, 20});
    for (int32_t x = 0; x < 20; ++x) {
        const bool dot = x % 8 < 2;  // a 2-pixel dot, a 6-pixel gap
        EXPECT_EQ(canvas.Pixel(x, 0), dot ? kBlack : kWhite) << x;
        EXPECT_EQ(canvas.Pixel(x, 1), dot ? kBlack : kWhite) << x;
    }
    EXPECT_EQ(canvas.Pixel(5, 2), kWhite);

    // A cut segment's rest comes first on the next piece, as the same dot or gap.
    CDashStepper stepper;
    stepper.SetPattern(2.0, border_styles::kDotted);
    int32_t gap = -1;
    EXPECT_EQ(stepper.dNext(&gap), 2.0);
    EXPECT_EQ(gap, 0);
    EXPECT_EQ(stepper.dNext(&gap), 6.0);
    EXPECT_EQ(gap, 1);
    stepper.SetPending(1.0);
    EXPECT_EQ(stepper.dNext(&gap), 1.0);
    EXPECT_EQ(gap, 1);
    EXPECT_EQ(stepper.dNext(&gap), 2.0);
    EXPECT_EQ(gap, 0);
    stepper.SetPattern(2.0, border_styles::kDotted);  // the same style continues
    EXPECT_EQ(stepper.dNext(&gap), 6.0);
    stepper.SetPattern(2.0, border_styles::kDashDot);  // a new one starts over
    const double dashDot[] = {6, 4, 2, 4, 6};
    for (const double length : dashDot)
        EXPECT_EQ(stepper.dNext(&gap), length);
    stepper.SetPattern(2.0, border_styles::kSolid);
    gap = 7;
    EXPECT_EQ(stepper.dNext(&gap), 0.0);
    EXPECT_EQ(gap, 7);
}

TEST(BorderPixels, DashedCornerOnAnInvisibleSideOfNoThicknessEnds) {
    RecordingCanvas canvas(80, 60);
    auto border = CXCountedRef<IRoundBorder>::Adopt(Services()->pCreateBorder());
    border->SetAllCorners(1, 12.0, 12.0);
    STBorderSide* top = border->pGetTopSide();
    top->bVisible = 1;
    top->dThickness = 3.0;
    STBorderSide* left = border->pGetLeftSide();
    left->nStyle = border_styles::kDashed;  // hidden, thickness 0: the corner's unit
    Draw(canvas, border.pGet(), {10, 10, 60, 40});
    // The corner is filled solid: the arc's top is drawn up to the corner box.
    EXPECT_EQ(canvas.Pixel(22, 11), kBlack);
    EXPECT_EQ(canvas.Pixel(40, 11), kBlack);
    EXPECT_EQ(canvas.Pixel(40, 30), kWhite);
}

TEST(BorderRadii, OversizedRadiiShrinkWithTheReducedFirstInTheDenominator) {
    // Left corners of 100 on a height of 100: the top one takes 100 * 100 / 200 = 50, the
    // bottom one 100 * 100 / (50 + 100) = 66.67, so the two arcs overlap.
    auto border = SolidBorder(1.0, ColourValue(0x000000));
    border->SetAllCorners(1, 100.0, 100.0);
    border->pGetTopRightCorner()->dHorizontalRadius = 10.0;  // corners differ: general
    RecordingCanvas canvas(300, 140);
    const CDblRect rect{0, 0, 250, 100};
    Services()->ClipToBorderD(canvas.context, border.pGet(), &rect, nullptr);
    const STCall* clip = canvas.recorder->pFirst("ClipToPath");
    ASSERT_NE(clip, nullptr);
    // The outline's numbers: arc, line, arc, line, arc, line, arc, line.
    const std::vector<double>& n = clip->coordinates;
    ASSERT_EQ(n.size(), 4u * 6 + 4u * 4);
    EXPECT_DOUBLE_EQ(n[3], 2 * 50.0);                    // top-left box height
    EXPECT_DOUBLE_EQ(n[10 + 2], 2 * 10.0);               // top-right box width, unreduced
    EXPECT_DOUBLE_EQ(n[10 + 3], 2 * 50.0);               // top-right box height
    EXPECT_DOUBLE_EQ(n[30 + 3], 2 * 100.0 * 100 / 150);  // bottom-left box height
    EXPECT_DOUBLE_EQ(n[30 + 2], 2 * 100.0);              // the bottom corners fit the width
}

TEST(BorderServicesDrawing, ClipAndFillInsideFollowTheCorners) {
    RecordingCanvas canvas(80, 60);
    auto border = SolidBorder(2.0, ColourValue(0x000000));
    border->SetAllCorners(1, 10.0, 10.0);
    border->pGetBackground()->colour = ColourValue(0x0000FF);
    const RECT rect{10, 10, 70, 50};
    Services()->FillInsideBorder(canvas.context, border.pGet(), &rect, nullptr, true);
    EXPECT_EQ(canvas.recorder->nCount("ClipToRoundRectXY"), 1);
    const STCall* clip = canvas.recorder->pFirst("ClipToRoundRectXY");
    EXPECT_EQ(clip->points[0].x, 22);  // the top thickness and twice the radius
    EXPECT_EQ(canvas.Pixel(40, 30), kRed);
    EXPECT_EQ(canvas.Pixel(10, 10), kWhite);  // outside the rounded corner
    EXPECT_EQ(canvas.Pixel(40, 10), kRed);

    // Square corners clip to the rectangle; without the clip flag nothing is clipped.
    RecordingCanvas square(80, 60);
    border->SetAllCorners(0, 10.0, 10.0);
    Services()->ClipToBorder(square.context, border.pGet(), &rect, nullptr);
    EXPECT_EQ(square.recorder->Names(), std::vector<std::string>{"ClipToRect"});
    RecordingCanvas unclipped(80, 60);
    border->SetAllCorners(1, 10.0, 10.0);
    Services()->FillInsideBorder(unclipped.context, border.pGet(), &rect, nullptr, false);
    EXPECT_EQ(unclipped.recorder->Names(), std::vector<std::string>{"DrawRectFilled"});
    EXPECT_EQ(unclipped.Pixel(10, 10), kRed);

    // A transparent background fills nothing; a gradient is used in its place.
    RecordingCanvas none(80, 60);
    border->pGetBackground()->colour = ColourValue(kColourNone);
    Services()->FillInsideBorder(none.context, border.pGet(), &rect, nullptr, true);
    EXPECT_TRUE(none.recorder->calls.empty());
    const ColourValue green(0x00FF00);
    CGradientDesc gradient(&green, &green);
    FillInsideBorder(none.context, border.pGet(), &rect, nullptr, false, &gradient);
    EXPECT_EQ(none.recorder->Names(), std::vector<std::string>{"FillRectGradient"});
}

TEST(BorderServicesDrawing, NothingWithoutContextOrVisibleSideOrFiniteRectangle) {
    auto border = SolidBorder(2.0, ColourValue(0x000000));
    CDblRect rect{0, 0, 20, 20};
    Services()->DrawBorderD(nullptr, &rect, border.pGet(), nullptr);
    RecordingCanvas canvas(40, 40);
    auto hidden = CXCountedRef<IRoundBorder>::Adopt(Services()->pCreateBorder());
    Draw(canvas, hidden.pGet(), rect);
    Draw(canvas, border.pGet(), {std::nan(""), 0, 20, 20});
    Draw(canvas, border.pGet(), {0, 0, 1e300 * 1e10, 20});
    EXPECT_TRUE(canvas.recorder->calls.empty());
    // Lengths from other modules that are not numbers or out of range stay in range.
    CIdentityBorderUnits units;
    EXPECT_EQ(units.nToDeviceX(std::nan("")), 0);
    EXPECT_EQ(units.nToDeviceY(1e300), 100000000);
    EXPECT_EQ(units.nToDeviceX(-2.9), -2);
    // A negative size is turned round: the same outline as the positive one.
    Draw(canvas, border.pGet(), {30, 30, -20, -20});
    ASSERT_EQ(canvas.recorder->Names(), std::vector<std::string>{"DrawRectOutline"});
    EXPECT_TRUE(canvas.recorder->calls[0].rect.bEquals(CIntRect(11, 11, 18, 18)));
}
