#include "platform/raster/shape_raster.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace qx::raster {

namespace {

// Cairo's fixed-point coordinates end near 2^23; GDI coordinates beyond that are clamped.
constexpr double kCoordinateLimit = 4.0e6;

double Clamp(double v) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

Box Bounds(const std::vector<Figure>& figures, double margin) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (const Figure& figure : figures) {
        for (const PointD& p : figure.points) {
            const double x = Clamp(p.x), y = Clamp(p.y);
            if (!any) {
                minX = maxX = x;
                minY = maxY = y;
                any = true;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (!any) return Box{};
    // A pen's margin can be as wide as the 32-bit range: the edges are clamped before the
    // conversion, which is undefined for values beyond int32_t.
    const auto edge = [](double v) { return static_cast<int32_t>(Clamp(v)); };
    return Box{edge(std::floor(minX - margin)) - 1, edge(std::floor(minY - margin)) - 1,
               edge(std::ceil(maxX + margin)) + 2, edge(std::ceil(maxY + margin)) + 2};
}

Box IntersectBoxes(const Box& a, const Box& b) {
    return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

// The first x from `x` on (below `end`) whose coverage is not inside (>= 128) or not outside,
// as `inside` says: eight bytes at a time through the long runs.
int RunEnd(const unsigned char* row, int x, int end, bool inside) {
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    const uint64_t wanted = inside ? kHighBits : 0;
    for (; x + 8 <= end; x += 8) {
        uint64_t word;
        std::memcpy(&word, row + x, 8);
        if ((word & kHighBits) != wanted) break;
    }
    while (x < end && (row[x] >= 128) == inside)
        ++x;
    return x;
}

// Coverage masks are made in bands of at most this many bytes, whatever the shape's size.
constexpr int64_t kBandBytes = int64_t{8} << 20;

int BandHeight(const Box& area) {
    return static_cast<int>(std::clamp<int64_t>(kBandBytes / area.Width(), 1, area.Height()));
}

// Hands every run of covered pixels (one row each, left to right, rows top down) to `sink`;
// false when a mask cannot be made.
template <typename Draw, typename Sink>
bool ForEachRun(const std::vector<Figure>& figures, const Box& limit, double margin, Draw draw,
                Sink sink) {
    const Box area = IntersectBoxes(Bounds(figures, margin), limit);
    if (area.Empty()) return true;
    const int bandHeight = BandHeight(area);
    for (int bandTop = area.top; bandTop < area.bottom; bandTop += bandHeight) {
        const Box band{area.left, bandTop, area.right, std::min(area.bottom, bandTop + bandHeight)};
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
            cairo_image_surface_create(CAIRO_FORMAT_A8, band.Width(), band.Height()));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        cairo_translate(cr.get(), -band.left, -band.top);
        for (const Figure& figure : figures) {
            if (figure.points.empty()) continue;
            cairo_move_to(cr.get(), Clamp(figure.points[0].x), Clamp(figure.points[0].y));
            for (size_t i = 1; i < figure.points.size(); ++i) {
                cairo_line_to(cr.get(), Clamp(figure.points[i].x), Clamp(figure.points[i].y));
            }
            if (figure.closed) cairo_close_path(cr.get());
        }
        draw(cr.get());
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        for (int y = 0; y < band.Height(); ++y) {
            const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
            int x = 0;
            while (x < band.Width()) {
                x = RunEnd(row, x, band.Width(), false);
                const int start = x;
                x = RunEnd(row, x, band.Width(), true);
                if (x > start)
                    sink(Box{band.left + start, band.top + y, band.left + x, band.top + y + 1});
            }
        }
    }
    return true;
}

template <typename Draw>
Region Rasterize(const std::vector<Figure>& figures, const Box& limit, double margin, Draw draw) {
    std::vector<Box> runs;
    if (!ForEachRun(figures, limit, margin, draw, [&runs](const Box& run) { runs.push_back(run); }))
        return Region();
    return Region(runs);
}

void FillDraw(cairo_t* cr, FillRule rule) {
    cairo_set_fill_rule(
        cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

// A shape inside the limit that one mask would hold is scanned row by row, with no mask (the
// same pixels); the rest goes through the masks.
bool FillRuns(const std::vector<Figure>& figures, FillRule rule, const Box& limit,
              const std::function<void(const Box&)>& sink) {
    const Box bounds = Bounds(figures, 0);
    const Box area = IntersectBoxes(bounds, limit);
    if (area.Empty()) return true;
    const bool inside = area.left == bounds.left && area.top == bounds.top &&
                        area.right == bounds.right && area.bottom == bounds.bottom;
    if (inside && BandHeight(area) == area.Height() && ScanFillRuns(figures, rule, area, sink))
        return true;
    return ForEachRun(
        figures, limit, 0, [rule](cairo_t* cr) { FillDraw(cr, rule); }, sink);
}

}  // namespace

Region RasterizeFill(const std::vector<Figure>& figures, FillRule rule, const Box& limit) {
    std::vector<Box> runs;
    if (!FillRuns(figures, rule, limit, [&runs](const Box& run) { runs.push_back(run); }))
        return Region();
    return Region(runs);
}

bool RasterizeFillRuns(const std::vector<Figure>& figures, FillRule rule, const Box& limit,
                       const std::function<void(const Box&)>& sink) {
    return FillRuns(figures, rule, limit, sink);
}

Region RasterizeStroke(const std::vector<Figure>& figures, const StrokeStyle& style,
                       const Box& limit) {
    const double width = std::max(style.width, 1.0);
    const double margin = width * std::max(style.miterLimit, 2.0) + 2;
    return Rasterize(figures, limit, margin, [&style, width](cairo_t* cr) {
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, style.cap == StrokeStyle::Cap::Round    ? CAIRO_LINE_CAP_ROUND
                               : style.cap == StrokeStyle::Cap::Square ? CAIRO_LINE_CAP_SQUARE
                                                                       : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, style.join == StrokeStyle::Join::Round   ? CAIRO_LINE_JOIN_ROUND
                                : style.join == StrokeStyle::Join::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                         : CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(cr, std::max(style.miterLimit, 1.0));
        if (!style.dashes.empty()) {
            cairo_set_dash(cr, style.dashes.data(), static_cast<int>(style.dashes.size()), 0);
        }
        cairo_stroke(cr);
    });
}

}  // namespace qx::raster
