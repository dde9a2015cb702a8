// 1,000 gradient rectangles of 500 x 500 through the GDI drawing context (two and four colours,
// at 0, 90 and 30 degrees) beside cairo linear gradients of the same size and colours on a
// 500 x 500 image surface; the best run of each, then the ratios.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>

#include "bench_support.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdi/surface_gdi_bitmap.h"
#include "draw/model/gradient_desc.h"
#include "draw/model/rects.h"

namespace {

constexpr int kRects = 1000;
// Surface, rectangle and cairo gradient line are derived from this one side length, so both sides
// fill 250,000 pixels per rectangle.
constexpr int kSize = 500;
constexpr int kRepetitions = 3;

class BenchContext final : public CDrawContextGdi {
public:
    BenchContext() : CDrawContextGdi(nullptr) {}
};

// The angle is in degrees. The code tests colours for 4 alone, so another count would be drawn as
// two colours. The name becomes part of the benchmark name and must be unique within kCases.
struct Case {
    const char* name;
    int colours;
    double angle;
};

const Case kCases[] = {{"2 colours at 0", 2, 0},   {"2 colours at 90", 2, 90},
                       {"2 colours at 30", 2, 30}, {"4 colours at 0", 4, 0},
                       {"4 colours at 90", 4, 90}, {"4 colours at 30", 4, 30}};

// Red, green, yellow, blue: the first, the extra ones at 33 and 66, the second.
CGradientDesc Gradient(const Case& c) {
    // Colour values carry red in the low byte, so 0x0000FF is red and 0xFF0000 is blue. By the
    // same order 0x00FFFF further down is yellow.
    const ColourValue first{0x0000FF}, second{0xFF0000};
    CGradientDesc gradient(&first, &second);
    gradient.dAngle = c.angle;
    gradient.nVertical = 0;  // angle 0 runs across, as cairo's gradient from left to right
    // The extra stops at 33 and 66 per cent have to stay in step with the 0.33 and 0.66 in Cairo,
    // or the two sides would draw different pictures.
    if (c.colours == 4) {
        gradient.SetExtraStop(0, ColourValue{0x00FF00}, 33);
        gradient.SetExtraStop(1, ColourValue{0x00FFFF}, 66);
    }
    return gradient;
}

void Module(benchmark::State& state, const Case& c) {
    const SIZE size{kSize, kSize};
    auto* surface = new CSurfaceGdiBitmap(nullptr, &size, 2);
    auto* context = new BenchContext();
    // The context draws into the attached surface, so this comes before the first fill. At the end
    // the context is released before the surface it draws on.
    context->bAttachSurface(surface);
    const CGradientDesc gradient = Gradient(c);
    const CIntRect rect{0, 0, kSize, kSize};
    for (auto _ : state) {
        for (int i = 0; i < kRects; ++i)
            context->FillRectGradient(&gradient, &rect);
    }
    context->Release();
    surface->Release();
}

void Cairo(benchmark::State& state, const Case& c) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    // Along the angle through the centre, far enough to span the square.
    const double radians = c.angle * std::numbers::pi / 180;
    const double half = kSize / 2.0;
    // The line runs through the centre (250, 250). At 30 degrees dx is 216.5 and dy is 125, giving
    // (33.5, 125) to (466.5, 375); at 0 degrees it runs from (0, 250) to (500, 250). Beyond its
    // ends cairo continues a gradient with the end colours, so the corners are painted too.
    const double dx = std::cos(radians) * half, dy = std::sin(radians) * half;
    cairo_pattern_t* pattern =
        cairo_pattern_create_linear(half - dx, half - dy, half + dx, half + dy);
    cairo_pattern_add_color_stop_rgb(pattern, 0, 1, 0, 0);
    if (c.colours == 4) {
        cairo_pattern_add_color_stop_rgb(pattern, 0.33, 0, 1, 0);
        cairo_pattern_add_color_stop_rgb(pattern, 0.66, 1, 1, 0);
    }
    cairo_pattern_add_color_stop_rgb(pattern, 1, 0, 0, 1);
    // cairo_set_source takes its own reference to the pattern. The one held here is dropped after
    // the loop.
    cairo_set_source(cr, pattern);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (auto _ : state) {
        for (int i = 0; i < kRects; ++i) {
            // cairo_fill clears the path, so the rectangle has to be added again for every fill.
            cairo_rectangle(cr, 0, 0, kSize, kSize);
            cairo_fill(cr);
        }
        // Completes pending drawing before the iteration ends, so that it counts in the measured
        // time.
        cairo_surface_flush(surface);
    }
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// One iteration already covers 1,000 rectangles, so Iterations(1) makes a repetition one full
// pass. Turning off aggregates-only reporting lets the reporter see the single repetitions, from
// which the best is taken.
void Register(const std::string& name, void (*body)(benchmark::State&, const Case&),
              const Case& c) {
    benchmark::RegisterBenchmark(name.c_str(), body, c)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(false);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Registers the two sides of a case next to each other under "module/" and "cairo/" plus the
    // case name. The table at the end rebuilds these same strings as its keys.
    for (const Case& c : kCases) {
        Register(std::string("module/") + c.name, &Module, c);
        Register(std::string("cairo/") + c.name, &Cairo, c);
    }
    qx_bench::CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    const std::map<std::string, double>& best = times.Best();
    // A case without a result, for example one excluded by a benchmark filter, yields -1.0 instead
    // of adding an entry to the map.
    auto at = [&](const std::string& name) {
        auto found = best.find(name);
        return found == best.end() ? -1.0 : found->second;
    };
    std::printf("\n%-32s %10s %10s %14s %8s\n", "1000 rectangles, best (ms)", "module", "cairo",
                "module/cairo", "target");
    for (const Case& c : kCases) {
        // Seconds become milliseconds in the output. With m = 0.9 and p = 0.6 the row reads 900.0,
        // 600.0 and 1.50, to be compared with the fixed target of 2.00; without a positive cairo
        // time the ratio column shows -1.00.
        const double m = at(std::string("module/") + c.name);
        const double p = at(std::string("cairo/") + c.name);
        std::printf("%-32s %10.1f %10.1f %14.2f %8s\n", c.name, m * 1e3, p * 1e3,
                    p > 0 ? m / p : -1.0, "2.00");
    }
    std::fflush(stdout);
    return 0;
}
