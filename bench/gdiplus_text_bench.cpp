// GDI+ text runs of 20 characters in 12-point Liberation Sans on a 1000 x 1000 ARGB GDI+ bitmap
// context: 10,000 runs created (each measures its 20 prefixes and the whole) and the same runs
// drawn, beside Pango over cairo measuring every prefix of the same strings with
// pango_layout_index_to_pos and drawing them into a 1000 x 1000 image surface; the best run of
// each, then the ratios.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "draw/draw_context.h"
#include "draw/draw_font.h"
#include "draw/draw_services_impl.h"
#include "draw/model/dbl_point.h"
#include "draw/model/text_style.h"
#include "draw/text_run.h"

namespace {

// The constants tie the two sides together: 50 lines of kLineHeight fill the kSize height, and
// five columns 200 wide fill its width, so a change to one of them needs the cell arithmetic in
// both draw loops checked as well.
constexpr int kRuns = 10000;
constexpr int kLength = 20;
constexpr int kSize = 1000;
constexpr int kLineHeight = 20;
constexpr int kRepetitions = 5;

// Builds the shared strings on the first call and hands out the same vector afterwards. Callers
// may keep references and c_str() pointers into it, because the static lives until the program
// exits.
const std::vector<std::u16string>& Runs16() {
    static const std::vector<std::u16string> runs = [] {
        const char16_t* words[] = {u"quick", u"brown",   u"fox",    u"jumps", u"over",  u"lazy",
                                   u"dog",   u"Hamburg", u"Zephyr", u"vexed", u"waltz", u"nymph"};
        std::vector<std::u16string> out;
        out.reserve(kRuns);
        for (int i = 0; i < kRuns; ++i) {
            // The leading number makes the 10,000 strings differ from one another, so a
            // measurement kept for one string cannot answer for another.
            std::u16string run = u"#";
            for (char c : std::to_string(i))
                run.push_back(char16_t(c));
            // Words are added until the run has at least 20 characters, then the surplus is cut.
            // For i = 0 the picks are words 0, 5, 10 and 3, giving "#0 quick lazy waltz jumps",
            // which resize trims to "#0 quick lazy waltz " with a trailing space. The step of 5
            // shares no factor with 12, so words would repeat only after twelve picks.
            for (int w = 0; run.size() < kLength; ++w) {
                run += u' ';
                run += words[(i * 7 + w * 5) % 12];
            }
            run.resize(kLength);
            out.push_back(std::move(run));
        }
        return out;
    }();
    return runs;
}

// Narrows the strings of Runs16 one code unit to one byte. A byte index in these strings therefore
// equals the character index, which CreatePango relies on when it passes indexes to Pango.
const std::vector<std::string>& Runs8() {
    static const std::vector<std::string> runs = [] {
        std::vector<std::string> out;
        for (const std::u16string& run : Runs16())
            out.emplace_back(run.begin(), run.end());  // ASCII only
        return out;
    }();
    return runs;
}

// Deleter for reference-counted objects: unique_ptr gives up its reference through Release instead
// of calling delete. The call operator is a template so that one type serves both the context and
// the font.
struct ReleaseObject {
    template <class T>
    void operator()(T* object) const {
        object->Release();
    }
};

// Holds what both module benchmarks need, built before their timed loops. Members are destroyed in
// reverse order of declaration, so the font is released before the context that created it.
struct ModuleSetup {
    ModuleSetup() {
        CDrawServices services(nullptr);
        const SIZE size{kSize, kSize};
        context.reset(services.pCreateBitmapContext(&size, 4, 0x04));
        font.reset(context->pCreateFont());
        // The description is filled in completely before SetDesc hands it to the font.
        CFontDesc desc;
        desc.sFaceName = u"Liberation Sans";
        desc.dSize = 12;
        desc.nSizeUnit = CFontDesc::kUnitPoints;
        desc.nWeight = 400;
        font->SetDesc(&desc);
    }
    std::unique_ptr<IDrawContext, ReleaseObject> context;
    std::unique_ptr<CDrawFont, ReleaseObject> font;
};

// Creates one run per shared string, in order, so runs[i] belongs to Runs16()[i]. The caller owns
// a reference to each run and gives it back through ReleaseRuns. The cast to WCHAR needs a 16-bit
// WCHAR, the same width as char16_t.
std::vector<ITextRun*> CreateRuns(ModuleSetup& module) {
    std::vector<ITextRun*> runs;
    runs.reserve(kRuns);
    for (const std::u16string& text : Runs16())
        runs.push_back(module.context->pCreateTextRun(
            module.font.get(), reinterpret_cast<const WCHAR*>(text.c_str()), kLength, 1));
    return runs;
}

// Clearing the vector after the releases leaves no pointers to runs that have been given up.
void ReleaseRuns(std::vector<ITextRun*>& runs) {
    for (ITextRun* run : runs)
        run->Release();
    runs.clear();
}

void CreateModule(benchmark::State& state) {
    ModuleSetup module;
    for (auto _ : state) {
        std::vector<ITextRun*> runs = CreateRuns(module);
        // Releasing the runs is kept off the clock, so the figure covers creation and measuring.
        // The timer has to be resumed before the iteration ends.
        state.PauseTiming();
        ReleaseRuns(runs);
        state.ResumeTiming();
    }
}

void DrawModule(benchmark::State& state) {
    ModuleSetup module;
    // The runs are created before the loop, so the timed part holds the drawing calls and no run
    // creation.
    std::vector<ITextRun*> runs = CreateRuns(module);
    const ColourValue black(0x000000);
    const CTextStyle style(&black);
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            // Runs fill a column of 50 lines, then move 200 to the right, and start over after
            // 250. Run 137 lands at x = (137 / 50 % 5) * 200 = 400 and y = 37 * 20 + 15 = 755; run
            // 250 is back at (0, 15). The 10,000 runs thus pass over the grid 40 times.
            const CDblPoint at{double((i / 50 % 5) * 200), double((i % 50) * kLineHeight + 15)};
            module.context->DrawTextRun(runs[size_t(i)], &style, &at);
        }
    }
    ReleaseRuns(runs);
}

// Owns the surface, the cairo context and the font description, and frees them in its destructor.
// Layouts made by NewLayout belong to the caller.
struct PangoSetup {
    PangoSetup() {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
        cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        PangoFontDescription* desc = pango_font_description_from_string("Liberation Sans");
        // An absolute size is in device units, not points: 12 points at 96 dpi are 12 * 96 / 72 =
        // 16 pixels, which matches the module's 12-point font.
        pango_font_description_set_absolute_size(desc, 16 * PANGO_SCALE);
        font = desc;
    }
    ~PangoSetup() {
        pango_font_description_free(font);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Returns a new layout with one reference, to be dropped with g_object_unref. Pango copies
    // both the description and the text, so neither has to outlive the call.
    PangoLayout* NewLayout(const std::string& text) const {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, text.c_str(), -1);
        return layout;
    }
    cairo_surface_t* surface;
    cairo_t* cr;
    PangoFontDescription* font;
};

void CreatePango(benchmark::State& state) {
    PangoSetup pango;
    // The sum needs 64 bits: 210,000 positions per pass averaging just 20 pixels, at 1024 Pango
    // units each, already add up to about 4.3 billion.
    int64_t total = 0;
    std::vector<PangoLayout*> layouts;
    layouts.reserve(kRuns);
    for (auto _ : state) {
        for (const std::string& text : Runs8()) {
            PangoLayout* layout = pango.NewLayout(text);
            // The x position of index i is the width of the first i characters, and index 20, the
            // end of the text, gives the whole width. Pango lays text out when it is first
            // queried, so without these queries the loop would time little more than object
            // creation.
            for (int i = 0; i <= kLength; ++i) {
                PangoRectangle at;
                pango_layout_index_to_pos(layout, i, &at);
                total += at.x;
            }
            layouts.push_back(layout);
        }
        state.PauseTiming();
        for (PangoLayout* layout : layouts)
            g_object_unref(layout);
        layouts.clear();
        state.ResumeTiming();
    }
    // Using the sum after the loop keeps the compiler from dropping the position queries as dead
    // work.
    benchmark::DoNotOptimize(total);
}

void DrawPango(benchmark::State& state) {
    PangoSetup pango;
    std::vector<PangoLayout*> layouts;
    for (const std::string& text : Runs8())
        layouts.push_back(pango.NewLayout(text));
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            // The same cells as in DrawModule but without the 15 added to y, because
            // pango_cairo_show_layout takes the current point as the top left corner of the
            // layout.
            cairo_move_to(pango.cr, (i / 50 % 5) * 200, (i % 50) * kLineHeight);
            pango_cairo_show_layout(pango.cr, layouts[size_t(i)]);
        }
        // The flush completes any pending drawing to the surface inside the timed part.
        cairo_surface_flush(pango.surface);
    }
    for (PangoLayout* layout : layouts)
        g_object_unref(layout);
}

}  // namespace

int main(int argc, char** argv) {
    // Initialize removes the flags it knows from argv, so whatever is left is reported as
    // unrecognised and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qx_bench::RegisterRuns("create/module", CreateModule, kRepetitions);
    qx_bench::RegisterRuns("create/pango", CreatePango, kRepetitions);
    qx_bench::RegisterRuns("draw/module", DrawModule, kRepetitions);
    qx_bench::RegisterRuns("draw/pango", DrawPango, kRepetitions);
    // Passed as the reporter, this object collects the results while the benchmarks run, so its
    // times can be read only after RunSpecifiedBenchmarks.
    qx_bench::CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    auto at = [&](const char* name) { return times.At(name); };
    std::printf("\n%-28s %10s %12s %14s %8s\n", "best of runs (ms)", "module", "Pango/cairo",
                "module/Pango", "target");
    // The module and peer strings are lookup keys and must match the names registered above
    // exactly.
    const struct {
        const char* label;
        const char* module;
        const char* peer;
        const char* target;
    } rows[] = {{"create 10000 runs", "create/module", "create/pango", "3.00"},
                {"draw 10000 runs", "draw/module", "draw/pango", "2.00"}};
    // Times are in seconds and are printed in milliseconds. With m = 0.030 and p = 0.012 the row
    // shows 30.0, 12.0 and 2.50. A peer time that is not positive gives -1.00 in place of a
    // division by zero.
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
