// Laying out and drawing a 5,000-word mixed Latin and Arabic text wrapped at 600 pixels: the
// GDI context's pCreateTextLayout + DrawTextLayout on a GDI bitmap, beside a PangoLayout of
// the same text (width set, word-char wrap) drawn by pango-cairo; the best run of each, then
// the ratio.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench_support.h"
#include "draw/draw_font.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdi/surface_gdi_bitmap.h"
#include "draw/model/text_format.h"
#include "draw/model/text_style.h"
#include "draw/text_layout.h"
#include "platform/fonts/text_utf.h"

namespace {

constexpr int kWords = 5000;
// The wrap width in pixels for both sides. The surfaces are 20 pixels wider than this.
constexpr int kWidth = 600;
constexpr int kHeight = 1000;
constexpr int kRepetitions = 3;

// Builds the text once and returns the same string from then on, so the pointer LayoutModule
// passes from it stays valid throughout.
const std::u16string& Text16() {
    static const std::u16string text = [] {
        const char16_t* words[] = {u"quick", u"brown", u"\u0633\u0644\u0627\u0645",
                                   u"fox",   u"jumps", u"\u0643\u062A\u0627\u0628",
                                   u"over",  u"lazy",  u"\u0645\u0631\u062D\u0628\u0627",
                                   u"dog"};
        std::u16string out;
        for (int i = 0; i < kWords; ++i) {
            if (i > 0) out += u' ';
            // The step of 7 shares no factor with 10, so ten words in a row use the whole table
            // once: 0, 7, 4, 1, 8, 5, 2, 9, 6, 3. Entries 8, 5 and 2 are the Arabic ones and
            // follow each other, so each cycle has one right-to-left stretch of three words
            // between Latin ones, 1,500 Arabic words in total.
            out += words[(i * 7) % 10];
        }
        return out;
    }();
    return text;
}

class BenchContext final : public CDrawContextGdi {
public:
    BenchContext() : CDrawContextGdi(nullptr) {}
};

void LayoutModule(benchmark::State& state) {
    const SIZE size{kWidth + 20, kHeight};
    auto* surface = new CSurfaceGdiBitmap(nullptr, &size, 2);
    auto* context = new BenchContext();
    // The context lays out and draws against this surface, so it is attached before the loop
    // starts.
    context->bAttachSurface(surface);
    CDrawFont* font = pNewGdiFont(nullptr);
    CFontDesc desc;
    desc.sFaceName = u"DejaVu Sans";
    // In GDI's convention a negative height is the character height without internal leading. Here
    // it asks for 14 logical units, the counterpart of the absolute size of 14 in LayoutPango.
    desc.dSize = -14;
    desc.nSizeUnit = CFontDesc::kUnitLogical;
    desc.nWeight = 400;
    font->SetDesc(&desc);
    CTextFormat format(0, 0);
    format.nWordWrap = 1;
    const double maxSize[2] = {kWidth, 0};
    const ColourValue black(0);
    const CTextStyle style(&black);
    const CDblPoint anchor{0, 0};
    // Layout, drawing and release are all inside the iteration, so the figure covers the whole
    // path from string to pixels. The line count is read to keep the result in use.
    for (auto _ : state) {
        CTextLayout* layout = context->pCreateTextLayout(
            reinterpret_cast<const WCHAR*>(Text16().c_str()), font, &format, maxSize, 0);
        context->DrawTextLayout(layout, &style, &anchor, 1);
        benchmark::DoNotOptimize(layout->nGetLineCount());
        layout->Release();
    }
    // Font, context and surface are reference counted and were created outside the loop, so they
    // are given back here, the context before the surface.
    font->Release();
    context->Release();
    surface->Release();
}

void LayoutPango(benchmark::State& state) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth + 20, kHeight);
    cairo_t* cr = cairo_create(surface);
    // Pango takes UTF-8. The conversion is done before the loop and does not count in Pango's
    // time.
    const std::string text = qx::fonts::Utf16ToUtf8(Text16());
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans");
        // An absolute size is in device units times PANGO_SCALE, so this means 14 pixels whatever
        // the resolution.
        pango_font_description_set_absolute_size(desc, 14 * PANGO_SCALE);
        pango_layout_set_font_description(layout, desc);
        // The layout keeps its own copy of the description, so it can be freed at once.
        pango_font_description_free(desc);
        // The width is in Pango units: 600 * 1024 = 614,400. Left unset, the layout would not wrap
        // and the text would stay on one line.
        pango_layout_set_width(layout, kWidth * PANGO_SCALE);
        // Breaks between words, and inside a word only where the word alone does not fit the line.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout, text.c_str(), -1);
        // pango_cairo_show_layout draws from the current point, which is set to the surface's top
        // left corner, matching the module's anchor at 0, 0.
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, layout);
        benchmark::DoNotOptimize(pango_layout_get_line_count(layout));
        g_object_unref(layout);
        // Ends the iteration with the drawing completed on the surface, so deferred work would
        // still be measured.
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qx_bench::RegisterRuns("layout/module", LayoutModule, kRepetitions);
    qx_bench::RegisterRuns("layout/pango", LayoutPango, kRepetitions);
    // Doubles as the reporter for the run and as the source of the best times, so the lookups
    // below have to follow RunSpecifiedBenchmarks.
    qx_bench::CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    auto at = [&](const char* name) { return times.At(name); };
    const double module = at("layout/module");
    const double pango = at("layout/pango");
    std::printf("\n%-34s %10s %12s %14s %8s\n", "best of runs (ms)", "module", "Pango/cairo",
                "module/Pango", "target");
    // Both times are scaled from seconds to milliseconds. A module time of 0.050 and a Pango time
    // of 0.025 print as 50.0, 25.0 and 2.00; if Pango's time is not positive, the ratio column
    // shows -1.00.
    std::printf("%-34s %10.1f %12.1f %14.2f %8s\n", "lay out and draw 5000 words", module * 1e3,
                pango * 1e3, pango > 0 ? module / pango : -1.0, "2.50");
    std::fflush(stdout);
    // Pango's font map holds fontconfig caches; the font system finishes fontconfig at exit.
    pango_cairo_font_map_set_default(nullptr);
    return 0;
}
