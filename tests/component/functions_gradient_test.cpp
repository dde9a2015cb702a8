// Function 24: where colours C and D land, and gradient rectangles drawn on a destination from
// colours or from a Fond's Dégradé.
#include <gtest/gtest.h>

#include "component/functions/gradient_stops.h"
#include "component/gradient_request.h"
#include "draw/model/gradient_desc.h"
#include "tests/component/functions_test_destination.h"
#include "vm/fond_type.h"

namespace {

using qx_test::DrawingInstance;
using qx_test::ObjectHold;
using qx_test::TestDestination;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr uint32_t kNone = kColourNotGiven;

// The six rows fix where AddGradientStops puts up to two extra stops. C alone sits at 50, and a
// pair sits at 33 and 66. With C at 40, an unplaced D goes halfway to the end: (40 + 100) / 2 =
// 70. A position of 150 is held to 100, and D without C moves up into the first extra slot.
TEST(DrawingGradient, ExtraStopsTakeTheirDefaultPlaces) {
    struct Case {
        const char* name;
        uint32_t c;
        int32_t positionC;
        uint32_t d;
        int32_t positionD;
        // Includes the two end colours, so the number of extra stops is count - 2.
        int32_t count;
        int32_t positions[2];
        uint32_t colours[2];
    };
    const Case cases[] = {
        {"C only", kGreen, -1, kNone, -1, 3, {50, 0}, {kGreen, 0}},
        {"C and D", kGreen, -1, kBlue, -1, 4, {33, 66}, {kGreen, kBlue}},
        {"C placed, D after it", kGreen, 40, kBlue, -1, 4, {40, 70}, {kGreen, kBlue}},
        {"C past the end", kGreen, 150, kNone, -1, 3, {100, 0}, {kGreen, 0}},
        {"D without C", kNone, -1, kBlue, 20, 3, {20, 0}, {kBlue, 0}},
        {"-1 is not a colour", 0xFFFFFFFFu, -1, kNone, -1, 2, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ColourValue first{kRed}, second{kYellow};
        CGradientDesc gradient(&first, &second);
        gradient.nColourCount = 4;  // reset by the call
        AddGradientStops(&gradient, c.c, c.positionC, c.d, c.positionD, 255, 255, 30);
        EXPECT_EQ(gradient.nGetColourCount(), c.count);
        EXPECT_EQ(gradient.dGetAngle(), 30);
        // Unused entries of the expected arrays are padding and are not compared; with a count of
        // 2 the loop does not run.
        for (int k = 0; k < c.count - 2; ++k) {
            EXPECT_EQ(gradient.nGetExtraPosition(k), c.positions[k]) << "stop " << k;
            EXPECT_EQ(gradient.GetExtraColour(k).nValue, c.colours[k]) << "stop " << k;
        }
    }
}

TEST(DrawingGradient, RectangleFromColoursOrFromAFond) {
    {
        // Larger than the 10 x 100 rectangle, which leaves paper to its right and below for the
        // bounds checks.
        TestDestination destination(20, 110);
        DrawingInstance instance;
        STGradientRequest request;
        request.pDestination = &destination;
        request.x1 = 0;
        request.y1 = 0;
        request.x2 = 10;
        request.y2 = 100;
        request.nStartColour = kRed;
        request.nEndColour = kBlue;
        // C is given no position, so it takes the middle: row 50 of 100.
        request.nColourC = kGreen;
        instance->PaintGradientRectangle(request);
        EXPECT_EQ(destination.Pixel(5, 0), kRed);
        EXPECT_EQ(destination.Pixel(5, 50), kGreen);
        // Row 99 is one short of the end. Blue climbs from 0 to 255 over 50 rows, about 5 a row,
        // hence the tolerance of 6.
        EXPECT_NEAR(GetBValue(destination.Pixel(5, 99)), 255, 6);
        EXPECT_EQ(destination.Pixel(15, 50), qx_test::kPaper);
        // Row 100 equals y2 and stays paper: the bottom edge is exclusive.
        EXPECT_EQ(destination.Pixel(5, 100), qx_test::kPaper);
        ASSERT_FALSE(destination.invalidations.empty());
        EXPECT_TRUE(destination.invalidations.back().all);
    }
    // A four-colour Dégradé at 90 degrees: red, green at 25, yellow at 75, blue.
    ObjectHold fondObject(CreateFond(nullptr, nullptr, nullptr, nullptr));
    CZEPFond* fond = pFondOf(fondObject.get());
    CZEPDegrade& degrade = fond->rGetDegrade();
    // Colours 1 and 2 are the ends, 3 and 4 the stops between them, so the numbering does not
    // follow the order along the gradient.
    degrade.rColour(1).Set(nullptr, nullptr, kRed, 255);
    degrade.rColour(2).Set(nullptr, nullptr, kBlue, 255);
    degrade.rColour(3).Set(nullptr, nullptr, kGreen, 255);
    degrade.rColour(4).Set(nullptr, nullptr, kYellow, 255);
    degrade.SetPosition3(nullptr, nullptr, 25);
    degrade.SetPosition4(nullptr, nullptr, 75);
    degrade.SetAngle(nullptr, nullptr, 90);
    TestDestination destination(20, 110);
    DrawingInstance instance;
    STGradientRequest request;
    request.pDestination = &destination;
    request.x2 = 10;
    request.y2 = 100;
    request.nStartColour = kYellow;  // the Fond replaces both
    request.nEndColour = kYellow;
    request.pFond = fond;
    instance->PaintGradientRectangle(request);
    EXPECT_EQ(destination.Pixel(5, 0), kRed);
    EXPECT_EQ(destination.Pixel(5, 25), kGreen);
    EXPECT_EQ(destination.Pixel(5, 75), kYellow);
    // Blue now rises over the 25 rows after yellow at 75, about 10 a row, so row 99 can be 10
    // short and the tolerance is wider than above.
    EXPECT_NEAR(GetBValue(destination.Pixel(5, 99)), 255, 12);
}

TEST(DrawingGradient, WithoutDestinationNothingHappens) {
    DrawingInstance instance;
    STGradientRequest request;
    request.x2 = 10;
    request.y2 = 10;
    instance->PaintGradientRectangle(request);
    TestDestination empty(0, 0);
    // With a zero-sized destination the call has somewhere to record an invalidation, so the empty
    // list shows it stopped before that.
    request.pDestination = &empty;
    instance->PaintGradientRectangle(request);
    EXPECT_TRUE(empty.invalidations.empty());
}

}  // namespace
