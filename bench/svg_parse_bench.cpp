// Loading an SVG document of 50,000 paths (about 5 MB): through the module (the SVG picture
// over the host's XML component, its size read, then every path's data read into a drawing
// path) beside rsvg-convert of the same file to a 1 x 1 PNG, in a child process; the best
// run of each, then the ratio.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "draw/model/draw_path.h"
#include "foundation/held_reference.h"
#include "foundation/vm_links.h"
#include "host/components/xml_manager.h"
#include "host/vm/services.h"
#include "svg/svg_path_data.h"
#include "svg/svg_picture.h"
#include "vm/protocol/xml_components.h"

namespace {

using namespace qx_bench;

constexpr int kRepetitions = 5;
constexpr int kPaths = 50'000;

// Paths of lines, cubics and arcs, coordinates with one decimal, as drawing tools write them.
std::vector<uint8_t> MakeDocument() {
    std::mt19937 random(33);
    std::uniform_int_distribution<int> coordinate(0, 9999);
    const auto number = [&] {
        const int value = coordinate(random);
        return std::to_string(value / 10) + "." + std::to_string(value % 10);
    };
    std::string text =
        "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" "
        "height=\"1000\" viewBox=\"0 0 1000 1000\">\n";
    for (int i = 0; i < kPaths; ++i) {
        text += "<path fill=\"#" + std::to_string(100 + i % 800) + "\" d=\"M" + number() + " " +
                number() + "L" + number() + " " + number() + "C" + number() + " " + number() + " " +
                number() + " " + number() + " " + number() + " " + number() + "A20 10 30 0 1 " +
                number() + " " + number() + "z\"/>\n";
    }
    text += "</svg>\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct STInputs {
    STInputs() {
        const std::vector<uint8_t> document = MakeDocument();
        bytes = document.size();
        file = scratch.Write("paths.svg", document);
    }
    CScratchFolder scratch;
    std::string file;
    size_t bytes = 0;
};

STInputs& Inputs() {
    static STInputs inputs;
    return inputs;
}

// Every element below the root, depth first, with its path data read.
size_t ReadAllPaths(IXmlNode* root) {
    size_t commands = 0;
    std::vector<IXmlNode*> pending;
    if (IXmlNode* first = root->pGetChild(0, kXmlMaskElements)) pending.push_back(first);
    while (!pending.empty()) {
        IXmlNode* node = pending.back();
        if (const char* d = node->pGetAttribute("d")) {
            CDrawPath path;
            ParseSvgPathData(&path, d);
            commands += static_cast<size_t>(path.nGetCommandCount());
        }
        if (IXmlNode* child = node->pGetChild(0, kXmlMaskElements)) {
            pending.push_back(child);
            continue;
        }
        while (!pending.empty() && !pending.back()->bMoveToNextSibling(kXmlMaskElements, 0)) {
            pending.back()->Release();
            pending.pop_back();
        }
    }
    return commands;
}

void SvgModule(benchmark::State& state) {
    qxhost::Services services;
    qxhost::RegisterXmlComponent(services);
    gpVMServices = &services;
    const std::u16string name(Inputs().file.begin(), Inputs().file.end());
    for (auto _ : state) {
        auto* picture = new CSvgPicture(nullptr);
        picture->AddRef();
        const bool loaded = picture->bLoadFromFile(name.c_str(), 0, nullptr);
        double size[2] = {};
        picture->GetDocumentSize(size);
        Held<IXmlNode> root(picture->pFindRoot());
        const size_t commands = loaded && root ? ReadAllPaths(root.get()) : 0;
        if (commands == 0) state.SkipWithError("the document did not load");
        benchmark::DoNotOptimize(commands);
        picture->Release();
    }
    gpVMServices = nullptr;
}

// rsvg-convert's best run in seconds, or -1 when it is not installed or fails.
double PeerBest() {
    const std::string output = (Inputs().scratch.Path() / "one.png").string();
    const std::string command =
        "rsvg-convert -w 1 -h 1 -o '" + output + "' '" + Inputs().file + "' 2>/dev/null";
    return qx_bench::dBestCommandSeconds(command, kRepetitions);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("document: %d paths, %zu bytes\n", kPaths, Inputs().bytes);
    qx_bench::RegisterRuns("svg_load/module", SvgModule, kRepetitions);
    CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    const double module = times.At("svg_load/module");
    const double peer = PeerBest();
    std::printf("\n%-34s %12s %14s %8s\n", "case", "module (ms)", "rsvg-convert", "ratio");
    if (peer > 0 && module > 0) {
        std::printf("%-34s %12.1f %14.1f %8.2f\n", "SVG load, size and path data", module * 1e3,
                    peer * 1e3, module / peer);
    } else {
        std::printf("%-34s %12.1f %14s %8s\n", "SVG load, size and path data", module * 1e3,
                    "not run", "-");
    }
    return 0;
}
