// The row-by-row fill against cairo's unantialiased fill of the same figures, pixel for pixel.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/raster/geometry.h"
#include "platform/raster/scanline_fill.h"
#include "platform/raster/shape_raster.h"

namespace {

using qx::raster::Box;
using qx::raster::Figure;
using qx::raster::FillRule;
using qx::raster::PointD;

// Covered pixels of `area`, one byte each, from a cairo A8 mask.
std::vector<uint8_t> CairoPixels(const std::vector<Figure>& figures, FillRule rule,
                                 const Box& area) {
    // The context is declared after the surface, so it is destroyed first, while the surface it
    // draws on still exists.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_A8, area.Width(), area.Height()),
        cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                          cairo_destroy);
    // Without antialiasing a pixel is covered fully or not at all, so the test against 128 below
    // turns each mask byte into a plain 0 or 1.
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    // Moves the area's top left corner to pixel 0,0. With area.left at -1, a point at x = 0 lands
    // in column 1 of the mask.
    cairo_translate(cr.get(), -area.left, -area.top);
    for (const Figure& figure : figures) {
        // The first point is read without a check below, so a figure without points must be left
        // out here.
        if (figure.points.empty()) continue;
        cairo_move_to(cr.get(), figure.points[0].x, figure.points[0].y);
        for (size_t i = 1; i < figure.points.size(); ++i)
            cairo_line_to(cr.get(), figure.points[i].x, figure.points[i].y);
        // cairo_fill closes open subpaths by itself, so an open figure covers the same pixels as a
        // closed one.
        if (figure.closed) cairo_close_path(cr.get());
    }
    cairo_set_fill_rule(
        cr.get(), rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr.get());
    // Drawing that is still pending must reach the memory before the bytes are read directly.
    cairo_surface_flush(surface.get());
    std::vector<uint8_t> pixels(size_t(area.Width()) * area.Height());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Rows of the surface may be padded beyond the width, so the source steps by the stride while
    // `pixels` is packed tightly.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < area.Height(); ++y) {
        for (int x = 0; x < area.Width(); ++x)
            pixels[size_t(y) * area.Width() + x] = data[y * stride + x] >= 128;
    }
    return pixels;
}

// The same from the scanline fill; its runs must be disjoint, in order and inside the area.
std::vector<uint8_t> ScanPixels(const std::vector<Figure>& figures, FillRule rule, const Box& area,
                                bool* handled) {
    std::vector<uint8_t> pixels(size_t(area.Width()) * area.Height());
    // Starts one row above the area, so that the first run in the top row is not taken for a
    // second run in that row and held against lastEnd.
    int lastRow = area.top - 1;
    int lastEnd = area.left;
    *handled = qx::raster::ScanFillRuns(figures, rule, area, [&](const Box& run) {
        // A failed ASSERT returns from the lambda only. The fill goes on with its next run, and
        // ScanPixels still returns what it has gathered.
        ASSERT_EQ(run.Height(), 1);
        ASSERT_GT(run.Width(), 0);
        ASSERT_GE(run.left, area.left);
        ASSERT_LE(run.right, area.right);
        ASSERT_GE(run.top, lastRow);
        if (run.top == lastRow) {
            // Strictly greater, so runs that touch are an error as well: after a run of columns 3
            // to 5, with right = 6, the next one in the row must start at 7 or later.
            ASSERT_GT(run.left, lastEnd);
        }
        ASSERT_LT(run.top, area.bottom);
        lastRow = run.top;
        lastEnd = run.right;
        for (int x = run.left; x < run.right; ++x)
            pixels[size_t(run.top - area.top) * area.Width() + (x - area.left)] = 1;
    });
    return pixels;
}

// The box a mask for the figures is made on: their bounds with room to spare.
Box AreaOf(const std::vector<Figure>& figures) {
    // The start values are inside out, so the first point replaces all four. At least one figure
    // must have a point, or the box would stay inverted.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Figure& f : figures) {
        for (const PointD& p : f.points) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    // Leaves one pixel free on the left and top and two on the right and bottom. Points from 0.6
    // to 700.2 give -1 (floor 0, less 1) and 703 (ceil 701, plus 2).
    return Box{int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, int(std::ceil(x1)) + 2,
               int(std::ceil(y1)) + 2};
}

// Draws the figures both ways on one area and compares them. A figure set that the scanline fill
// declines is not compared at all, so a test that cares about this must look at `handled` itself,
// as the outline test does for its upright square.
void ExpectSamePixels(const std::vector<Figure>& figures, FillRule rule, const std::string& what) {
    const Box area = AreaOf(figures);
    bool handled = false;
    const std::vector<uint8_t> scanned = ScanPixels(figures, rule, area, &handled);
    if (!handled) return;
    const std::vector<uint8_t> expected = CairoPixels(figures, rule, area);
    for (int y = 0; y < area.Height(); ++y) {
        for (int x = 0; x < area.Width(); ++x) {
            const size_t i = size_t(y) * area.Width() + x;
            // Stops at the first pixel that differs. It leaves only this helper, so the calling
            // test goes on with its next figure. The message gives the position in the figures'
            // own coordinates, not in the mask's.
            ASSERT_EQ(scanned[i], expected[i])
                << what << " at " << x + area.left << "," << y + area.top;
        }
    }
}

Figure EllipseFigure(double cx, double cy, double rx, double ry) {
    Figure figure;
    figure.closed = true;
    // One full turn, from angle 0 to 2 pi, appended as points to the figure; from there on the
    // ellipse is an outline like any other.
    qx::raster::Ellipse{cx, cy, rx, ry}.AppendArc(0, 2 * M_PI, &figure.points);
    return figure;
}

TEST(ScanlineFill, EllipsesMatchCairo) {
    // The fixed seed repeats the same figures from run to run, so the radii or index in a failure
    // message can be found again.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    // Radii from under a pixel to hundreds, centres on the grid, on half pixels and between.
    const double radii[] = {0.25, 0.5, 1, 1.5, 2, 3.5, 7, 12.5, 40, 99.5, 250, 480};
    for (double rx : radii) {
        for (double ry : radii) {
            // The list is built once for each pair of radii, so one random offset joins the three
            // fixed ones: 12 x 12 x 4 = 576 ellipses. Offset 0.5 puts the centre at 500.5,
            // 300.375, which places the two axes differently on the grid.
            for (double offset : {0.0, 0.5, 0.25, unit(random)}) {
                const double cx = 500 + offset, cy = 300 + offset * 0.75;
                ExpectSamePixels({EllipseFigure(cx, cy, rx, ry)}, FillRule::Winding,
                                 "ellipse " + std::to_string(rx) + "x" + std::to_string(ry));
            }
        }
    }
    // As GDI's Ellipse makes them: corners on the grid, the centre between.
    for (int i = 0; i < 300; ++i) {
        // Builds an ellipse from an integer corner and size. With l = 10 and w = 5 the centre is
        // 12.5 and the radius 2.5, so it spans exactly 10 to 15; an even width puts the centre on
        // the grid instead.
        const int l = int(unit(random) * 900), t = int(unit(random) * 900);
        const int w = 1 + int(unit(random) * 300), h = 1 + int(unit(random) * 300);
        ExpectSamePixels({EllipseFigure(l + w / 2.0, t + h / 2.0, w / 2.0, h / 2.0)},
                         FillRule::Winding, "GDI ellipse " + std::to_string(i));
    }
}

TEST(ScanlineFill, PolygonsMatchCairoUnderBothRules) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-40, 260);
    std::uniform_int_distribution<int> count(3, 12);
    for (int i = 0; i < 400; ++i) {
        // One, two or three figures in turn, so that outlines cross each other as well as
        // themselves.
        std::vector<Figure> figures(1 + i % 3);
        for (Figure& figure : figures) {
            figure.closed = i % 2 == 0;
            const int n = count(random);
            for (int k = 0; k < n; ++k) {
                double x = coordinate(random), y = coordinate(random);
                // These are rounds 1, 5, 9 and so on, all odd, so the polygons with integer
                // vertices are open ones.
                if (i % 4 == 1) {
                    x = std::round(x);  // integer vertices
                    y = std::round(y);
                }
                figure.points.push_back({x, y});
            }
        }
        // The two rules differ only where outlines overlap, so both run on the same figures.
        for (FillRule rule : {FillRule::EvenOdd, FillRule::Winding})
            ExpectSamePixels(figures, rule, "polygon " + std::to_string(i));
    }
}

TEST(ScanlineFill, OutlinesAsThePathKeepsThem) {
    // Tall vertical and near-vertical sides, repeated points, runs of collinear points (merged
    // into one edge), a closing side in line with the last, and points on 1/512 ties.
    const std::vector<std::vector<Figure>> cases = {
        {{{{10, 0}, {10, 900}, {11.7, 3}}, true}},
        {{{{10.3, 0.6}, {10.3, 700.2}, {300.1, 350.5}}, false}},
        {{{{0, 0}, {0, 0}, {100, 33}, {100, 33}, {200, 66}, {50, 400}}, true}},
        {{{{0, 0}, {30, 10}, {60, 20}, {90, 30}, {90, 300}, {45, 15}}, true}},
        {{{{5, 5}, {105, 205}, {5, 405}, {5, 205}}, true}},
        {{{{5.5 / 256, 1.5 / 256}, {100 + 2.5 / 256, 50.5 / 256}, {40.5 / 256, 300 + 0.5 / 256}},
          true}},
        {{{{0, 0}, {50, 0}, {50, 50}, {0, 50}}, true}},  // upright only: not this rasterizer's
        {{{{0, 0}, {80, 80}, {0, 80}, {80, 0}}, true}, {{{20, 10}, {60, 70}, {10, 60}}, true}},
    };
    // In case 5, 5.5 / 256 lies halfway between 5 / 256 and 6 / 256. Cairo keeps coordinates in
    // steps of 1/256, so the fill has to round such ties the same way to agree.
    for (size_t i = 0; i < cases.size(); ++i) {
        for (FillRule rule : {FillRule::EvenOdd, FillRule::Winding})
            ExpectSamePixels(cases[i], rule, "case " + std::to_string(i));
    }
    // Starts as true, so the false expected below must come from the fill. Index 6 is the upright
    // square and has to follow it if cases are put in before it.
    bool handled = true;
    ScanPixels(cases[6], FillRule::Winding, AreaOf(cases[6]), &handled);
    EXPECT_FALSE(handled);
}

// A limit that holds the shape's points but not the margin round them (a gradient triangle
// under a clip of its own box): the region is the mask made on the part of the shape's box
// inside the limit, pixel for pixel.
TEST(ScanlineFill, ShapesTightInTheLimitMatchTheMaskThere) {
    std::mt19937 random(23);
    std::uniform_real_distribution<double> coordinate(-40, 260);
    std::uniform_int_distribution<int> count(3, 9);
    // Drawn afresh for each side, so each edge of the limit either sits on the rounded bounds of
    // the points or leaves one pixel.
    std::uniform_int_distribution<int> spare(0, 1);
    for (int i = 0; i < 1500; ++i) {
        std::vector<Figure> figures(1 + i % 2);
        for (Figure& figure : figures) {
            figure.closed = i % 5 != 4;
            // Each third shape is built from triangles alone; the others take 3 to 9 points a
            // figure.
            const int n = i % 3 == 0 ? 3 : count(random);
            for (int k = 0; k < n; ++k) {
                double x = coordinate(random), y = coordinate(random);
                // Two shapes in three have integer vertices, whose extreme points then lie exactly
                // on the limit's edge when no pixel is spared.
                if (i % 3 != 2) x = std::round(x), y = std::round(y);
                figure.points.push_back({x, y});
            }
        }
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const Figure& f : figures) {
            for (const PointD& p : f.points) {
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
        }
        const Box limit{int(std::floor(x0)) - spare(random), int(std::floor(y0)) - spare(random),
                        int(std::ceil(x1)) + spare(random), int(std::ceil(y1)) + spare(random)};
        const Box bounds = AreaOf(figures);
        // The part of the full mask that the limit lets through. With a smallest x of 3.2 and
        // nothing spared, bounds.left is 2 and limit.left is 3, so kept.left is 3.
        const Box kept{std::max(bounds.left, limit.left), std::max(bounds.top, limit.top),
                       std::min(bounds.right, limit.right), std::min(bounds.bottom, limit.bottom)};
        for (FillRule rule : {FillRule::EvenOdd, FillRule::Winding}) {
            // Unlike ScanFillRuns, this returns a region whose boxes can be many rows high, so
            // they are painted into a mask before the comparison.
            const qx::raster::Region region = qx::raster::RasterizeFill(figures, rule, limit);
            std::vector<uint8_t> filled(size_t(kept.Width()) * kept.Height());
            for (const pixman_box32_t& box : region.Boxes()) {
                // Checked before painting, because a box outside `kept` would write beyond the
                // vector. x2 and y2 are exclusive, so they may equal the right and bottom edges.
                ASSERT_TRUE(box.x1 >= kept.left && box.x2 <= kept.right && box.y1 >= kept.top &&
                            box.y2 <= kept.bottom)
                    << "shape " << i;
                for (int y = box.y1; y < box.y2; ++y) {
                    for (int x = box.x1; x < box.x2; ++x)
                        filled[size_t(y - kept.top) * kept.Width() + (x - kept.left)] = 1;
                }
            }
            // Both masks hold only 0 and 1 and have the size of `kept`, so the vectors can be
            // compared as a whole.
            ASSERT_EQ(filled, CairoPixels(figures, rule, kept)) << "shape " << i;
        }
    }
}

}  // namespace
