// Rendering a filter-heavy SVG document (200 rectangles at 1000 x 1000, each with a drop
// shadow or a blur) through the module onto a 32-bit bitmap, beside rsvg-convert rendering the
// same file to a 1000 x 1000 PNG in a child process (process start and PNG writing included);
// the best run of each, then the ratio.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "foundation/held_reference.h"
#include "foundation/vm_links.h"
#include "host/components/xml_manager.h"
#include "host/vm/services.h"
#include "svg/svg_picture.h"

namespace {

using namespace qx_bench;

constexpr int kRepetitions = 3;
constexpr int kShapes = 200;
constexpr int kSide = 1000;

// The fixed seed makes a build produce the same document on each run, so times from separate runs
// can be compared.
std::vector<uint8_t> MakeDocument() {
    std::mt19937 random(35);
    // A rectangle starts at 880 at the latest and is at most 110 long, so its far edge stays
    // within 990 of the 1000 units.
    std::uniform_int_distribution<int> position(0, kSide - 120);
    std::uniform_int_distribution<int> extent(30, 110);
    std::string text =
        "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" "
        "height=\"1000\" viewBox=\"0 0 1000 1000\">\n<defs>\n"
        "<filter id=\"shadow\"><feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"3\" "
        "result=\"blur\"/><feOffset in=\"blur\" dx=\"4\" dy=\"4\" result=\"off\"/>"
        "<feMerge><feMergeNode in=\"off\"/><feMergeNode in=\"SourceGraphic\"/></feMerge>"
        "</filter>\n"
        "<filter id=\"blur\"><feGaussianBlur stdDeviation=\"2 4\"/></filter>\n</defs>\n";
    // The fill number runs from 100 to 899, so it has three digits and reads as a short hex
    // colour: shape 1 gets #137, shape 22 gets 100 + 814 % 800 = #114. Even shapes take the shadow
    // and odd ones the blur, 100 of each.
    for (int i = 0; i < kShapes; ++i) {
        text += "<rect x=\"" + std::to_string(position(random)) + "\" y=\"" +
                std::to_string(position(random)) + "\" width=\"" + std::to_string(extent(random)) +
                "\" height=\"" + std::to_string(extent(random)) + "\" fill=\"#" +
                std::to_string(100 + (i * 37) % 800) + "\" filter=\"url(#" +
                (i % 2 == 0 ? "shadow" : "blur") + ")\"/>\n";
    }
    text += "</svg>\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct STInputs {
    // The members are built before this body runs, so the folder exists when the document is
    // written into it.
    STInputs() { file = scratch.Write("filters.svg", MakeDocument()); }
    CScratchFolder scratch;
    std::string file;
};

STInputs& Inputs() {
    // Lives until the program exits, because the peer reads the file and writes its PNG in the
    // same folder after the module's runs are over.
    static STInputs inputs;
    return inputs;
}

void SvgFiltersModule(benchmark::State& state) {
    qxhost::Services services;
    qxhost::RegisterXmlComponent(services);
    // The global points at a local object, so it is set before the picture loads and cleared
    // before this function returns. The picture is released in between, while the services still
    // exist.
    gpVMServices = &services;
    const std::u16string name(Inputs().file.begin(), Inputs().file.end());
    auto* picture = new CSvgPicture(nullptr);
    picture->AddRef();
    // A skip reported before the loop makes the loop run zero times, so control still reaches the
    // release and the clearing below.
    if (!picture->bLoadFromFile(name.c_str(), 0, nullptr))
        state.SkipWithError("the document did not load");
    CDrawServices draw(nullptr);
    const SIZE size{kSide, kSide};
    for (auto _ : state) {
        // A new bitmap for each pass keeps one rendering from drawing over the last; creating it
        // is part of the measured time.
        Held<IDrawContext> context(
            draw.pCreateBitmapContext(&size, draw_bitmap_types::kGdiPlusArgb32, 0));
        if (!context || picture->RenderAt(context.get(), 1, 1, nullptr) != 1)
            state.SkipWithError("the document did not render");
    }
    picture->Release();
    gpVMServices = nullptr;
}

// rsvg-convert's best run in seconds, or -1 when it is not installed or fails.
double PeerBest() {
    const std::string output = (Inputs().scratch.Path() / "filters.png").string();
    // The single quotes keep spaces in the paths intact, but a path holding a quote itself would
    // break the command. Error output is dropped so that a missing tool does not clutter the
    // table.
    const std::string command =
        "rsvg-convert -w 1000 -h 1000 -o '" + output + "' '" + Inputs().file + "' 2>/dev/null";
    return dBestCommandSeconds(command, kRepetitions);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("document: %d rectangles with shadows and blurs at %d x %d\n", kShapes, kSide,
                kSide);
    RegisterRuns("svg_filters/module", SvgFiltersModule, kRepetitions);
    CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    const double module = times.At("svg_filters/module");
    const double peer = PeerBest();
    std::printf("\n%-34s %12s %14s %8s\n", "case", "module (ms)", "rsvg-convert", "ratio");
    // Both times must be positive before dividing; the peer's -1 leads to the "not run" row. Times
    // are in seconds: 0.25 against 0.1 prints 250.0, 100.0 and a ratio of 2.50, where more than 1
    // means the module is slower.
    if (peer > 0 && module > 0) {
        std::printf("%-34s %12.1f %14.1f %8.2f\n", "SVG filters, 200 shapes", module * 1e3,
                    peer * 1e3, module / peer);
    } else {
        std::printf("%-34s %12.1f %14s %8s\n", "SVG filters, 200 shapes", module * 1e3, "not run",
                    "-");
    }
    return 0;
}
