// Reducing a 4000 x 3000 photo-like picture to 256 colours through hReduceDibColors, beside
// Pillow's fast octree and ImageMagick (convert -colors 256 +dither, its process and files
// included), with the mean colour error of each; and turning it by 90 and 30 degrees through
// a raster image (nearest sampling, same size) beside Pillow.

#include <cmath>

#include "bench_support.h"
#include "codecs/dib/global_block.h"
#include "codecs/dib/reduce_dib_colours.h"
#include "codecs/png/png_writer.h"
#include "codecs/raster/raster_image.h"

namespace {

using namespace qx_bench;

constexpr int kRepetitions = 3;
// Reaches the module and the Pillow process from here, but the "30 degrees" label in main is plain
// text and has to be changed by hand.
constexpr float kDegrees = 30.0f;

const std::vector<uint8_t>& Photo() {
    // Kept for the life of the program, so pointers into the rows stay valid wherever they are
    // used.
    static const std::vector<uint8_t> rows = PhotoPixels(kPhotoWidth, kPhotoHeight);
    return rows;
}

// Mean absolute difference per channel between the photo and an 8-bit reduced DIB.
double nMeanError(HGLOBAL reduced) {
    CGlobalLock lock(reduced);
    if (lock.pData() == nullptr) return -1;
    BITMAPINFOHEADER header{};
    // Copied out so that the fields are read from a properly typed and aligned object.
    std::memcpy(&header, lock.pData(), sizeof header);
    const auto* table = reinterpret_cast<const RGBQUAD*>(lock.pData() + sizeof header);
    // The indexes follow the colour table at 4 bytes an entry, so biClrUsed must hold the real
    // number of entries. With 256 colours they start at 40 + 1024 = 1064.
    const uint8_t* indexes = lock.pData() + sizeof header + 4 * header.biClrUsed;
    const size_t sourceStride = nStride(kPhotoWidth, 3);
    const size_t stride = nStride(kPhotoWidth, 1);
    // 32 bits would not be enough: 4000 x 3000 pixels with 3 channels and a difference of up to
    // 255 can add up to 9,180,000,000.
    uint64_t sum = 0;
    for (int32_t y = 0; y < kPhotoHeight; ++y) {
        for (int32_t x = 0; x < kPhotoWidth; ++x) {
            // The same y addresses both pictures, which relies on the reduced DIB keeping the
            // bottom-up row order of the source.
            const uint8_t* pixel = Photo().data() + y * sourceStride + x * 3;
            const RGBQUAD& entry = table[indexes[y * stride + x]];
            // Bytes are promoted to int before the subtraction, so a negative difference reaches
            // abs intact. The photo stores blue first.
            sum += std::abs(pixel[0] - entry.rgbBlue) + std::abs(pixel[1] - entry.rgbGreen) +
                   std::abs(pixel[2] - entry.rgbRed);
        }
    }
    return double(sum) / (3.0 * kPhotoWidth * kPhotoHeight);
}

// Carries the error from the benchmark to the table in main. It holds the value of the latest
// iteration.
double g_moduleError = -1;

void QuantizeModule(benchmark::State& state) {
    CGlobalPackedDib dib(Photo(), kPhotoWidth, kPhotoHeight, 24);
    for (auto _ : state) {
        // The block owns the handle and frees it at the end of the iteration.
        CGlobalBlock reduced(hReduceDibColors(dib.hGet(), 256, 0xADC0DE));
        if (reduced.hGet() == nullptr) return state.SkipWithError("reduction failed");
        // Measuring the error visits each pixel and would swamp the reduction, so the clock is
        // stopped for it.
        state.PauseTiming();
        g_moduleError = nMeanError(reduced.hGet());
        state.ResumeTiming();
    }
}

const CRasterImage& PhotoRaster() {
    static const CRasterImage* image = [] {
        static CRasterImage raster;
        // The result is not looked at here: main tests bIsEmpty before any benchmark runs.
        raster.bCreateFromPixels(Photo().data(), kPhotoWidth, kPhotoHeight, 24,
                                 static_cast<int32_t>(nStride(kPhotoWidth, 3)));
        return &raster;
    }();
    return *image;
}

void Rotate(benchmark::State& state, float degrees) {
    for (auto _ : state) {
        state.PauseTiming();
        // bRotateKeepSize changes the raster it is called on, so each iteration turns a copy, made
        // while the clock is stopped. The shared raster stays upright.
        CRasterImage copy(PhotoRaster(), true);
        state.ResumeTiming();
        if (!copy.bRotateKeepSize(degrees, nullptr)) return state.SkipWithError("rotate failed");
    }
}

void Rotate90Module(benchmark::State& state) {
    Rotate(state, 90.0f);
}

void RotateModule(benchmark::State& state) {
    Rotate(state, kDegrees);
}

// Encodes the same rows for the child process, so that the other tools start from identical
// pixels.
std::vector<uint8_t> PhotoPng() {
    CWriteStream out;
    bWriteRowsAsPng(out.pGet(), Photo().data(), kPhotoWidth, kPhotoHeight, false);
    return out.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Besides the check, this first use builds the photo and its raster before the timing starts.
    if (PhotoRaster().bIsEmpty()) {
        std::fprintf(stderr, "the photo could not be made\n");
        return 1;
    }
    qx_bench::RegisterRuns("quantize/module", QuantizeModule, kRepetitions);
    qx_bench::RegisterRuns("rotate90/module", Rotate90Module, kRepetitions);
    qx_bench::RegisterRuns("rotate/module", RotateModule, kRepetitions);
    CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    CScratchFolder scratch;
    std::map<std::string, double> peer;
    if (!scratch.Path().empty()) {
        // The angle and the repetition count travel as text arguments, the angle as "30.000000".
        peer = RunPeer({"quantize", scratch.Write("photo.png", PhotoPng()),
                        std::to_string(kDegrees), std::to_string(kRepetitions)});
    }
    PrintRatios(times.Best(), peer,
                {{"256 colours", "quantize/module", "", "quantize"},
                 {"rotate 90 degrees", "rotate90/module", "", "rotate90"},
                 {"rotate 30 degrees", "rotate/module", "", "rotate"}});
    // Times and errors side by side; "-" where a peer did not run.
    const auto value = [](const std::map<std::string, double>& from, const char* name,
                          double scale) {
        // A missing result keeps the dash. The scale turns seconds into milliseconds, 0.5 into
        // 500.00, and is 1 for the errors.
        const auto found = from.find(name);
        char text[32] = "-";
        if (found != from.end()) std::snprintf(text, sizeof text, "%.2f", found->second * scale);
        return std::string(text);
    };
    // The module's error joins a copy of the peer results, so the same lookup can print it and the
    // peer map stays unchanged.
    std::map<std::string, double> errors = peer;
    errors["module_error"] = g_moduleError;
    std::printf("\n%-22s %10s %10s %12s\n", "256 colours", "module", "Pillow", "ImageMagick");
    std::printf("%-22s %10s %10s %12s\n", "time (ms)",
                value(times.Best(), "quantize/module", 1e3).c_str(),
                value(peer, "quantize", 1e3).c_str(), value(peer, "magick", 1e3).c_str());
    std::printf("%-22s %10s %10s %12s\n", "mean error (0..255)",
                value(errors, "module_error", 1).c_str(), value(peer, "quantize_error", 1).c_str(),
                value(peer, "magick_error", 1).c_str());
    return 0;
}
