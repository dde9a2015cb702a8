// 10,000 anti-aliased lines, 1,000 filled anti-aliased ellipses and 1,000 paths filled with a
// linear gradient on a 1000 x 1000 ARGB bitmap: the GDI+ drawing context beside cairo drawing
// the same shapes into a 1000 x 1000 ARGB image surface; the best of five runs of each, then
// the ratios (context time / cairo time).
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_path.h"
#include "draw/model/draw_pen.h"
#include "draw/model/path_paint.h"

namespace {

constexpr int kSize = 1000;
constexpr int kLines = 10000;
constexpr int kEllipses = 1000;
constexpr int kPaths = 1000;
// The table heading below spells out "best of 5" and has to change together with this.
constexpr int kRepetitions = 5;

// Read in three ways: as the ends of a line, as the box around an ellipse, and as the extent of a
// triangle and its gradient.
struct Shape {
    int x1, y1, x2, y2;
    uint32_t colour;  // 0x00BBGGRR
};

// A small generator with a fixed seed, so that both libraries draw the same shapes in every run.
// Starts lie in 0 to 939 and sides are 10 to 59 long, so the largest coordinate is 939 + 59 = 998
// and everything stays on the canvas.
std::vector<Shape> Shapes(int count, uint32_t seed) {
    std::vector<Shape> out;
    uint32_t state = seed;
    auto next = [&](int range) {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are shifted out.
        // With seed 1 the first state is 1015568748, shifted 3967065, and modulo 940 this gives x
        // = 265.
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < count; ++i) {
        const int x = next(kSize - 60), y = next(kSize - 60);
        // Braced initialisers are evaluated left to right, so the colour comes from the state left
        // by the second next(50).
        out.push_back({x, y, x + 10 + next(50), y + 10 + next(50), state & 0xFFFFFFu});
    }
    return out;
}

// Returns the shortest run in milliseconds, since other work on the machine can only lengthen a
// run. There is no warm-up; the first run counts like the others.
double Best(const std::function<void()>& run) {
    double best = 1e30;
    for (int i = 0; i < kRepetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Red is the lowest byte: 0x0000FF becomes (1, 0, 0). Cairo takes channels from 0 to 1, hence the
// division by 255.
void SetSource(cairo_t* cr, uint32_t colour) {
    cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         ((colour >> 16) & 0xFF) / 255.0);
}

}  // namespace

int main() {
    const std::vector<Shape> lines = Shapes(kLines, 1);
    const std::vector<Shape> ellipses = Shapes(kEllipses, 2);
    const std::vector<Shape> paths = Shapes(kPaths, 3);

    CDrawServices services(nullptr);
    const SIZE size{kSize, kSize};
    // The context is held until the Release at the end of main, which comes before services is
    // destroyed.
    IDrawContext* context = services.pCreateBitmapContext(&size, 4, 0x04);
    if (context == nullptr) {
        std::fprintf(stderr, "no GDI+ bitmap context\n");
        return 1;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);

    const double contextLines = Best([&] {
        for (const Shape& s : lines) {
            const ColourValue colour{s.colour};
            // Pens are built inside the timed loop, so their cost is part of the context's figure.
            CDrawPen pen(CDrawPen::kSolid, 1, &colour);
            pen.nAntiAlias = 1;
            const POINT from{s.x1, s.y1};
            const POINT to{s.x2, s.y2};
            context->DrawLineSegment(&pen, &from, &to);
        }
    });
    const double cairoLines = Best([&] {
        cairo_set_line_width(cr, 1);
        for (const Shape& s : lines) {
            SetSource(cr, s.colour);
            // Whole coordinates in cairo lie on the edges between pixels. Adding a half puts the
            // line through pixel centres, 265 becoming 265.5; otherwise a level line one unit wide
            // would spread over two rows at half strength.
            cairo_move_to(cr, s.x1 + 0.5, s.y1 + 0.5);
            cairo_line_to(cr, s.x2 + 0.5, s.y2 + 0.5);
            // Stroking also clears the path, so the next line starts from nothing.
            cairo_stroke(cr);
        }
    });

    const double contextEllipses = Best([&] {
        for (const Shape& s : ellipses) {
            const ColourValue colour{s.colour};
            CDrawPen pen(CDrawPen::kSolid, 1, &colour);
            pen.nAntiAlias = 1;
            const CDrawBrush brush(&colour);
            // The box takes a width and height, so the second corner is turned into differences.
            const CDblRect box{double(s.x1), double(s.y1), double(s.x2 - s.x1),
                               double(s.y2 - s.y1)};
            context->DrawEllipseFilled(&brush, &pen, &box);
        }
    });
    const double cairoEllipses = Best([&] {
        cairo_set_line_width(cr, 1);
        for (const Shape& s : ellipses) {
            SetSource(cr, s.colour);
            // Kept as doubles so that the halves below stay exact: a width of 25 gives a radius of
            // 12.5.
            const double w = s.x2 - s.x1, h = s.y2 - s.y1;
            cairo_save(cr);
            // Moving to the centre and then scaling by the radii turns a unit circle into the
            // ellipse; in the other order the offset would be scaled as well.
            cairo_translate(cr, s.x1 + w / 2, s.y1 + h / 2);
            cairo_scale(cr, w / 2, h / 2);
            cairo_arc(cr, 0, 0, 1, 0, 6.283185307179586);
            // The path survives the restore, but the scaling does not. Stroking under the scaled
            // matrix would stretch the one-unit pen by the radii.
            cairo_restore(cr);
            // A plain fill would clear the path and leave nothing for the stroke.
            cairo_fill_preserve(cr);
            cairo_stroke(cr);
        }
    });

    const double contextPaths = Best([&] {
        for (const Shape& s : paths) {
            CPathPaint paint;
            paint.nKind = CPathPaint::kLinear;
            paint.dX1 = s.x1;
            paint.dY1 = s.y1;
            paint.dX2 = s.x2;
            paint.dY2 = s.y2;
            const ColourValue first{s.colour};
            // No channel borrows from the next, so each one becomes 255 minus itself: 0x102030
            // gives 0xEFDFCF.
            const ColourValue last{0xFFFFFFu - s.colour};
            paint.AddStop(0.0, &first, 255);
            paint.AddStop(1.0, &last, 255);
            CDrawPath path;
            // The lower corner's x uses integer division, as the cairo version does, so both
            // triangles match: 265 and 290 give 277.
            const CDblPoint corners[] = {{double(s.x1), double(s.y1)},
                                         {double(s.x2), double(s.y1 + 5)},
                                         {double((s.x1 + s.x2) / 2), double(s.y2)}};
            path.AddPolygon(corners, 3);
            context->DrawPathFilled(&paint, &path);
        }
    });
    const double cairoPaths = Best([&] {
        for (const Shape& s : paths) {
            cairo_pattern_t* gradient = cairo_pattern_create_linear(s.x1, s.y1, s.x2, s.y2);
            const uint32_t last = 0xFFFFFFu - s.colour;
            cairo_pattern_add_color_stop_rgb(gradient, 0, (s.colour & 0xFF) / 255.0,
                                             ((s.colour >> 8) & 0xFF) / 255.0,
                                             ((s.colour >> 16) & 0xFF) / 255.0);
            cairo_pattern_add_color_stop_rgb(gradient, 1, (last & 0xFF) / 255.0,
                                             ((last >> 8) & 0xFF) / 255.0,
                                             ((last >> 16) & 0xFF) / 255.0);
            // The context takes its own reference, so destroying the pattern after the fill drops
            // only the one held here.
            cairo_set_source(cr, gradient);
            cairo_move_to(cr, s.x1, s.y1);
            cairo_line_to(cr, s.x2, s.y1 + 5);
            cairo_line_to(cr, (s.x1 + s.x2) / 2, s.y2);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_pattern_destroy(gradient);
        }
    });

    std::printf("%-34s %12s %12s %8s\n", "best of 5, milliseconds", "GDI+ context", "cairo",
                "ratio");
    const struct {
        const char* name;
        double context;
        double cairo;
    } rows[] = {{"10,000 anti-aliased lines", contextLines, cairoLines},
                {"1,000 filled anti-aliased ellipses", contextEllipses, cairoEllipses},
                {"1,000 gradient-filled paths", contextPaths, cairoPaths}};
    // A ratio above 1 means the GDI+ context took longer than cairo.
    for (const auto& r : rows)
        std::printf("%-34s %12.2f %12.2f %8.2f\n", r.name, r.context, r.cairo, r.context / r.cairo);

    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    context->Release();
    return 0;
}
