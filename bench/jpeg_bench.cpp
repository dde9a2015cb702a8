// JPEG decoding and encoding (quality 85) of a 4000 x 3000 photo-like picture: through the
// module (the JPEG codec class, the JPEG writer on a packed DIB), through libjpeg called
// directly for the same work (B, G, R rows bottom-up, from and to memory), and through Pillow in
// a child process; the best run of each, then the ratios.
#include "bench_support.h"
#include "codecs/jpeg/jpeg_library.h"
#include "codecs/jpeg/jpeg_writer.h"
#include "codecs/jpeg_codec.h"
#include "foundation/xerror.h"

namespace {

using namespace qx_bench;

constexpr int kRepetitions = 5;
// One quality for the prepared file, both encoders and the Pillow process, so the encoded results
// stay comparable.
constexpr int kQuality = 85;

// The rows are the encoders' source and the JPEG file is the decoders'. The file is made from the
// rows by libjpeg itself, so both decoders read identical bytes.
struct STInputs {
    std::vector<uint8_t> rows;  // bottom-up B, G, R
    std::vector<uint8_t> jpeg;
};

// Compresses bottom-up B, G, R rows into out, replacing its contents. The standard error manager
// ends the process on a fatal libjpeg error, so such an error does not come back as a return
// value.
bool bLibjpegEncode(const std::vector<uint8_t>& rows, int32_t width, int32_t height,
                    std::vector<uint8_t>& out) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // errors through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer and size 0, libjpeg allocates the output itself and enlarges it
    // as needed. The memory then belongs to the caller, hence the free below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    // The extended colour space lets libjpeg-turbo read B, G, R directly, without a swapped copy
    // of each row. It is set before jpeg_set_defaults, which derives the file's colour settings
    // from it; the quality comes after, since the defaults install their own tables.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = nStride(width, 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        // JPEG rows run from the top while the source starts at the bottom, so with a height of
        // 3000 scanline 0 is read from row 2999. The cast is needed because the libjpeg interface
        // takes non-const rows; compression just reads them.
        JSAMPROW row =
            const_cast<JSAMPROW>(rows.data() + stride * (height - 1 - cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // buffer and size are final only once jpeg_finish_compress has written the end of the file, so
    // the copy is made after it.
    out.assign(buffer, buffer + size);
    free(buffer);
    return true;
}

bool bLibjpegDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& rows) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header chooses a default output colour space, so this override must come after it
    // and before jpeg_start_decompress, which fixes the output format.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const auto height = static_cast<int32_t>(cinfo.output_height);
    const size_t stride = nStride(static_cast<int32_t>(cinfo.output_width), 3);
    // The output size is known after jpeg_start_decompress. Filling with zeros also gives the
    // padding bytes at the row ends a defined value.
    rows.assign(stride * height, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        // The mirror of the encoder: the first decoded scanline goes into the last row of the
        // block, which gives the bottom-up order.
        JSAMPROW row = rows.data() + stride * (height - 1 - cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return height > 0;
}

const STInputs& Inputs() {
    static const STInputs inputs = [] {
        STInputs made;
        made.rows = PhotoPixels(kPhotoWidth, kPhotoHeight);
        // Encoding happens here once, and main calls Inputs before the benchmarks run, so this
        // work stays out of the timed loops.
        bLibjpegEncode(made.rows, kPhotoWidth, kPhotoHeight, made.jpeg);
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

void DecodeModule(benchmark::State& state) {
    for (auto _ : state) {
        // Image and stream are new in each iteration, so nothing decoded earlier is reused, and
        // the release of the image is measured with the decoding.
        std::unique_ptr<CImage, ReleaseImage> image(new CCodecJpeg(nullptr));
        CReadStream stream(Inputs().jpeg);
        if (!image->bLoadFromStream(stream.pGet(), 1, nullptr)) return Fail(state, "decode failed");
    }
}

void DecodeLibjpeg(benchmark::State& state) {
    std::vector<uint8_t> rows;
    for (auto _ : state) {
        rows = {};  // a fresh block each time, as the module allocates one
        if (!bLibjpegDecode(Inputs().jpeg, rows)) return Fail(state, "decode failed");
    }
}

void EncodeModule(benchmark::State& state) {
    // The packed 24-bit DIB is prepared outside the loop; the timed part is the writer's work from
    // the DIB handle to the stream.
    CGlobalPackedDib dib(Inputs().rows, kPhotoWidth, kPhotoHeight, 24);
    for (auto _ : state) {
        CWriteStream out;
        if (!bWriteDibAsJpegQuality(dib.hGet(), out.pGet(), kQuality))
            return Fail(state, "encode failed");
    }
}

void EncodeLibjpeg(benchmark::State& state) {
    for (auto _ : state) {
        // The output vector starts empty in each iteration, as the stream does in EncodeModule, so
        // growing the output is timed on both sides.
        std::vector<uint8_t> out;
        if (!bLibjpegEncode(Inputs().rows, kPhotoWidth, kPhotoHeight, out))
            return Fail(state, "encode failed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const STInputs& inputs = Inputs();
    std::printf("picture %d x %d: JPEG %zu bytes at quality %d\n", kPhotoWidth, kPhotoHeight,
                inputs.jpeg.size(), kQuality);
    qx_bench::RegisterRuns("jpeg_decode/module", DecodeModule, kRepetitions);
    qx_bench::RegisterRuns("jpeg_decode/libjpeg", DecodeLibjpeg, kRepetitions);
    qx_bench::RegisterRuns("jpeg_encode/module", EncodeModule, kRepetitions);
    qx_bench::RegisterRuns("jpeg_encode/libjpeg", EncodeLibjpeg, kRepetitions);
    CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    CScratchFolder scratch;
    std::map<std::string, double> peer;
    // The child process needs the JPEG as a file. If no scratch folder could be made it is not
    // started, and the peer map stays empty.
    if (!scratch.Path().empty()) {
        peer = RunPeer({"jpeg", scratch.Write("photo.jpg", inputs.jpeg), std::to_string(kQuality),
                        std::to_string(kRepetitions)});
    }
    // Each row names the module's benchmark, the direct libjpeg benchmark and the key in the
    // peer's results. The first two must match the registered names.
    PrintRatios(times.Best(), peer,
                {{"JPEG decode", "jpeg_decode/module", "jpeg_decode/libjpeg", "jpeg_decode"},
                 {"JPEG encode q85", "jpeg_encode/module", "jpeg_encode/libjpeg", "jpeg_encode"}},
                "libjpeg");
    return 0;
}
