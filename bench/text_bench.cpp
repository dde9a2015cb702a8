// Drawing and measuring 20,000 short Latin lines in 11-pixel Liberation Sans: the GDI drawing
// context's DrawTextInRect and MeasureTextEx on a 1000 x 1000 GDI bitmap, beside Pango over
// cairo rendering and measuring the same strings into a 1000 x 1000 image surface; the best
// run of each, then the ratios.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "draw/draw_font.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdi/surface_gdi_bitmap.h"
#include "draw/model/text_format.h"

namespace {

constexpr int kLines = 20000;
constexpr int kSize = 1000;
constexpr int kLineHeight = 14;
constexpr int kRepetitions = 5;

// The UTF-16 strings are the master copy, and the 8-bit set for Pango is derived from them, so
// both sides handle the same text.
const std::vector<std::u16string>& Lines16() {
    static const std::vector<std::u16string> lines = [] {
        const char16_t* words[] = {u"quick", u"brown",   u"fox",    u"jumps", u"over",  u"lazy",
                                   u"dog",   u"Hamburg", u"Zephyr", u"vexed", u"waltz", u"nymph"};
        std::vector<std::u16string> out;
        out.reserve(kLines);
        for (int i = 0; i < kLines; ++i) {
            std::u16string line = u"Line ";
            for (char c : std::to_string(i))
                line.push_back(char16_t(c));
            for (int w = 0; w < 4; ++w) {
                line += u' ';
                line += words[(i * 7 + w * 5) % 12];
            }
            out.push_back(std::move(line));
        }
        return out;
    }();
    return lines;
}

const std::vector<std::string>& Lines8() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        // Cutting each unit down to a byte is right only while the words stay ASCII, where the
        // result is also the UTF-8 that Pango expects. An accented word would need a real
        // conversion.
        for (const std::u16string& line : Lines16())
            out.emplace_back(line.begin(), line.end());  // ASCII only
        return out;
    }();
    return lines;
}

class BenchContext final : public CDrawContextGdi {
public:
    BenchContext() : CDrawContextGdi(nullptr) {}
};

// Owns the surface, the context and the font through raw pointers and calls Release once on each,
// the context ahead of the surface attached to it. A copy would release them twice, so keep it as
// a plain local.
struct GdiSetup {
    GdiSetup() {
        const SIZE size{kSize, kSize};
        surface = new CSurfaceGdiBitmap(nullptr, &size, 2);
        context = new BenchContext();
        context->bAttachSurface(surface);
        font = pNewGdiFont(nullptr);
        CFontDesc desc;
        desc.sFaceName = u"Liberation Sans";
        // In GDI a negative height names the em size rather than the cell height, which
        // corresponds to the absolute 11 pixels given to Pango.
        desc.dSize = -11;
        desc.nSizeUnit = CFontDesc::kUnitLogical;
        desc.nWeight = 400;
        font->SetDesc(&desc);
    }
    ~GdiSetup() {
        font->Release();
        context->Release();
        surface->Release();
    }
    CSurfaceGdiBitmap* surface;
    CDrawContextGdi* context;
    CDrawFont* font;
};

void DrawModule(benchmark::State& state) {
    GdiSetup gdi;
    CTextFormat format(0, 0);
    format.colour = ColourValue(0x000000);
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            const CIntRect box{(i / 70 % 4) * 250, (i % 70) * kLineHeight, 250, kLineHeight};
            // The cast relies on WCHAR being a 16-bit unit like char16_t.
            gdi.context->DrawTextInRect(
                gdi.font, &format, reinterpret_cast<const WCHAR*>(Lines16()[size_t(i)].c_str()),
                &box);
        }
    }
}

void MeasureModule(benchmark::State& state) {
    GdiSetup gdi;
    CTextFormat format(0, 0);
    const CIntRect box{0, 0, 1000, 100};
    int64_t total = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            SIZE size{};
            gdi.context->MeasureTextEx(gdi.font, &format, &box,
                                       reinterpret_cast<const WCHAR*>(Lines16()[size_t(i)].c_str()),
                                       &size, nullptr);
            total += size.cx;
        }
    }
    // Using the summed widths here keeps the compiler from treating the measuring results as
    // unused.
    benchmark::DoNotOptimize(total);
}

struct PangoSetup {
    PangoSetup() {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
        cr = cairo_create(surface);
        // White is painted once as the background, then black stays the source colour for the
        // text.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        layout = pango_cairo_create_layout(cr);
        PangoFontDescription* desc = pango_font_description_from_string("Liberation Sans");
        // An absolute size counts device units times PANGO_SCALE, so this is 11 pixels whatever
        // the resolution. The ordinary size setter takes points, and 11 points at 96 dpi would be
        // about 14.7 pixels.
        pango_font_description_set_absolute_size(desc, 11 * PANGO_SCALE);
        pango_layout_set_font_description(layout, desc);
        // The layout keeps its own copy of the description, so it can be freed at once.
        pango_font_description_free(desc);
    }
    ~PangoSetup() {
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface;
    cairo_t* cr;
    PangoLayout* layout;
};

void DrawPango(benchmark::State& state) {
    PangoSetup pango;
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            // Setting new text discards the layout's previous lines, so each string is laid out
            // afresh. The -1 means the string ends at its null.
            pango_layout_set_text(pango.layout, Lines8()[size_t(i)].c_str(), -1);
            // The same grid as the GDI run. The current point is the layout's top left corner, not
            // the baseline, so the row offset needs no ascent added.
            cairo_move_to(pango.cr, (i / 70 % 4) * 250, (i % 70) * kLineHeight);
            pango_cairo_show_layout(pango.cr, pango.layout);
        }
        // Completes any pending drawing within the timed pass.
        cairo_surface_flush(pango.surface);
    }
}

void MeasurePango(benchmark::State& state) {
    PangoSetup pango;
    int64_t total = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            pango_layout_set_text(pango.layout, Lines8()[size_t(i)].c_str(), -1);
            int width = 0, height = 0;
            pango_layout_get_pixel_size(pango.layout, &width, &height);
            total += width;
        }
    }
    benchmark::DoNotOptimize(total);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qx_bench::RegisterRuns("draw/module", DrawModule, kRepetitions);
    qx_bench::RegisterRuns("draw/pango", DrawPango, kRepetitions);
    qx_bench::RegisterRuns("measure/module", MeasureModule, kRepetitions);
    qx_bench::RegisterRuns("measure/pango", MeasurePango, kRepetitions);
    qx_bench::CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    auto at = [&](const char* name) { return times.At(name); };
    std::printf("\n%-28s %10s %12s %14s %8s\n", "best of runs (ms)", "module", "Pango/cairo",
                "module/Pango", "target");
    // The benchmark names must match the registered ones, since they are the keys for looking up
    // the times. The target is only text for the last column: nothing compares the ratio with it,
    // and the exit code does not depend on it.
    const struct {
        const char* label;
        const char* module;
        const char* peer;
        const char* target;
    } rows[] = {{"draw 20000 lines", "draw/module", "draw/pango", "2.00"},
                {"measure 20000 lines", "measure/module", "measure/pango", "1.50"}};
    for (const auto& row : rows) {
        const double m = at(row.module);
        const double p = at(row.peer);
        std::printf("%-28s %10.1f %12.1f %14.2f %8s\n", row.label, m * 1e3, p * 1e3,
                    p > 0 ? m / p : -1.0, row.target);
    }
    std::fflush(stdout);
    // Pango's font map holds fontconfig caches; the font system finishes fontconfig at exit.
    pango_cairo_font_map_set_default(nullptr);
    return 0;
}
