/*
 * Turns figures into pixels on a DC. ResolvePen reduces the selected pen to a PenDraw, which
 * StrokeFigures and FillFigures then act on: a wide pen is rasterized as a stroke into a region,
 * while a one-pixel pen is walked pixel by pixel against an on/off pattern. Both bound their work
 * by DrawLimit and return early when it is empty. FillFigures works out the outline before it
 * paints anything, because the fill has to leave those pixels out.
 */
#include "platform/win32/gdi_draw.h"

#include <cmath>

#include "platform/raster/rop.h"

namespace qx::gdi {

namespace {

// Lengths are in device pixels and alternate on and off, starting with on. An empty result means a
// solid line, which is also what unlisted styles get.
std::vector<int> CosmeticPattern(DWORD style, const std::vector<DWORD>& user) {
    switch (style) {
        case PS_DASH:
            return {18, 6};
        case PS_DOT:
            return {3, 3};
        case PS_DASHDOT:
            return {9, 6, 3, 6};
        case PS_DASHDOTDOT:
            return {9, 3, 3, 3, 3, 3};
        case PS_ALTERNATE:
            return {1, 1};
        case PS_USERSTYLE: {
            std::vector<int> pattern;
            // Entries are held to 1048576, since a DWORD above INT_MAX would turn negative as an
            // int and upset the position count in PatternOn.
            for (DWORD entry : user)
                pattern.push_back(static_cast<int>(std::min<DWORD>(entry, 1u << 20)));
            if (pattern.size() % 2 == 1) pattern.push_back(0);
            return pattern;
        }
        default:
            return {};
    }
}

// The named styles are multiples of the pen's width, so a PS_DASH pen 4 pixels wide gets 12 on and
// 4 off. User lengths come back unscaled; ResolvePen scales them.
std::vector<double> GeometricDashes(DWORD style, const std::vector<DWORD>& user, double width) {
    std::vector<double> unit;
    switch (style) {
        case PS_DASH:
            unit = {3, 1};
            break;
        case PS_DOT:
            unit = {1, 1};
            break;
        case PS_DASHDOT:
            unit = {3, 1, 1, 1};
            break;
        case PS_DASHDOTDOT:
            unit = {3, 1, 1, 1, 1, 1};
            break;
        case PS_USERSTYLE: {
            std::vector<double> dashes;
            for (DWORD entry : user)
                dashes.push_back(static_cast<double>(entry));
            double total = 0;
            for (double d : dashes)
                total += d;
            // All-zero user lengths give no dashes, hence a solid stroke, rather than a pattern
            // whose period is zero.
            return total > 0 ? dashes : std::vector<double>{};
        }
        default:
            return {};
    }
    for (double& d : unit)
        d *= width;
    return unit;
}

// Even entries are drawn and odd ones are gaps; `total` must be the sum of the entries. With {9,
// 6, 3, 6} the total is 24, so step 40 falls at position 16, passes the 9 and the 6, and lands at
// 1 within the 3, which is on. An empty or zero-length pattern is solid.
bool PatternOn(const std::vector<int>& pattern, int64_t total, int64_t step) {
    if (pattern.empty() || total <= 0) return true;
    int64_t position = step % total;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (position < pattern[i]) return i % 2 == 0;
        position -= pattern[i];
    }
    return true;
}

// Walks the one-pixel outline of `figures`, calling plot(x, y, on) for each pixel.
template <typename Plot>
void WalkFigures(const std::vector<raster::Figure>& figures, const std::vector<int>& pattern,
                 const raster::Box& limit, Plot plot) {
    int64_t total = 0;
    for (int p : pattern)
        total += p;
    for (const raster::Figure& figure : figures) {
        if (figure.points.empty()) continue;
        // The pattern position carries over from segment to segment within a figure and starts
        // afresh with the next figure.
        int64_t steps = 0;
        auto segment = [&](raster::PointD a, raster::PointD b) {
            const int64_t x0 = std::llround(a.x), y0 = std::llround(a.y);
            const int64_t x1 = std::llround(b.x), y1 = std::llround(b.y);
            raster::WalkLine(x0, y0, x1, y1, limit, [&](int x, int y, int64_t i) {
                plot(x, y, PatternOn(pattern, total, steps + i));
            });
            // A segment counts as many steps as its longer side, so (0,0) to (10,4) adds 10. The
            // full length is added even when part of it lies outside `limit`, so that later
            // segments keep their place in the pattern.
            steps += std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        };
        for (size_t i = 1; i < figure.points.size(); ++i)
            segment(figure.points[i - 1], figure.points[i]);
        if (figure.closed && figure.points.size() > 1)
            segment(figure.points.back(), figure.points.front());
        // A closed figure smaller than a pixel (a 1x1 rectangle or ellipse) is one pixel.
        if (figure.closed && steps == 0) {
            // This pixel does not pass through WalkLine, so it needs its own test against `limit`,
            // whose right and bottom edges are exclusive.
            const int64_t x = std::llround(figure.points[0].x);
            const int64_t y = std::llround(figure.points[0].y);
            if (x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom) {
                plot(static_cast<int>(x), static_cast<int>(y), true);
            }
        }
    }
}

// Moves each vertex from the pixel's corner to its centre, so that a wide stroke lies evenly about
// the pixel: a horizontal line at y = 7 moves to 7.5, and a width of 3 then covers rows 6 to 8. It
// works on a copy because fills need the figures unshifted.
std::vector<raster::Figure> ToPixelCentres(const std::vector<raster::Figure>& figures) {
    std::vector<raster::Figure> centred = figures;
    for (raster::Figure& figure : centred) {
        for (raster::PointD& p : figure.points) {
            p.x += 0.5;
            p.y += 0.5;
        }
    }
    return centred;
}

// Makes a 1 x 1 box of each pixel. The region built from them holds a pixel once even if the
// outline crossed it twice, which matters for raster operations such as XOR.
std::vector<raster::Box> PixelBoxes(std::vector<std::pair<int, int>>& pixels) {
    std::vector<raster::Box> boxes;
    boxes.reserve(pixels.size());
    for (const auto& [x, y] : pixels)
        boxes.push_back(raster::Box{x, y, x + 1, y + 1});
    return boxes;
}

// The fill of an upright rectangle with whole-pixel corners, without rasterizing; empty
// for any other figure.
raster::Region UprightBox(const std::vector<raster::Figure>& figures, const raster::Box& limit) {
    if (figures.size() != 1 || figures[0].points.size() != 4) return raster::Region();
    const std::vector<raster::PointD>& p = figures[0].points;
    // The corners may run round the rectangle either way, so the first edge can be horizontal or
    // vertical.
    const bool horizontalFirst =
        p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    const bool verticalFirst =
        p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    if (!horizontalFirst && !verticalFirst) return raster::Region();
    // Fractional corners are left to the rasterizer, and the bound of 1e9 keeps the casts to
    // int32_t below in range. NaN fails the comparison with its own floor and is turned away too.
    for (const raster::PointD& q : p) {
        if (q.x != std::floor(q.x) || q.y != std::floor(q.y) || std::abs(q.x) > 1e9 ||
            std::abs(q.y) > 1e9) {
            return raster::Region();
        }
    }
    // Points 0 and 2 are opposite corners in both orders, and min and max put a mirrored rectangle
    // upright. Corners (12,8) and (2,3) give columns 2 to 11 and rows 3 to 7.
    raster::Box box{static_cast<int32_t>(std::min(p[0].x, p[2].x)),
                    static_cast<int32_t>(std::min(p[0].y, p[2].y)),
                    static_cast<int32_t>(std::max(p[0].x, p[2].x)),
                    static_cast<int32_t>(std::max(p[0].y, p[2].y))};
    box = raster::Box{std::max(box.left, limit.left), std::max(box.top, limit.top),
                      std::min(box.right, limit.right), std::min(box.bottom, limit.bottom)};
    return raster::Region(box);
}

}  // namespace

raster::FillRule DcFillRule(const DcObject& dc) {
    return dc.state.polyFillMode == WINDING ? raster::FillRule::Winding : raster::FillRule::EvenOdd;
}

// Only the extents of the clip are taken, so a clip that is not a rectangle still has to be tested
// pixel by pixel or met as a region.
raster::Box DrawLimit(const DcObject& dc) {
    raster::Box limit = dc.DeviceBox();
    if (dc.state.clip) {
        const raster::Box clip = dc.state.clip->Extents();
        limit = raster::Box{std::max(limit.left, clip.left), std::max(limit.top, clip.top),
                            std::min(limit.right, clip.right), std::min(limit.bottom, clip.bottom)};
    }
    return limit;
}

PenDraw ResolvePen(const DcObject& dc) {
    PenDraw draw;
    const PenObject* pen = dc.state.pen;
    // The defaults of PenDraw already describe a pen that draws nothing.
    if (pen == nullptr || pen->Style() == PS_NULL) return draw;
    draw.null = false;
    draw.ink = ColourValue(dc, PenColour(dc, pen));
    draw.gap = ColourValue(dc, dc.state.bkColour);
    draw.insideFrame = pen->Style() == PS_INSIDEFRAME;
    const Matrix m = LogicalToDevice(dc);
    // The determinant is the factor by which areas grow, so its root serves as one scale for both
    // axes: 2 across and 8 down give 4.
    const double scale = std::sqrt(std::abs(m.Determinant()));
    // An extended pen states its own type; a plain one is wide when its logical width exceeds 1.
    // The test comes before scaling, so a plain pen of width 0 or 1 stays one pixel wide under any
    // transform.
    const bool geometric = pen->extended ? pen->Geometric() : pen->width > 1;
    if (!geometric) {
        draw.pattern = CosmeticPattern(pen->Style(), pen->userStyle);
        draw.gapsDrawn = !draw.pattern.empty() && dc.state.bkMode == OPAQUE;
        return draw;
    }
    draw.wide = true;
    // A pen scaled below one pixel is kept at one so that it stays visible: width 3 at scale 0.1
    // gives 1, not 0.3.
    draw.width = std::max(1.0, pen->width * scale);
    if (pen->extended) {
        const DWORD cap = pen->style & PS_ENDCAP_MASK;
        const DWORD join = pen->style & PS_JOIN_MASK;
        draw.stroke.cap = cap == PS_ENDCAP_SQUARE ? raster::StrokeStyle::Cap::Square
                          : cap == PS_ENDCAP_FLAT ? raster::StrokeStyle::Cap::Flat
                                                  : raster::StrokeStyle::Cap::Round;
        draw.stroke.join = join == PS_JOIN_BEVEL   ? raster::StrokeStyle::Join::Bevel
                           : join == PS_JOIN_MITER ? raster::StrokeStyle::Join::Miter
                                                   : raster::StrokeStyle::Join::Round;
        draw.stroke.dashes = GeometricDashes(pen->Style(), pen->userStyle, draw.width);
        // User lengths are logical units and need the scale here. The named styles already have it
        // through draw.width, and a second scaling would stretch them.
        if (pen->Style() == PS_USERSTYLE) {
            for (double& d : draw.stroke.dashes)
                d *= scale;
        }
    }
    // Wide pens made by CreatePen are round-capped, round-joined and solid.
    draw.stroke.width = draw.width;
    draw.stroke.miterLimit = dc.state.miterLimit;
    return draw;
}

// When BrushPaint reports no paint, the area is left as it was.
void FillWithBrush(DcObject& dc, const raster::Region& area, const BrushObject* brush) {
    raster::Paint paint = raster::Paint::Solid(0);
    if (!BrushPaint(dc, brush, &paint)) return;
    PaintArea(dc, area, paint, dc.state.rop2);
}

void StrokeFigures(DcObject& dc, const std::vector<raster::Figure>& figures) {
    const PenDraw pen = ResolvePen(dc);
    if (pen.null) return;
    const raster::Box limit = DrawLimit(dc);
    if (limit.Empty()) return;
    if (pen.wide) {
        // The whole stroke becomes one region before painting, so places where it overlaps itself
        // get the raster operation once.
        const raster::Region ink =
            raster::RasterizeStroke(ToPixelCentres(figures), pen.stroke, limit);
        PaintArea(dc, ink, raster::Paint::Solid(pen.ink), dc.state.rop2);
        return;
    }
    const raster::PixelSurface surface = dc.Surface();
    if (!surface.Valid()) return;
    const raster::Paint ink = raster::Paint::Solid(pen.ink);
    const raster::Paint gap = raster::Paint::Solid(pen.gap);
    const int rop2 = dc.state.rop2;
    const bool clipped = dc.state.clip.has_value();
    WalkFigures(figures, pen.pattern, limit, [&](int x, int y, bool on) {
        if (!on && !pen.gapsDrawn) return;
        // `limit` is just the bounding box of the clip, so its exact shape is tested here.
        if (clipped && !dc.state.clip->Contains(x, y)) return;
        // The figures, limit and clip are in the DC's device coordinates; adding the origin gives
        // the position on the surface.
        raster::PlotPixel(surface, x + dc.origin.x, y + dc.origin.y, on ? ink : gap, rop2);
    });
}

// Fill, gaps and ink are made into regions that do not overlap, so a pixel gets rop2 once. Under
// R2_XORPEN, a fill beneath the outline would otherwise mix with the pen's colour.
void FillFigures(DcObject& dc, const std::vector<raster::Figure>& figures, raster::FillRule rule,
                 bool fill, bool outline) {
    const raster::Box limit = DrawLimit(dc);
    if (limit.Empty()) return;
    const PenDraw pen = outline ? ResolvePen(dc) : PenDraw{};
    raster::Region inkArea;
    raster::Region gapArea;
    if (!pen.null) {
        if (pen.wide) {
            inkArea = raster::RasterizeStroke(ToPixelCentres(figures), pen.stroke, limit);
        } else {
            std::vector<std::pair<int, int>> on, off;
            WalkFigures(figures, pen.pattern, limit,
                        [&](int x, int y, bool drawn) { (drawn ? on : off).emplace_back(x, y); });
            auto onBoxes = PixelBoxes(on);
            inkArea = raster::Region(onBoxes);
            if (pen.gapsDrawn) {
                auto offBoxes = PixelBoxes(off);
                gapArea = raster::Region(offBoxes);
                // A pixel that is a gap in one place and ink in another, as where the outline
                // crosses itself, counts as ink.
                gapArea.Subtract(inkArea);
            }
        }
    }
    if (fill && dc.state.brush != nullptr && dc.state.brush->style != BS_NULL) {
        raster::Region area = UprightBox(figures, limit);
        // Without a pen to cut out or a clip to meet, the shape's runs go straight onto the
        // bitmap, each pixel once, as the region of them would.
        raster::Paint paint = raster::Paint::Solid(0);
        // Returning from this branch skips no outline, since it is entered only without a pen.
        if (area.Empty() && pen.null && !dc.state.clip) {
            if (!BrushPaint(dc, dc.state.brush, &paint)) return;
            const int rop2 = dc.state.rop2;
            raster::RasterizeFillRuns(figures, rule, limit, [&](const raster::Box& run) {
                PaintBox(dc, run, paint, rop2);
            });
            return;
        }
        // An empty region from UprightBox means either another shape or a rectangle with nothing
        // inside `limit`; the rasterizer settles both.
        if (area.Empty()) area = raster::RasterizeFill(figures, rule, limit);
        if (!pen.null) {
            area.Subtract(inkArea);
            area.Subtract(gapArea);
        }
        FillWithBrush(dc, area, dc.state.brush);
    }
    if (!pen.null) {
        if (pen.gapsDrawn) PaintArea(dc, gapArea, raster::Paint::Solid(pen.gap), dc.state.rop2);
        PaintArea(dc, inkArea, raster::Paint::Solid(pen.ink), dc.state.rop2);
    }
}

}  // namespace qx::gdi
