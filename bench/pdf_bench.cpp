// Page 1 of a 20-page PDF at 150 dpi: through the picture proxy (the document loaded from its
// file by the host's PDF component, the page rendered at 150 dpi and saved as PNG in memory)
// beside pdftocairo -png of the same page in a child process; the best run of each, then the
// ratio.
#include <cairo/cairo-pdf.h>
#include <cairo/cairo.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "draw/picture_factories.h"
#include "foundation/mem_block.h"
#include "foundation/vm_links.h"
#include "host/components/pdf_utils.h"
#include "host/vm/services.h"
#include "image/pictures/picture_proxy.h"
#include "module/module_singletons.h"

namespace {

using namespace qx_bench;

constexpr int kRepetitions = 5;
constexpr int kPages = 20;
constexpr double kPageWidth = 595;  // A4 in points
constexpr double kPageHeight = 842;
// Sets the module's output size. The pdftocairo command in PeerBest spells out 150 itself, so the
// two must be changed together.
constexpr double kDpi = 150;

// Pages of text lines, filled and stroked shapes and a gradient, as reports print them.
void WriteDocument(const std::string& path) {
    // cairo measures PDF surfaces in points, so the coordinates below are points with the origin
    // at the top left.
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPageWidth, kPageHeight);
    cairo_t* cr = cairo_create(surface);
    for (int page = 0; page < kPages; ++page) {
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, kPageWidth, 0);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0.2, 0.4, 0.8);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0.9, 0.9, 1.0);
        cairo_set_source(cr, gradient);
        cairo_rectangle(cr, 40, 40, kPageWidth - 80, 60);
        cairo_fill(cr);
        // The context still holds its own reference to the gradient as the current source, so
        // dropping this one does not invalidate it.
        cairo_pattern_destroy(gradient);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 10);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (int line = 0; line < 50; ++line) {
            // The 50 baselines run from 130 to 130 + 49 * 13 = 767, which leaves room above the
            // circles, whose upper edge is at 800 - 15 = 785.
            cairo_move_to(cr, 50, 130 + line * 13);
            const std::string text = "Page " + std::to_string(page + 1) + ", line " +
                                     std::to_string(line + 1) +
                                     ": the quick brown fox jumps over the lazy dog 0123456789";
            cairo_show_text(cr, text.c_str());
        }
        for (int shape = 0; shape < 12; ++shape) {
            cairo_arc(cr, 70 + shape * 40, 800, 15, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, shape / 12.0, 0.5, 1 - shape / 12.0, 0.7);
            // Keeps the path after filling so that the stroke below can outline the same circle.
            // cairo_stroke then clears it for the next one.
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
        // Emits the finished page and starts an empty one, which is how the loop arrives at 20
        // pages.
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes the remaining PDF structure and closes the file, so the document is
    // complete on disk before it is read.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

// Writes the document while being constructed. The scratch folder is declared first because the
// path is built from it, and it lives as long as the static object that holds it.
struct STInputs {
    STInputs() {
        file = (scratch.Path() / "report.pdf").string();
        WriteDocument(file);
    }
    CScratchFolder scratch;
    std::string file;
};

STInputs& Inputs() {
    static STInputs inputs;
    return inputs;
}

void PdfModule(benchmark::State& state) {
    qxhost::Services services;
    qxhost::RegisterPdfComponent(services);
    // The global services pointer is set before the proxy is created, since the PDF component is
    // reached through the services. They live on this function's stack, so the pointer is cleared
    // again at the end, after the singletons have been released.
    gpVMServices = &services;
    // Widens the path byte by byte, which is correct for ASCII paths. This first call to Inputs
    // also writes the document, ahead of the timed loop.
    const std::u16string name(Inputs().file.begin(), Inputs().file.end());
    // Points become pixels at 150 / 72 and are rounded up: 595 gives 1239.6 and so 1240, 842 gives
    // 1754.2 and so 1755.
    const SIZE size{static_cast<LONG>(std::ceil(kPageWidth * kDpi / 72)),
                    static_cast<LONG>(std::ceil(kPageHeight * kDpi / 72))};
    for (auto _ : state) {
        CPicture* proxy = pNewPictureProxy(nullptr);
        // A failed load gives a null page instead of a rendering attempt, and the check below then
        // reports it.
        CPicture* page = proxy->bLoadFromFile(name.c_str(), 0, nullptr)
                             ? proxy->pToBitmapPicture(nullptr, &size, 0, 0)
                             : nullptr;
        CMemBlock png;
        // The conditions are tested from left to right, so a null page is not asked to save. An
        // empty PNG counts as a failure too.
        if (page == nullptr || !page->bSaveToMemory(&png, nullptr, nullptr) ||
            png.nGetSize() == 0) {
            state.SkipWithError("the page did not render");
        }
        benchmark::DoNotOptimize(png.pGetData());
        // SkipWithError does not leave the current iteration, so this point is also reached with a
        // null page. The proxy is released in both cases.
        if (page != nullptr) page->Release();
        proxy->Release();
    }
    ReleaseModuleSingletons();
    gpVMServices = nullptr;
}

// pdftocairo's best run in seconds, or -1 when it is not installed or fails.
double PeerBest() {
    // With -singlefile pdftocairo appends .png to this name and adds no page number.
    const std::string output = (Inputs().scratch.Path() / "page").string();
    // -f 1 -l 1 limits the work to the first page, and the quotes keep paths with spaces in one
    // piece. Error output is discarded, so a missing program leaves no message in the report.
    const std::string command = "pdftocairo -png -r 150 -f 1 -l 1 -singlefile '" + Inputs().file +
                                "' '" + output + "' 2>/dev/null";
    return qx_bench::dBestCommandSeconds(command, kRepetitions);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("document: %d A4 pages, page 1 at %.0f dpi\n", kPages, kDpi);
    qx_bench::RegisterRuns("pdf_page/module", PdfModule, kRepetitions);
    CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    const double module = times.At("pdf_page/module");
    // Runs after the module's benchmark has finished, so the child processes do not compete with
    // it for the processor.
    const double peer = PeerBest();
    std::printf("\n%-34s %12s %14s %8s\n", "case", "module (ms)", "pdftocairo", "ratio");
    // A ratio is printed only when both times are positive. With 0.080 s for the module and 0.100
    // s for pdftocairo the row shows 80.0, 100.0 and 0.80; otherwise the peer column reads "not
    // run".
    if (peer > 0 && module > 0) {
        std::printf("%-34s %12.1f %14.1f %8.2f\n", "PDF page 1 to PNG, 150 dpi", module * 1e3,
                    peer * 1e3, module / peer);
    } else {
        std::printf("%-34s %12.1f %14s %8s\n", "PDF page 1 to PNG, 150 dpi", module * 1e3,
                    "not run", "-");
    }
    return 0;
}
