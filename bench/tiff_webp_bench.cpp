// TIFF (LZW) and lossy WEBP decoding of a 4000 x 3000 photo-like picture: through the module
// (the TIFF and WEBP codec classes), through libtiff and libwebp called directly for the same
// work (libtiff's RGBA reader from memory, libwebp into bottom-up B, G, R rows), and through
// Pillow in a child process; the best run of each, then the ratios.
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <cstdio>

#include "bench_support.h"
#include "codecs/tiff_codec.h"
#include "codecs/webp_codec.h"

namespace {

using namespace qx_bench;

constexpr int kRepetitions = 5;
constexpr float kWebpQuality = 85.0f;

// libtiff's client procedures over a byte vector, for the direct calls.
struct STMemoryFile {
    // Borrowed: the vector has to outlive the TIFF handle that works on it.
    std::vector<uint8_t>* bytes;
    toff_t at = 0;
};

tmsize_t MemRead(thandle_t h, void* buffer, tmsize_t size) {
    auto* f = static_cast<STMemoryFile*>(h);
    // A seek may leave the position past the end, and the test then gives 0 instead of letting the
    // unsigned subtraction wrap. With 100 bytes, position 90 and a request for 20, the read
    // returns 10.
    const toff_t left = f->at < f->bytes->size() ? f->bytes->size() - f->at : 0;
    const tmsize_t n = static_cast<tmsize_t>(std::min<toff_t>(left, static_cast<toff_t>(size)));
    std::memcpy(buffer, f->bytes->data() + f->at, static_cast<size_t>(n));
    f->at += static_cast<toff_t>(n);
    return n;
}

tmsize_t MemWrite(thandle_t h, void* buffer, tmsize_t size) {
    auto* f = static_cast<STMemoryFile*>(h);
    // Grows the vector only when the write passes its end. libtiff also goes back to fill in
    // offsets it wrote earlier, and such a write must leave the bytes behind it in place.
    if (f->at + static_cast<toff_t>(size) > f->bytes->size()) f->bytes->resize(f->at + size);
    std::memcpy(f->bytes->data() + f->at, buffer, static_cast<size_t>(size));
    f->at += static_cast<toff_t>(size);
    return size;
}

toff_t MemSeek(thandle_t h, toff_t offset, int whence) {
    auto* f = static_cast<STMemoryFile*>(h);
    // toff_t is unsigned, so a backward step arrives as a wrapped value and the addition wraps it
    // back to the right position.
    const toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : f->bytes->size();
    f->at = base + offset;
    return f->at;
}

int MemClose(thandle_t) {
    // Nothing to free: the caller owns both the file object and its bytes.
    return 0;
}
toff_t MemSize(thandle_t h) {
    return static_cast<STMemoryFile*>(h)->bytes->size();
}
int MemMap(thandle_t, void**, toff_t*) {
    // Zero tells libtiff that the file can't be mapped, so it uses the read and seek procedures
    // instead, and the unmap procedure has no work.
    return 0;
}
void MemUnmap(thandle_t, void*, toff_t) {}

// The file object itself becomes the client handle, so it must stay alive and in place until
// TIFFClose.
TIFF* OpenMemory(STMemoryFile* file, const char* mode) {
    return TIFFClientOpen("bench", mode, file, MemRead, MemWrite, MemSeek, MemClose, MemSize,
                          MemMap, MemUnmap);
}

struct STInputs {
    std::vector<uint8_t> tiff;
    std::vector<uint8_t> webp;
};

std::vector<uint8_t> EncodeTiff(const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> bytes;
    STMemoryFile file{&bytes};
    TIFF* tiff = OpenMemory(&file, "w");
    if (tiff == nullptr) return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kPhotoWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kPhotoHeight);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Predictor 2 stores each sample as its difference from the same channel one pixel to the
    // left: 100, 102, 103 becomes 100, 2, 1, which gives LZW more repetition. The tag belongs to
    // the codec, so the compression has to be set first.
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, 2);
    // 3000 rows make 188 strips, the last with 8 rows.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    const size_t stride = nStride(kPhotoWidth, 3);
    std::vector<uint8_t> rgb(static_cast<size_t>(kPhotoWidth) * 3);
    for (int32_t y = 0; y < kPhotoHeight; ++y) {
        // The source rows run bottom-up while TIFF scanlines are written from the top, so scanline
        // 0 comes from row 2999. The loop below also swaps blue and red.
        const uint8_t* bgr = rows.data() + stride * (kPhotoHeight - 1 - y);
        for (int32_t x = 0; x < kPhotoWidth; ++x) {
            rgb[x * 3] = bgr[x * 3 + 2];
            rgb[x * 3 + 1] = bgr[x * 3 + 1];
            rgb[x * 3 + 2] = bgr[x * 3];
        }
        TIFFWriteScanline(tiff, rgb.data(), static_cast<uint32_t>(y), 0);
    }
    // Closing writes out the pending strip and the directory, so the vector is a complete file
    // only after this call.
    TIFFClose(tiff);
    return bytes;
}

const STInputs& Inputs() {
    // Encoded once; main asks for the inputs before running the benchmarks, which keeps the
    // encoding out of the timings.
    static const STInputs inputs = [] {
        STInputs made;
        const std::vector<uint8_t> rows = PhotoPixels(kPhotoWidth, kPhotoHeight);
        made.tiff = EncodeTiff(rows);
        // WebP takes top-down rows: start at the last row with a negative stride.
        const int stride = static_cast<int>(nStride(kPhotoWidth, 3));
        uint8_t* out = nullptr;
        const size_t size =
            WebPEncodeBGR(rows.data() + static_cast<size_t>(stride) * (kPhotoHeight - 1),
                          kPhotoWidth, kPhotoHeight, -stride, kWebpQuality, &out);
        // The buffer belongs to libwebp, so its bytes are copied before WebPFree. A failed encode
        // reports size 0 and leaves an empty file for the decoders to reject.
        made.webp.assign(out, out + size);
        WebPFree(out);
        return made;
    }();
    return inputs;
}

struct ReleaseImage {
    void operator()(CImage* image) const { image->Release(); }
};

void Fail(benchmark::State& state, const char* what) {
    state.SkipWithError(what);
}

template <typename TCodec>
void DecodeModule(benchmark::State& state, const std::vector<uint8_t>& file) {
    for (auto _ : state) {
        // A new codec object and stream for each pass, so no decoded picture carries over;
        // construction and release are timed along with the decoding.
        std::unique_ptr<CImage, ReleaseImage> image(new TCodec(nullptr));
        CReadStream stream(file);
        // Marking the run as skipped does not leave the loop, so the return is needed.
        if (!image->bLoadFromStream(stream.pGet(), 1, nullptr)) return Fail(state, "decode failed");
    }
}

void TiffModule(benchmark::State& state) {
    DecodeModule<CCodecTiff>(state, Inputs().tiff);
}

void WebpModule(benchmark::State& state) {
    DecodeModule<CCodecWebp>(state, Inputs().webp);
}

void TiffLibtiff(benchmark::State& state) {
    // The client procedures take a writable vector, hence a copy of the constant input, made
    // outside the timed loop.
    std::vector<uint8_t> bytes = Inputs().tiff;
    for (auto _ : state) {
        STMemoryFile file{&bytes};
        TIFF* tiff = OpenMemory(&file, "r");
        // 4000 x 3000 pixels of 4 bytes, 48 million bytes, allocated anew and zeroed in each timed
        // pass.
        std::vector<uint32_t> raster(static_cast<size_t>(kPhotoWidth) * kPhotoHeight);
        // The final 1 makes libtiff stop at the first error, so a partly decoded picture counts as
        // a failure.
        const bool ok =
            tiff && TIFFReadRGBAImage(tiff, kPhotoWidth, kPhotoHeight, raster.data(), 1);
        // Closed before the result is checked, so the error exit does not leak the handle.
        if (tiff) TIFFClose(tiff);
        if (!ok) return Fail(state, "decode failed");
    }
}

void WebpLibwebp(benchmark::State& state) {
    const std::vector<uint8_t>& file = Inputs().webp;
    const int stride = static_cast<int>(nStride(kPhotoWidth, 3));
    for (auto _ : state) {
        std::vector<uint8_t> rows(static_cast<size_t>(stride) * kPhotoHeight);
        // With a negative stride libwebp puts the top row of the picture at this address and moves
        // towards the start of the buffer, which leaves the rows bottom-up. The size passed is
        // still that of the whole buffer.
        uint8_t* last = rows.data() + static_cast<size_t>(stride) * (kPhotoHeight - 1);
        if (!WebPDecodeBGRInto(file.data(), file.size(), last, rows.size(), -stride))
            return Fail(state, "decode failed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const STInputs& inputs = Inputs();
    std::printf("picture %d x %d: LZW TIFF %zu bytes, WEBP %zu bytes at quality %.0f\n",
                kPhotoWidth, kPhotoHeight, inputs.tiff.size(), inputs.webp.size(), kWebpQuality);
    qx_bench::RegisterRuns("tiff_decode/module", TiffModule, kRepetitions);
    qx_bench::RegisterRuns("tiff_decode/libtiff", TiffLibtiff, kRepetitions);
    qx_bench::RegisterRuns("webp_decode/module", WebpModule, kRepetitions);
    qx_bench::RegisterRuns("webp_decode/libwebp", WebpLibwebp, kRepetitions);
    CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    CScratchFolder scratch;
    std::map<std::string, double> peer;
    if (!scratch.Path().empty()) {
        // The child process gets the very bytes that the module and the libraries decoded, so all
        // three are timed on the same files.
        peer = RunPeer({"tiff_webp", scratch.Write("photo.tif", inputs.tiff),
                        scratch.Write("photo.webp", inputs.webp), std::to_string(kRepetitions)});
    }
    // The benchmark names repeat those registered above, so renaming a run means changing it in
    // both places.
    PrintRatios(times.Best(), peer,
                {{"TIFF LZW decode", "tiff_decode/module", "tiff_decode/libtiff", "tiff_decode"},
                 {"WEBP lossy decode", "webp_decode/module", "webp_decode/libwebp", "webp_decode"}},
                "library");
    return 0;
}
