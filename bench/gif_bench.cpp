// The GIF codec beside Pillow in one run: decoding a 100-frame 500 x 500 animation into its
// strip (every frame composed) and encoding a 4000 x 3000 8-bit picture; the best run of
// each, then the ratios.
#include <array>

#include "bench_support.h"
#include "codecs/dib/bmp_writer.h"
#include "codecs/gif/gif_writer.h"
#include "codecs/gif_codec.h"

namespace {

using namespace qx_bench;

constexpr int kRepetitions = 5;
// The frame side and count set the work of the decode benchmark: 100 frames of 250,000 pixels make
// 25 million palette indexes per pass.
constexpr int32_t kFrameSide = 500;
constexpr int32_t kFrames = 100;

struct ReleaseImage {
    void operator()(CImage* image) const { image->Release(); }
};

// Wrapping the call in a void function lets a benchmark report the error and leave its loop in one
// return statement.
void Fail(benchmark::State& state, const char* what) {
    state.SkipWithError(what);
}

// An 8-bit packed DIB with a 256-entry palette and the given bottom-up rows.
HGLOBAL hEightBitDib(const std::vector<uint8_t>& rows, int32_t width, int32_t height) {
    // A packed DIB is one block: 40 bytes of header, 256 palette entries of 4 bytes (1024), then
    // the rows. The rows must already be padded to the DIB stride. The caller owns the handle and
    // frees it with GlobalFree.
    const size_t bytes = 40 + 1024 + rows.size();
    // Zero-filling sets the header fields not assigned below, among them biCompression, where 0
    // means uncompressed.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* data = static_cast<uint8_t*>(GlobalLock(block));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(data);
    header->biSize = 40;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 8;
    header->biClrUsed = 256;
    auto* table = reinterpret_cast<RGBQUAD*>(data + 40);
    // RGBQUAD stores blue, green, red, so blue changes fastest. Entry 137 gets blue 51 * 5 = 255,
    // green 51 * 4 = 204 and red 51 * 3 = 153. PhotoIndexes computes its indexes in this same
    // order.
    for (int i = 0; i < 216; ++i)
        table[i] = {uint8_t(51 * (i % 6)), uint8_t(51 * (i / 6 % 6)), uint8_t(51 * (i / 36)), 0};
    // The 40 entries past the cube form a ramp of blue and green in steps of 6, from 0 at 216 to
    // 234 at 255. The animation uses them for its scattered pixels.
    for (int i = 216; i < 256; ++i)
        table[i] = {uint8_t(6 * (i - 216)), uint8_t(6 * (i - 216)), 0, 0};
    std::memcpy(data + 40 + 1024, rows.data(), rows.size());
    GlobalUnlock(block);
    return block;
}

// The photo picture mapped to the 6 x 6 x 6 cube of the palette.
std::vector<uint8_t> PhotoIndexes() {
    const std::vector<uint8_t> rgb = PhotoPixels(kPhotoWidth, kPhotoHeight);
    // One-byte and three-byte rows are padded separately, so source and target each need their own
    // stride. Row y maps to row y, which keeps the bottom-up order.
    const size_t stride = nStride(kPhotoWidth, 1);
    std::vector<uint8_t> rows(stride * kPhotoHeight);
    for (int32_t y = 0; y < kPhotoHeight; ++y) {
        const uint8_t* in = rgb.data() + nStride(kPhotoWidth, 3) * y;
        uint8_t* out = rows.data() + stride * y;
        for (int32_t x = 0; x < kPhotoWidth; ++x) {
            const uint8_t* p = in + 3 * x;
            // Adding 25 before dividing by 51 rounds to the nearest cube level, and 255 gives 280
            // / 51 = 5, the highest one. The bytes 100, 200, 30 become 2 + 6 * 4 + 36 * 1 = 62,
            // whose palette entry is 102, 204, 51.
            out[x] = uint8_t((p[0] + 25) / 51 + 6 * ((p[1] + 25) / 51) + 36 * ((p[2] + 25) / 51));
        }
    }
    return rows;
}

// Frames of a moving pattern, each encoded by the module and joined into one animation.
std::vector<uint8_t> Animation() {
    std::vector<uint8_t> file;
    const size_t stride = nStride(kFrameSide, 1);
    for (int32_t k = 0; k < kFrames; ++k) {
        std::vector<uint8_t> rows(stride * kFrameSide);
        for (int32_t y = 0; y < kFrameSide; ++y) {
            for (int32_t x = 0; x < kFrameSide; ++x) {
                // The pattern shifts by 5 columns and 3 rows per frame, so successive frames
                // differ. At x = 30, y = 40, k = 0 the band is 2 + 2 = 4. The modulo keeps it
                // inside the 216 cube entries.
                const int32_t band = ((x + 5 * k) / 12 + (y + 3 * k) / 20) % 216;
                // About one pixel in 29 takes a ramp entry from 216 to 255 instead, which breaks
                // up the even bands that LZW would otherwise compress very well.
                rows[stride * y + x] = uint8_t((x * y + k) % 29 == 0 ? 216 + (x % 40) : band);
            }
        }
        HGLOBAL dib = hEightBitDib(rows, kFrameSide, kFrameSide);
        std::vector<uint8_t> single;
        bEncodeDibAsGif(dib, 256, false, 0, false, &single);
        GlobalFree(dib);
        // The part before the first image is a 6-byte signature, a 7-byte screen descriptor and a
        // global table of 256 three-byte colours. Since the frames share one palette, the first
        // frame's head serves the whole file and the later ones are cut off. This depends on the
        // encoder writing a full global table.
        constexpr size_t kHead = 13 + 768;
        if (k == 0) {
            file.assign(single.begin(), single.begin() + kHead);
            // Makes the version 89a, the GIF version that defines the extension blocks added
            // below.
            file[4] = '9';
            // The application extension that makes players repeat; its loop count of 0 means
            // without end. The length comes from sizeof because the data contains zero bytes, and
            // the 1 taken off drops the literal's own terminator.
            const char loop[] = "\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00";
            file.insert(file.end(), loop, loop + sizeof(loop) - 1);
        }
        // A graphic control extension applies to the image that follows it, so it goes in front of
        // each frame. The delay is the little-endian pair 4, 0, in hundredths of a second: 40 ms.
        file.insert(file.end(), {0x21, 0xF9, 4, 0, 4, 0, 0, 0});
        // Leaves out the last byte, the trailer of the single-frame file. A trailer in the middle
        // would end the animation there, so one is appended after the loop.
        file.insert(file.end(), single.begin() + kHead, single.end() - 1);
    }
    file.push_back(0x3B);
    return file;
}

struct STInputs {
    std::vector<uint8_t> animation = Animation();
    std::vector<uint8_t> photo = PhotoIndexes();
};

// The inputs are built on the first call. main makes that call before the benchmarks run, so no
// timed loop pays for it.
const STInputs& Inputs() {
    static const STInputs inputs;
    return inputs;
}

void DecodeModule(benchmark::State& state) {
    for (auto _ : state) {
        // A new image and a new stream per iteration make each pass decode from the first byte.
        // Releasing the image is part of the measured time.
        std::unique_ptr<CImage, ReleaseImage> image(new CCodecGif(nullptr));
        CReadStream stream(Inputs().animation);
        if (!image->bLoadFromStream(stream.pGet(), 1, nullptr)) return Fail(state, "decode failed");
    }
}

void EncodeModule(benchmark::State& state) {
    // The DIB is built before the loop, so the timed part covers encoding and writing to the
    // output stream.
    HGLOBAL dib = hEightBitDib(Inputs().photo, kPhotoWidth, kPhotoHeight);
    for (auto _ : state) {
        CWriteStream out;
        if (!bWriteDibAsGif(dib, out.pGet(), 256, false, 0)) return Fail(state, "encode failed");
    }
    GlobalFree(dib);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const STInputs& inputs = Inputs();
    std::printf("animation %d frames of %d x %d: %zu bytes\n", kFrames, kFrameSide, kFrameSide,
                inputs.animation.size());
    qx_bench::RegisterRuns("gif_decode/module", DecodeModule, kRepetitions);
    qx_bench::RegisterRuns("gif_encode/module", EncodeModule, kRepetitions);
    CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    CScratchFolder scratch;
    std::map<std::string, double> peer;
    // Without a scratch folder there is nothing to hand to the child process, and PrintRatios gets
    // an empty peer map.
    if (!scratch.Path().empty()) {
        // The peer reads the same indexed picture from a BMP file, so both encoders start from
        // identical pixels and palette.
        HGLOBAL dib = hEightBitDib(inputs.photo, kPhotoWidth, kPhotoHeight);
        CWriteStream bmp;
        bWritePackedDibToBmpStream(dib, bmp.pGet(), 0, nullptr);
        GlobalFree(dib);
        peer = RunPeer({"gif", scratch.Write("animation.gif", inputs.animation),
                        scratch.Write("photo.bmp", bmp.Bytes()), std::to_string(kRepetitions)});
    }
    // The empty third field fits a comparison that has no direct library run, and the last field
    // is the key looked up in the peer's results.
    PrintRatios(times.Best(), peer,
                {{"GIF decode, 100 frames", "gif_decode/module", "", "gif_decode"},
                 {"GIF encode 4000 x 3000", "gif_encode/module", "", "gif_encode"}},
                "-");
    return 0;
}
