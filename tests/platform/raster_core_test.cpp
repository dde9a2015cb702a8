// The renderer's own pieces: regions, pixel surfaces, the one-pixel line walk and coverage
// rasterization.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/raster/geometry.h"
#include "platform/raster/pixel_surface.h"
#include "platform/raster/region.h"
#include "platform/raster/rop.h"
#include "platform/raster/shape_raster.h"

namespace {

using qx::raster::Box;
using qx::raster::Figure;
using qx::raster::PointD;
using qx::raster::Region;

// Checks the renderer's building blocks directly, without a device context, against results small
// enough to work out by hand. Fills and strokes turn figures into a Region limited to a box, and
// regions are compared as sets of pixels. Boxes leave out their right and bottom edges, so the
// areas summed here are pixel counts as long as a region's boxes do not overlap. Surfaces are
// tried over plain byte buffers owned by the test, and the line walk reports its pixels through a
// callback.
int Count(const Region& region) {
    int pixels = 0;
    for (const auto& b : region.Boxes())
        pixels += (b.x2 - b.x1) * (b.y2 - b.y1);
    return pixels;
}

TEST(RasterRegion, SetOperationsAndKinds) {
    Region a(Box{0, 0, 4, 4});
    const Region b(Box{2, 2, 6, 6});
    Region x(a);
    x.Xor(b);
    // Each square has 16 pixels and they share 2 x 2, so 16 + 16 - 2 x 4 = 24 are left. Pixel (3,
    // 3) lies in the shared part and drops out.
    EXPECT_EQ(Count(x), 24);
    EXPECT_EQ(x.GetKind(), Region::Kind::Complex);
    EXPECT_FALSE(x.Contains(3, 3));
    Region i(a);
    i.Intersect(b);
    EXPECT_EQ(i.GetKind(), Region::Kind::Simple);
    // The intersection lies wholly inside b, so taking b away leaves nothing and the kind becomes
    // Null.
    i.Subtract(b);
    EXPECT_TRUE(i.Empty());
    EXPECT_EQ(i.GetKind(), Region::Kind::Null);
    a.Offset(10, 0);
    EXPECT_EQ(a.Extents().left, 10);
    EXPECT_TRUE(Region(Box{3, 3, 3, 9}).Empty());
    const std::vector<Box> parts = {{0, 0, 2, 1}, {2, 0, 4, 1}};
    // Two touching boxes equal the single box that covers the same pixels, so equality does not
    // depend on how a region was put together.
    EXPECT_TRUE(Region(parts) == Region(Box{0, 0, 4, 1}));
}

TEST(RasterSurface, RowsAndValuesOfEveryDepth) {
    std::vector<RGBQUAD> palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    struct Case {
        int bpp;
        uint32_t value;
    };
    const Case cases[] = {{1, 1},       {4, 0xA},       {8, 0xC3},
                          {16, 0x7FFF}, {24, 0x123456}, {32, 0x89ABCDEF}};
    for (const Case& k : cases) {
        std::vector<uint8_t> bits(static_cast<size_t>(qx::raster::RowStride(5, k.bpp)) * 3, 0);
        const qx::raster::PixelSurface bottomUp(bits.data(), 5, 3, k.bpp, false, &palette);
        // At 1 and 4 bits, pixel 3 shares a byte with a neighbour, so the checks of pixels 2 and 4
        // show whether writing it disturbs bits beside it.
        bottomUp.Set(3, 0, k.value);
        EXPECT_EQ(bottomUp.Get(3, 0), k.value) << k.bpp;
        EXPECT_EQ(bottomUp.Get(2, 0), 0u) << k.bpp;
        EXPECT_EQ(bottomUp.Get(4, 0), 0u) << k.bpp;
        // The top row lives at the end of a bottom-up buffer.
        EXPECT_EQ(bottomUp.Row(0), bits.data() + 2 * bottomUp.Stride()) << k.bpp;
    }
    // Rows are padded to whole groups of four bytes: 3 pixels of 24 bits take 9 bytes and become
    // 12, and 9 pixels of 1 bit take 2 bytes and become 4.
    EXPECT_EQ(qx::raster::RowStride(3, 24), 12);
    EXPECT_EQ(qx::raster::RowStride(9, 1), 4);

    std::vector<uint8_t> bits(8, 0);
    const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    const qx::raster::PixelSurface rgb565(bits.data(), 2, 1, 16, true, nullptr, masks);
    EXPECT_EQ(rgb565.FromColour(RGB(255, 0, 0)), 0xF800u);
    // Green has six bits here, and its largest value 63 must widen to the full 255 instead of
    // stopping at 252.
    EXPECT_EQ(rgb565.ToColour(0x07E0), RGB(0, 255, 0));
    const qx::raster::PixelSurface rgb555(bits.data(), 2, 1, 16, true, nullptr);
    EXPECT_EQ(rgb555.FromColour(RGB(0, 0, 255)), 0x001Fu);
}

TEST(RasterRop, TernaryCodesReadTheirOperands) {
    EXPECT_EQ(qx::raster::ApplyRop3(0xE2, 0xF0, 0xCC, 0xAA),
              0xE2u);  // the code is its own truth table
    // A code uses an operand if changing that operand's bit can change the result. 0xCC is the
    // source itself, 0xF0 the pattern, 0x5A pattern xor destination, 0x55 the inverted destination
    // and 0x33 the inverted source.
    EXPECT_TRUE(qx::raster::Rop3UsesSource(0xCC));
    EXPECT_FALSE(qx::raster::Rop3UsesSource(0xF0));
    EXPECT_TRUE(qx::raster::Rop3UsesPattern(0x5A));
    EXPECT_FALSE(qx::raster::Rop3UsesPattern(0x55));
    EXPECT_TRUE(qx::raster::Rop3UsesDestination(0x55));
    EXPECT_FALSE(qx::raster::Rop3UsesDestination(0x33));
}

TEST(RasterGeometry, LineWalkIsClippedWithoutWalkingOffscreen) {
    std::vector<std::pair<int, int>> pixels;
    // A line of two billion pixels, of which only the limit's columns are walked.
    qx::raster::WalkLine(-2000000000, 5, 2000000000, 5, Box{0, 0, 10, 10},
                         [&](int x, int y, int64_t) { pixels.emplace_back(x, y); });
    // The ends lie 4,000,000,000 columns apart, more than a 32-bit int can hold, yet the walk must
    // report exactly columns 0 to 9.
    ASSERT_EQ(pixels.size(), 10u);
    EXPECT_EQ(pixels.front(), (std::pair<int, int>{0, 5}));
    pixels.clear();
    qx::raster::WalkLine(9, 9, 0, 0, Box{0, 0, 10, 10}, [&](int x, int y, int64_t step) {
        // step counts from the start of the line, so it ties each pixel to its place along the
        // line whichever way the line runs.
        EXPECT_EQ(x, 9 - step);
        pixels.emplace_back(x, y);
    });
    // Nine pixels from (9, 9) to (1, 1): the end point (0, 0) is left out although it lies inside
    // the limit.
    EXPECT_EQ(pixels.size(), 9u);
}

TEST(RasterGeometry, FlatteningStepsStayInRangeForHugeAndNanSizes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double reach;  // how far the control points lie, or the radius
        size_t bezierPoints, arcPoints;
    } cases[] = {
        {4, 6, 5},  // short: a few steps
        {1e22, 1000, 4001},
        {std::numeric_limits<double>::infinity(), 1000, 4001},
        {nan, 1, 5},
    };
    // Huge and infinite sizes end at the same fixed number of points, and NaN at a small one. The
    // step count must be limited before it becomes an integer, because converting an infinite, NaN
    // or too large double is undefined.
    for (const auto& c : cases) {
        std::vector<PointD> points;
        qx::raster::FlattenBezier({0, 0}, {c.reach, 0}, {c.reach, c.reach}, {0, c.reach}, &points);
        EXPECT_EQ(points.size(), c.bezierPoints) << c.reach;
        points.clear();
        qx::raster::Ellipse{0, 0, c.reach, 1}.AppendArc(0, 1, &points);
        EXPECT_EQ(points.size(), c.arcPoints) << c.reach;
    }
}

TEST(RasterShapes, FillsCoverPixelCentresAndStrokesTheirWidth) {
    // Pixel centres lie at halves, so corners on whole coordinates take in columns 1 to 3 and rows
    // 1 and 2, with no edge running through a centre.
    const Figure square{{{1, 1}, {4, 1}, {4, 3}, {1, 3}}, true};
    const Region fill =
        qx::raster::RasterizeFill({square}, qx::raster::FillRule::EvenOdd, Box{0, 0, 10, 10});
    EXPECT_TRUE(fill == Region(Box{1, 1, 4, 3}));
    // Limited to the box it is given.
    const Region cut =
        qx::raster::RasterizeFill({square}, qx::raster::FillRule::EvenOdd, Box{0, 0, 2, 2});
    EXPECT_TRUE(cut == Region(Box{1, 1, 2, 2}));

    qx::raster::StrokeStyle style;
    style.width = 3;
    style.cap = qx::raster::StrokeStyle::Cap::Flat;
    // Width 3 around y = 5.5 reaches from 4 to 7, which is rows 4 to 6. With flat ends the line
    // runs from 0.5 to 8.5; the centre on the starting edge counts and the one on the far edge
    // does not, giving columns 0 to 7.
    const Figure line{{{0.5, 5.5}, {8.5, 5.5}}, false};
    const Region stroke = qx::raster::RasterizeStroke({line}, style, Box{0, 0, 10, 10});
    EXPECT_TRUE(stroke == Region(Box{0, 4, 8, 7}));
    EXPECT_TRUE(
        qx::raster::RasterizeFill({}, qx::raster::FillRule::Winding, Box{0, 0, 4, 4}).Empty());
}

// Each shape starts from a clean mask and a clean drawing state, whatever came before it:
// a dashed stroke, a refused one, another fill rule, a larger or a much larger shape.
TEST(RasterShapes, ShapesOneAfterAnotherKeepNothingOfTheLast) {
    qx::raster::StrokeStyle solid;
    solid.width = 3;
    solid.cap = qx::raster::StrokeStyle::Cap::Flat;
    qx::raster::StrokeStyle dashed = solid;
    // Two on, two off from x = 0.5: drawn to 2.5, skipped to 4.5, drawn to 6.5, skipped to the
    // end. That leaves columns 0 and 1, then 4 and 5.
    dashed.dashes = {2, 2};
    const Figure line{{{0.5, 5.5}, {8.5, 5.5}}, false};
    const Region dashes = qx::raster::RasterizeStroke({line}, dashed, Box{0, 0, 10, 10});
    const std::vector<Box> on{Box{0, 4, 2, 7}, Box{4, 4, 6, 7}};
    EXPECT_TRUE(dashes == Region(std::span<const Box>(on)));
    EXPECT_TRUE(qx::raster::RasterizeStroke({line}, solid, Box{0, 0, 10, 10}) ==
                Region(Box{0, 4, 8, 7}));
    // A dash pattern cairo refuses spoils no later shape.
    qx::raster::StrokeStyle refused = solid;
    // A negative dash length puts a cairo context into an error state that stays with it, so a
    // context kept for the next stroke would draw nothing. The result of this stroke is ignored;
    // only the one after it counts.
    refused.dashes = {-1, 2};
    qx::raster::RasterizeStroke({line}, refused, Box{0, 0, 10, 10});
    EXPECT_TRUE(qx::raster::RasterizeStroke({line}, solid, Box{0, 0, 10, 10}) ==
                Region(Box{0, 4, 8, 7}));

    // Two triangles crossing: alternate leaves their overlap out, winding fills it.
    const Figure a{{{0, 0}, {8, 0}, {0, 8}}, true};
    const Figure b{{{2, 2}, {9, 2}, {2, 9}}, true};
    const Box all{0, 0, 10, 10};
    // Pixel (3, 3) lies inside both triangles, which run in the same direction. Its winding number
    // is therefore 2: even, so alternate leaves it out, but not zero, so winding fills it.
    const Region evenOdd = qx::raster::RasterizeFill({a, b}, qx::raster::FillRule::EvenOdd, all);
    const Region winding = qx::raster::RasterizeFill({a, b}, qx::raster::FillRule::Winding, all);
    EXPECT_FALSE(evenOdd.Contains(3, 3));
    EXPECT_TRUE(winding.Contains(3, 3));
    // Repeats the first rule after the second, which would fail if the winding rule stayed set.
    EXPECT_TRUE(qx::raster::RasterizeFill({a, b}, qx::raster::FillRule::EvenOdd, all) == evenOdd);

    const Figure wide{{{0, 0}, {1500, 0}, {0, 900}}, true};
    const Figure huge{{{0, 0}, {3000, 0}, {0, 3000}}, true};
    // After each big shape the small pair is filled again and must match its earlier result, so
    // neither pixels left in the mask nor its changed size may show.
    for (const Figure& big : {wide, huge}) {
        EXPECT_FALSE(
            qx::raster::RasterizeFill({big}, qx::raster::FillRule::Winding, Box{0, 0, 3000, 3000})
                .Empty());
        EXPECT_TRUE(qx::raster::RasterizeFill({a, b}, qx::raster::FillRule::Winding, all) ==
                    winding);
    }
}

}  // namespace
