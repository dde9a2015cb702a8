// Rendering SVG documents at their own size through the module (the SVG picture over the host's
// XML component: load, draw on a 32-bit GDI+ bitmap, write the PNG into memory) beside
// rsvg-convert writing the PNG file, in a child process; the best run of each, then the ratio.
//
// Usage: svg_render_bench [benchmark flags] [DOCUMENT.svg ...]
// Without documents, every generator in bench/svg_documents/ (NAME.py, run as
// "python3 NAME.py OUTPUT.svg") writes one into a scratch folder and that is rendered.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/picture.h"
#include "foundation/held_reference.h"
#include "foundation/mem_block.h"
#include "foundation/vm_links.h"
#include "host/components/xml_manager.h"
#include "host/vm/services.h"
#include "svg/svg_picture.h"

namespace {

using namespace qx_bench;

constexpr int kRepetitions = 3;

struct STDocument {
    std::string name;  // the case's name: the file's stem
    std::string path;
    SIZE size{0, 0};
};

// Paths go into single-quoted shell words; a quote in one is refused rather than escaped.
bool bShellSafe(const std::string& path) {
    return path.find('\'') == std::string::npos;
}

std::vector<STDocument> GenerateDocuments(const CScratchFolder& scratch) {
    std::vector<std::filesystem::path> generators;
    for (const auto& entry : std::filesystem::directory_iterator(QX_BENCH_SVG_DOCUMENTS))
        if (entry.path().extension() == ".py") generators.push_back(entry.path());
    std::sort(generators.begin(), generators.end());
    std::vector<STDocument> documents;
    for (const auto& generator : generators) {
        const std::string output = (scratch.Path() / (generator.stem().string() + ".svg")).string();
        const std::string command =
            std::string(QX_PEER_PYTHON) + " '" + generator.string() + "' '" + output + "'";
        if (!bShellSafe(generator.string()) || std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "%s wrote no document\n", generator.string().c_str());
            continue;
        }
        documents.push_back({generator.stem().string(), output});
    }
    return documents;
}

// The picture of a loaded document, or null.
Held<CSvgPicture> Load(const std::string& path) {
    const std::u16string name(path.begin(), path.end());
    Held<CSvgPicture> picture(new CSvgPicture(nullptr));
    picture->AddRef();  // pictures start without a reference
    if (!picture->bLoadFromFile(name.c_str(), 0, nullptr)) picture.reset();
    return picture;
}

void RenderWithModule(benchmark::State& state, const STDocument* document) {
    CDrawServices services(nullptr);
    for (auto _ : state) {
        Held<CSvgPicture> picture = Load(document->path);
        Held<IDrawContext> context(picture ? services.pCreateBitmapContext(&document->size, 4, 0x04)
                                           : nullptr);
        Held<CPicture> bitmap(
            context ? picture->pToBitmapPicture(context.get(), &document->size, 2, 0) : nullptr);
        CMemBlock png;
        if (!bitmap || !bitmap->bSaveToMemory(&png, nullptr, nullptr) || png.nGetSize() == 0)
            state.SkipWithError("the document did not render");
        benchmark::DoNotOptimize(png.pGetData());
    }
}

double PeerBest(const STDocument& document, const CScratchFolder& scratch) {
    const std::string output = (scratch.Path() / (document.name + ".rsvg.png")).string();
    const std::string command = "rsvg-convert -w " + std::to_string(document.size.cx) + " -h " +
                                std::to_string(document.size.cy) + " -o '" + output + "' '" +
                                document.path + "' 2>/dev/null";
    return dBestCommandSeconds(command, kRepetitions);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qxhost::Services host;
    qxhost::RegisterXmlComponent(host);
    gpVMServices = &host;

    CScratchFolder scratch;
    std::vector<STDocument> documents;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        documents.push_back({path.stem().string(), path.string()});
    }
    if (documents.empty()) documents = GenerateDocuments(scratch);

    std::vector<STDocument> ready;
    for (STDocument& document : documents) {
        Held<CSvgPicture> picture = bShellSafe(document.path) ? Load(document.path) : nullptr;
        if (!picture || picture->nGetWidth() <= 0 || picture->nGetHeight() <= 0) {
            std::fprintf(stderr, "%s: not an SVG document with a size\n", document.path.c_str());
            continue;
        }
        document.size = SIZE{picture->nGetWidth(), picture->nGetHeight()};
        ready.push_back(document);
    }
    for (const STDocument& document : ready) {
        std::printf("document %s: %ld x %ld, %ju bytes\n", document.name.c_str(),
                    static_cast<long>(document.size.cx), static_cast<long>(document.size.cy),
                    static_cast<uintmax_t>(std::filesystem::file_size(document.path)));
        benchmark::RegisterBenchmark(("svg_render/" + document.name).c_str(), RenderWithModule,
                                     &document)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(false);
    }
    CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    std::printf("\n%-30s %12s %14s %8s\n", "document", "module (ms)", "rsvg-convert", "ratio");
    for (const STDocument& document : ready) {
        const double module = times.At("svg_render/" + document.name);
        const double peer = PeerBest(document, scratch);
        if (peer > 0 && module > 0)
            std::printf("%-30s %12.1f %14.1f %8.2f\n", document.name.c_str(), module * 1e3,
                        peer * 1e3, module / peer);
        else
            std::printf("%-30s %12.1f %14s %8s\n", document.name.c_str(), module * 1e3, "not run",
                        "-");
    }
    gpVMServices = nullptr;
    return 0;
}
