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

// A cleared coverage mask of width x height with a context drawing on it without
// antialiasing, untransformed. Small masks reuse one surface and context per thread: making
// them costs more than rasterizing a small shape. A larger surface gives the same pixels in
// its upper-left part, which is all that is read.
class CMask {
public:
    CMask(int width, int height) {
        constexpr int64_t kKeptBytes = int64_t{1} << 20;
        const int64_t bytes = int64_t{width} * height;
        Scratch& scratch = ThreadScratch();
        if (bytes <= kKeptBytes && !scratch.busy) {
            if (scratch.cr == nullptr || width > scratch.width || height > scratch.height) {
                int w = std::max(width, scratch.width), h = std::max(height, scratch.height);
                if (int64_t{w} * h > kKeptBytes) w = width, h = height;
                scratch.Reset(w, h);
            }
        }
        if (bytes <= kKeptBytes && !scratch.busy && scratch.cr != nullptr) {
            scratch.busy = true;
            m_pScratch = &scratch;
            m_pSurface = scratch.surface.get();
            m_pContext = scratch.cr.get();
            cairo_surface_flush(m_pSurface);
            unsigned char* data = cairo_image_surface_get_data(m_pSurface);
            const int stride = cairo_image_surface_get_stride(m_pSurface);
            for (int y = 0; y < height; ++y)
                std::memset(data + static_cast<ptrdiff_t>(y) * stride, 0,
                            static_cast<size_t>(width));
            cairo_surface_mark_dirty(m_pSurface);
            // Back to the state saved when the context was made: no transform, dash, width or
            // rule of the last shape stays.
            cairo_restore(m_pContext);
            cairo_save(m_pContext);
            cairo_new_path(m_pContext);
            return;
        }
        m_own.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
        if (cairo_surface_status(m_own.get()) != CAIRO_STATUS_SUCCESS) return;
        m_ownContext.reset(cairo_create(m_own.get()));
        cairo_set_antialias(m_ownContext.get(), CAIRO_ANTIALIAS_NONE);
        m_pSurface = m_own.get();
        m_pContext = m_ownContext.get();
    }
    ~CMask() {
        if (m_pScratch == nullptr) return;
        m_pScratch->busy = false;
        // A cairo context that met an error stays in it: the next mask makes a new one.
        if (cairo_status(m_pContext) != CAIRO_STATUS_SUCCESS) m_pScratch->cr.reset();
    }
    CMask(const CMask&) = delete;
    CMask& operator=(const CMask&) = delete;

    cairo_surface_t* Surface() const { return m_pSurface; }
    // Null when the mask could not be made.
    cairo_t* Context() const { return m_pContext; }

private:
    struct Scratch {
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface;
        std::unique_ptr<cairo_t, ContextDeleter> cr;
        int width = 0;
        int height = 0;
        bool busy = false;

        void Reset(int w, int h) {
            cr.reset();
            surface.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
            width = w;
            height = h;
            if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
                surface.reset();
                width = height = 0;
                return;
            }
            cr.reset(cairo_create(surface.get()));
            if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
                cr.reset();
                return;
            }
            cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
            cairo_save(cr.get());
        }
    };
    static Scratch& ThreadScratch() {
        thread_local Scratch scratch;
        return scratch;
    }

    Scratch* m_pScratch = nullptr;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> m_own;
    std::unique_ptr<cairo_t, ContextDeleter> m_ownContext;
    cairo_surface_t* m_pSurface = nullptr;
    cairo_t* m_pContext = nullptr;
};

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
        CMask mask(band.Width(), band.Height());
        cairo_t* cr = mask.Context();
        if (cr == nullptr) return false;
        cairo_translate(cr, -band.left, -band.top);
        for (const Figure& figure : figures) {
            if (figure.points.empty()) continue;
            cairo_move_to(cr, Clamp(figure.points[0].x), Clamp(figure.points[0].y));
            for (size_t i = 1; i < figure.points.size(); ++i) {
                cairo_line_to(cr, Clamp(figure.points[i].x), Clamp(figure.points[i].y));
            }
            if (figure.closed) cairo_close_path(cr);
        }
        draw(cr);
        cairo_surface_flush(mask.Surface());
        const unsigned char* data = cairo_image_surface_get_data(mask.Surface());
        const int stride = cairo_image_surface_get_stride(mask.Surface());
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

// The box of a figure that is an axis-aligned rectangle on whole pixels (four corners, the
// first maybe repeated at the end); false for any other figure.
bool bWholePixelRectangle(const Figure& figure, Box* out) {
    size_t count = figure.points.size();
    if (count == 5 && figure.points[4].x == figure.points[0].x &&
        figure.points[4].y == figure.points[0].y) {
        count = 4;
    }
    if (count != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        const PointD& p = figure.points[i];
        const PointD& q = figure.points[(i + 1) % 4];
        if (!(std::fabs(p.x) <= kCoordinateLimit && std::fabs(p.y) <= kCoordinateLimit) ||
            p.x != std::floor(p.x) || p.y != std::floor(p.y)) {
            return false;
        }
        // Each edge runs along one axis, turning at every corner.
        if ((p.x == q.x) == (p.y == q.y)) return false;
        if (i > 0 && (figure.points[i - 1].x == p.x) == (p.x == q.x)) return false;
    }
    const PointD& a = figure.points[0];
    const PointD& c = figure.points[2];
    *out = Box{static_cast<int32_t>(std::min(a.x, c.x)), static_cast<int32_t>(std::min(a.y, c.y)),
               static_cast<int32_t>(std::max(a.x, c.x)), static_cast<int32_t>(std::max(a.y, c.y))};
    return true;
}

// Rectangles on whole pixels that do not overlap cover exactly the pixels inside them, under
// either rule: their region needs no mask. False when the figures are anything else.
bool bRectanglesRegion(const std::vector<Figure>& figures, const Box& limit, Region* out) {
    constexpr size_t kMostRectangles = 64;  // the overlap test is quadratic
    if (figures.empty() || figures.size() > kMostRectangles) return false;
    std::vector<Box> boxes;
    boxes.reserve(figures.size());
    for (const Figure& figure : figures) {
        Box box;
        if (!bWholePixelRectangle(figure, &box)) return false;
        if (box.Empty()) continue;
        for (const Box& other : boxes) {
            if (!IntersectBoxes(box, other).Empty()) return false;
        }
        boxes.push_back(box);
    }
    for (Box& box : boxes)
        box = IntersectBoxes(box, limit);
    *out = Region(boxes);
    return true;
}

bool bPointsWithin(const std::vector<Figure>& figures, const Box& limit) {
    for (const Figure& figure : figures) {
        for (const PointD& p : figure.points) {
            if (!(p.x >= limit.left && p.x <= limit.right && p.y >= limit.top &&
                  p.y <= limit.bottom)) {
                return false;
            }
        }
    }
    return true;
}

// A shape inside the limit that one mask would hold is scanned row by row, with no mask (the
// same pixels); the rest goes through the masks.
bool FillRuns(const std::vector<Figure>& figures, FillRule rule, const Box& limit,
              const std::function<void(const Box&)>& sink) {
    const Box bounds = Bounds(figures, 0);
    const Box area = IntersectBoxes(bounds, limit);
    if (area.Empty()) return true;
    // The shape's points inside the limit, the margin round them maybe not: the mask would be
    // made on `area` all the same, and no edge leaves it.
    const bool inside = (area.left == bounds.left && area.top == bounds.top &&
                         area.right == bounds.right && area.bottom == bounds.bottom) ||
                        bPointsWithin(figures, limit);
    if (inside && BandHeight(area) == area.Height() && ScanFillRuns(figures, rule, area, sink))
        return true;
    return ForEachRun(
        figures, limit, 0, [rule](cairo_t* cr) { FillDraw(cr, rule); }, sink);
}

}  // namespace

Region RasterizeFill(const std::vector<Figure>& figures, FillRule rule, const Box& limit) {
    Region rectangles;
    if (bRectanglesRegion(figures, limit, &rectangles)) return rectangles;
    // The runs of one shape after another go through one vector per thread: growing a new one
    // for each small shape cost more than its rasterizing.
    thread_local std::vector<Box> kept;
    std::vector<Box> runs;
    runs.swap(kept);
    runs.clear();
    const bool filled =
        FillRuns(figures, rule, limit, [&runs](const Box& run) { runs.push_back(run); });
    Region region = filled ? Region(runs) : Region();
    constexpr size_t kMostKept = size_t{1} << 16;
    if (runs.capacity() <= kMostKept) kept.swap(runs);
    return region;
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
