// Resampling a 4000 x 3000 photo-like picture to 1000 x 750 and rotating it by 30 degrees
// (bilinear, same size) through the module's bitmap-effects object, beside the same two
// operations in Pillow in a child process; the best run of each, then the ratios.

#include "bench_support.h"
#include "codecs/png/png_writer.h"
#include "draw/bitmap_effects.h"
#include "draw/picture.h"
#include "draw/picture_factories.h"
#include "foundation/xerror.h"

namespace {

using namespace qx_bench;

constexpr int kRepetitions = 5;
constexpr SIZE kResampled{1000, 750};
constexpr double kDegrees = 30.0;

// Ends ownership through the reference count instead of delete. A unique_ptr skips its deleter
// when it holds null, so a failed call can be wrapped straight away and tested afterwards.
struct ReleasePicture {
    void operator()(CPicture* picture) const { picture->Release(); }
};
using PicturePtr = std::unique_ptr<CPicture, ReleasePicture>;
struct ReleaseEffects {
    void operator()(CBitmapEffects* effects) const { effects->Release(); }
};
using EffectsPtr = std::unique_ptr<CBitmapEffects, ReleaseEffects>;

// Encoded on the first call and kept, so the picture loaded here and the file handed to the child
// process come from the same bytes.
const std::vector<uint8_t>& PhotoPng() {
    static const std::vector<uint8_t> png = [] {
        const auto rows = PhotoPixels(kPhotoWidth, kPhotoHeight);
        CWriteStream out;
        bWriteRowsAsPng(out.pGet(), rows.data(), kPhotoWidth, kPhotoHeight, false);
        return out.Bytes();
    }();
    return png;
}

// The photo as the module holds a loaded image: a library picture over the decoded DIB.
CPicture* pPhotoPicture() {
    // Loaded on the first call, which main makes before it registers the runs, so neither building
    // nor decoding the photo is timed. A failed load is kept as null and not tried again.
    static const PicturePtr picture = [] {
        PicturePtr loaded(pNewLibraryPicture(nullptr));
        CReadStream stream(PhotoPng());
        _CXErrorModule61 error;
        if (loaded == nullptr || !loaded->bLoadFromStream(stream.pGet(), 0, &error))
            return PicturePtr();
        return loaded;
    }();
    // The pointer is borrowed: the static owner keeps the reference, so callers must not release
    // it.
    return picture.get();
}

void ResizeModule(benchmark::State& state) {
    CPicture* photo = pPhotoPicture();
    // Made once, ahead of the loop, to keep its creation out of the timing. A missing photo also
    // ends up as a null effects object and takes the same error exit.
    EffectsPtr effects(photo ? photo->pCreateBitmapEffects(nullptr, 0, nullptr) : nullptr);
    if (effects == nullptr) return state.SkipWithError("no effects object");
    for (auto _ : state) {
        PicturePtr resized(effects->pResample(&kResampled, 1, 0));
        if (resized == nullptr || resized->nGetWidth() != kResampled.cx)
            return state.SkipWithError("resample failed");
    }
}

void RotateModule(benchmark::State& state) {
    CPicture* photo = pPhotoPicture();
    EffectsPtr effects(photo ? photo->pCreateBitmapEffects(nullptr, 0, nullptr) : nullptr);
    if (effects == nullptr) return state.SkipWithError("no effects object");
    const PackedColour black{0, 0, 0, 255};
    for (auto _ : state) {
        // Flags 1: bilinear, the picture's own size.
        PicturePtr rotated(effects->pRotate(kDegrees, &black, nullptr, nullptr, 1, 0));
        // The width shows that the canvas was not enlarged: holding the whole turned picture would
        // take about 4000 x cos 30 + 3000 x sin 30 = 4964 pixels across, and that would fail here.
        if (rotated == nullptr || rotated->nGetWidth() != kPhotoWidth)
            return state.SkipWithError("rotate failed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (pPhotoPicture() == nullptr) {
        std::fprintf(stderr, "the photo could not be loaded\n");
        return 1;
    }
    qx_bench::RegisterRuns("resize/module", ResizeModule, kRepetitions);
    qx_bench::RegisterRuns("rotate/module", RotateModule, kRepetitions);
    CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    CScratchFolder scratch;
    std::map<std::string, double> peer;
    // Without a scratch folder the map stays empty and the module's times are still passed on for
    // printing.
    if (!scratch.Path().empty()) {
        // Size, angle and repetitions come from the constants the module's runs use, so a change
        // to one of them reaches both sides.
        peer = RunPeer({"geometry", scratch.Write("photo.png", PhotoPng()),
                        std::to_string(kResampled.cx), std::to_string(kResampled.cy),
                        std::to_string(kDegrees), std::to_string(kRepetitions)});
    }
    PrintRatios(times.Best(), peer,
                {{"resize to 1000 x 750", "resize/module", "", "resize"},
                 {"rotate 30 degrees", "rotate/module", "", "rotate"}});
    return 0;
}
