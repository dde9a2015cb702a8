// 10,000 framed rectangles of 200 x 100 with rounded, dashed, two-colour borders drawn by the
// border renderer's general strategy on a 1000 x 1000 GDI bitmap context, beside the same
// rounded rectangles stroked with cairo directly on a 1000 x 1000 image surface; the best run
// of each, then the ratio.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench_support.h"
#include "draw/border/border_renderer.h"
#include "draw/border/round_border.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdi/surface_gdi_bitmap.h"
#include "foundation/counted_ref.h"

namespace {

constexpr int kFrames = 10000;
constexpr int kSize = 1000;
constexpr int kRepetitions = 5;

class BenchContext final : public CDrawContextGdi {
public:
    BenchContext() : CDrawContextGdi(nullptr) {}
};

// Red dashed top and bottom, blue solid left and right, 3 pixels, corners of 12.
CXCountedRef<IRoundBorder> BenchBorder() {
    auto border = CXCountedRef<IRoundBorder>::Adopt(new CRoundBorder());
    border->SetAllVisible(1);
    border->SetAllWidths(3.0);
    border->SetAllCorners(1, 12.0, 12.0);
    border->SetAllColours(ColourValue(0xFF0000));
    for (STBorderSide* side : {border->pGetTopSide(), border->pGetBottomSide()}) {
        side->colour = ColourValue(0x0000FF);
        side->nStyle = border_styles::kDashed;
    }
    return border;
}

CDblRect FrameAt(int i) {
    return CDblRect{static_cast<double>((i % 4) * 200), static_cast<double>((i / 4 % 9) * 100), 200,
                    100};
}

void DrawModule(benchmark::State& state) {
    const SIZE size{kSize, kSize};
    auto* surface = new CSurfaceGdiBitmap(nullptr, &size, 1);
    auto* context = new BenchContext();
    context->bAttachSurface(surface);
    CXCountedRef<IRoundBorder> border = BenchBorder();
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            const CDblRect rect = FrameAt(i);
            DrawBorder(context, &rect, border.pGet(), nullptr);
        }
    }
    context->Release();
    surface->Release();
}

// The same outlines: a rounded rectangle path stroked twice (dashed red, solid blue), each
// colour clipped to its sides' half as the renderer's pieces are.
void DrawCairo(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    const double dashes[] = {9.0, 9.0};
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            const CDblRect r = FrameAt(i);
            const double x = r.x + 1.5, y = r.y + 1.5, w = r.width - 3, h = r.height - 3, c = 12;
            cairo_new_path(cr);
            cairo_arc(cr, x + w - c, y + c, c, -1.5708, 0);
            cairo_arc(cr, x + w - c, y + h - c, c, 0, 1.5708);
            cairo_arc(cr, x + c, y + h - c, c, 1.5708, 3.14159);
            cairo_arc(cr, x + c, y + c, c, 3.14159, 4.71239);
            cairo_close_path(cr);
            cairo_set_line_width(cr, 3);
            cairo_save(cr);
            cairo_rectangle(cr, r.x + c, r.y, r.width - 2 * c, r.height);
            cairo_clip(cr);
            cairo_set_source_rgb(cr, 1, 0, 0);
            cairo_set_dash(cr, dashes, 2, 0);
            cairo_stroke_preserve(cr);
            cairo_restore(cr);
            cairo_save(cr);
            cairo_rectangle(cr, r.x, r.y + c, r.width, r.height - 2 * c);
            cairo_clip(cr);
            cairo_set_source_rgb(cr, 0, 0, 1);
            cairo_set_dash(cr, nullptr, 0, 0);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qx_bench::RegisterRuns("borders/module", DrawModule, kRepetitions);
    qx_bench::RegisterRuns("borders/cairo", DrawCairo, kRepetitions);
    qx_bench::CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    auto at = [&](const char* name) { return times.At(name); };
    const double m = at("borders/module");
    const double p = at("borders/cairo");
    std::printf("\n%-28s %10s %10s %14s %8s\n", "best of runs (ms)", "module", "cairo",
                "module/cairo", "target");
    std::printf("%-28s %10.1f %10.1f %14.2f %8s\n", "10000 framed rectangles", m * 1e3, p * 1e3,
                p > 0 ? m / p : -1.0, "3.00");
    std::fflush(stdout);
    return 0;
}
