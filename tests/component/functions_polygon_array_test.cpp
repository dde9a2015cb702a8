// Polygons and polylines whose points come from a VM array or a Polygone (functions 21 and
// 51).
#include <gtest/gtest.h>

#include <vector>

#include "tests/component/functions_test_destination.h"
#include "tests/component/test_vm_array.h"
#include "tests/component/test_vm_polygone.h"

namespace {

using qx_test::DrawingInstance;
using qx_test::Packed;
using qx_test::TestArray;
using qx_test::TestDestination;
using qx_test::TestPolygone;

// Feeds point lists to PaintPolygonFromArray and PaintPolygonFromPolygone and judges the outcome
// by pixels, error numbers and reads outside the array. Accepted shapes must paint the same
// triangle whatever form the points arrive in. Refused input must set an error and leave no pixel
// in the fill colour.
constexpr COLORREF kFill = RGB(0, 128, 255);

// The triangle (0, 0), (100, 0), (100, 100) fills the pixels above its diagonal.
void ExpectTriangle(const TestDestination& destination, const char* form) {
    // The diagonal is the line x = y. (80, 20) has x above y and so lies inside the triangle; (20,
    // 80) is its mirror point outside, so swapped coordinates would fail both checks.
    EXPECT_EQ(destination.Pixel(80, 20), kFill) << form;
    EXPECT_EQ(destination.Pixel(20, 80), qx_test::kPaper) << form;
}

TEST(PolygonFromArray, EveryArrayFormGivesTheSamePoints) {
    struct Case {
        const char* form;
        TestArray array;
    };
    // Seven integers still make three points, the last 7 having no partner. In the three-wide rows
    // only the first two elements count: {100, 0, 9} is the point (100, 0), and reading the 9s as
    // coordinates would bend the triangle.
    Case cases[] = {
        {"integer pairs", TestArray::Integers({0, 0, 100, 0, 100, 100})},
        {"an odd integer is ignored", TestArray::Integers({0, 0, 100, 0, 100, 100, 7})},
        {"rows", TestArray::Rows(3, 2, {0, 0, 100, 0, 100, 100})},
        {"longer rows", TestArray::Rows(3, 3, {0, 0, 9, 100, 0, 9, 100, 100, 9})},
        {"points", TestArray::Points({{0, 0}, {100, 0}, {100, 100}})},
    };
    for (Case& c : cases) {
        TestDestination destination(120, 120);
        DrawingInstance instance;
        const PackedColour fill = Packed(kFill);
        instance->PaintPolygonFromArray(&destination, &c.array, &fill, &fill, false);
        ExpectTriangle(destination, c.form);
        EXPECT_EQ(c.array.outsideReads, 0) << c.form;
        EXPECT_FALSE(instance->pGetError()->bIsError()) << c.form;
    }
}

TEST(PolygonFromArray, ShortRowsReadNothingPastTheirEnd) {
    // One element a row: each point is (x, 0). The polyline runs along the top row.
    TestArray array = TestArray::Rows(2, 1, {10, 90});
    TestDestination destination(100, 20);
    DrawingInstance instance;
    const PackedColour line = Packed(kFill);
    instance->PaintPolygonFromArray(&destination, &array, nullptr, &line, true);
    EXPECT_EQ(array.outsideReads, 0);
    // The two rows give (10, 0) and (90, 0), so x = 50 is the middle of the line, and row 5 is far
    // enough below it to stay paper.
    EXPECT_EQ(destination.Pixel(50, 0), kFill);
    EXPECT_EQ(destination.Pixel(50, 5), qx_test::kPaper);
}

TEST(PolygonFromArray, RefusesWrongShapesAndTooManyPoints) {
    struct Case {
        TestArray array;
        uint32_t error;
    };
    // 200002 integers pair up into 100001 points, one more than the largest count accepted below.
    std::vector<int32_t> many(2 * 100001, 1);
    Case cases[] = {
        {TestArray(3), 610005}, {TestArray(0), 610005}, {TestArray::Integers(many), 610007}};
    for (Case& c : cases) {
        TestDestination destination(10, 10);
        // A new instance for each case keeps the error of one refusal from being taken for that of
        // the next.
        DrawingInstance instance;
        const PackedColour fill = Packed(kFill);
        instance->PaintPolygonFromArray(&destination, &c.array, &fill, &fill, false);
        EXPECT_EQ(instance->pGetError()->nGetErrorNumber(), c.error);
        EXPECT_EQ(destination.nCountAll(kFill), 0);
    }
    // 100000 points are accepted.
    std::vector<int32_t> most(2 * 100000, 5);
    // Every point is (5, 5) and no colours are passed, so this call checks the limit itself and
    // not what is painted.
    TestArray array = TestArray::Integers(most);
    TestDestination destination(10, 10);
    DrawingInstance instance;
    instance->PaintPolygonFromArray(&destination, &array, nullptr, nullptr, true);
    EXPECT_FALSE(instance->pGetError()->bIsError());
}

TEST(PolygonFromPolygone, DrawsItsPointsAndRefusesTooMany) {
    TestPolygone triangle({{0, 0}, {100, 0}, {100, 100}});
    TestDestination destination(120, 120);
    DrawingInstance instance;
    const PackedColour fill = Packed(kFill);
    instance->PaintPolygonFromPolygone(&destination, &triangle, &fill, &fill, false);
    ExpectTriangle(destination, "Polygone");

    TestPolygone huge(std::vector<POINT>(100001, POINT{1, 1}));
    // The first destination already holds fill pixels, so the refused call needs a fresh one to
    // show that it painted nothing.
    TestDestination untouched(10, 10);
    instance->PaintPolygonFromPolygone(&untouched, &huge, &fill, &fill, false);
    EXPECT_EQ(instance->pGetError()->nGetErrorNumber(), 610007u);
    EXPECT_EQ(untouched.nCountAll(kFill), 0);
}

}  // namespace
