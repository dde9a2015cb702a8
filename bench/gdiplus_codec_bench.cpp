// Decoding a 4000 x 3000 photo-like picture as JPEG (quality 85) and PNG through the GDI+
// stand-in's GdipLoadImageFromStream, beside libjpeg-turbo and libpng called directly for the
// same work (B, G, R rows into one fresh block), and libjpeg-turbo's djpeg tool on the file;
// the best run of each, then the ratios.
#include <png.h>

#include <chrono>
#include <cstdlib>

#include "bench_support.h"
#include "codecs/jpeg/jpeg_library.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "tests/support/memory_stream.h"

namespace {

using namespace qx_bench;

constexpr int kRepetitions = 5;
constexpr int kQuality = 85;

// Both files are encoded from the same pixels, so the JPEG and PNG cases decode the same picture.
struct Inputs {
    std::vector<uint8_t> jpeg;
    std::vector<uint8_t> png;
};

// Compresses bottom-up B, G, R rows into a JPEG held in memory. The standard error manager ends
// the process on a fatal error, so there is no failure result to check.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rows) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager goes in before jpeg_create_compress, which may already report through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and zero size the library allocates the output itself and enlarges it as
    // needed; the caller has to free it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kPhotoWidth;
    cinfo.image_height = kPhotoHeight;
    cinfo.input_components = 3;
    // This libjpeg-turbo colour space accepts B, G, R samples without a swap. It must be set
    // before jpeg_set_defaults, which chooses the file's colour space from it.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    // This follows jpeg_set_defaults, which would otherwise overwrite the tables with those of its
    // default quality.
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = nStride(kPhotoWidth, 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        // JPEG wants the top row first, while the block stores it last: scanline 0 is read at
        // 12000 * 2999 = 35,988,000 bytes in, and scanline 2999 at offset 0.
        auto row =
            const_cast<JSAMPROW>(rows.data() + stride * (kPhotoHeight - 1 - cinfo.next_scanline));
        // The call advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // buffer and size are final only after jpeg_finish_compress, and the bytes must be copied
    // before the free.
    std::vector<uint8_t> out(buffer, buffer + size);
    free(buffer);
    return out;
}

// Encodes twice: the first call has no output memory and only reports the size needed, the second
// writes into a block of that size.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rows) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kPhotoWidth;
    image.height = kPhotoHeight;
    image.format = PNG_FORMAT_BGR;
    png_alloc_size_t size = 0;
    // For 8-bit formats the stride is counted in bytes, here 12000. When it is negated, libpng
    // still expects the start of the block and finds the top row at its far end by itself.
    const auto stride = static_cast<png_int_32>(nStride(kPhotoWidth, 3));
    // Negative stride: the rows are bottom-up.
    png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), -stride, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rows.data(), -stride, nullptr);
    out.resize(size);
    return out;
}

// Builds the picture and both files on the first call and returns the same ones afterwards. main
// calls it before the benchmarks run, which keeps the encoding out of the timings.
const Inputs& Files() {
    static const Inputs inputs = [] {
        const std::vector<uint8_t> rows = PhotoPixels(kPhotoWidth, kPhotoHeight);
        return Inputs{EncodeJpeg(rows), EncodePng(rows)};
    }();
    return inputs;
}

// SkipWithError does not leave the benchmark function, so callers return right after it.
// CBestTimes passes over runs marked this way.
void Fail(benchmark::State& state, const char* what) {
    state.SkipWithError(what);
}

void LoadThroughGdiplus(benchmark::State& state, const std::vector<uint8_t>& file) {
    qx::test::MemoryStream stream(file);
    for (auto _ : state) {
        LARGE_INTEGER start{};
        // The load moves the stream's position, so each pass has to start again from the first
        // byte.
        stream.Seek(start, STREAM_SEEK_SET, nullptr);
        GpImage* image = nullptr;
        if (GdipLoadImageFromStream(&stream, &image) != Ok) return Fail(state, "load failed");
        // Disposal lies inside the timed loop, just as the plain decoders free their rows inside
        // theirs.
        GdipDisposeImage(image);
    }
}

void GdiplusJpeg(benchmark::State& state) {
    LoadThroughGdiplus(state, Files().jpeg);
}
void GdiplusPng(benchmark::State& state) {
    LoadThroughGdiplus(state, Files().png);
}

// Setup, allocation and teardown are repeated in every pass, so they count towards the time as
// they do for a load through GDI+.
void PlainJpeg(benchmark::State& state) {
    for (auto _ : state) {
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr errors{};
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, Files().jpeg.data(), static_cast<unsigned long>(Files().jpeg.size()));
        jpeg_read_header(&cinfo, TRUE);
        // It has to stand between the two calls: jpeg_read_header sets a default output colour
        // space, and jpeg_start_decompress fixes the choice.
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        const size_t stride = nStride(static_cast<int32_t>(cinfo.output_width), 3);
        // output_width and output_height are valid once decompression has started. The block is
        // 12000 * 3000 = 36,000,000 bytes, and the vector zeroes it before the decoder fills it.
        std::vector<uint8_t> rows(stride * cinfo.output_height);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = rows.data() + stride * cinfo.output_scanline;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(rows.data());
    }
}

void PlainPng(benchmark::State& state) {
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, Files().png.data(), Files().png.size())) {
            return Fail(state, "libpng failed");
        }
        // The begin call sets the format found in the file; replacing it before the finish call
        // makes libpng deliver B, G, R bytes.
        image.format = PNG_FORMAT_BGR;
        // The stride rests on kPhotoWidth and not on image.width, which agree because EncodePng
        // wrote the file at that width.
        const auto stride = static_cast<png_int_32>(nStride(kPhotoWidth, 3));
        std::vector<uint8_t> rows(static_cast<size_t>(stride) * image.height);
        if (!png_image_finish_read(&image, nullptr, rows.data(), stride, nullptr)) {
            return Fail(state, "libpng failed");
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

// The best of a few runs of djpeg on the file, writing its output nowhere; -1 without it.
double DjpegSeconds(const std::string& file) {
    // Looking for the tool first turns its absence into -1 without an error message from the
    // shell.
    if (std::system("command -v djpeg > /dev/null 2>&1") != 0) return -1;
    return qx_bench::dBestCommandSeconds("djpeg -bmp -outfile /dev/null '" + file + "'",
                                         kRepetitions);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ULONG_PTR token = 0;
    // Passing no output structure to GdiplusStartup is allowed only because the background thread
    // is not suppressed.
    GdiplusStartupInput input{1, nullptr, FALSE, FALSE};
    if (GdiplusStartup(&token, &input, nullptr) != Ok) return 1;
    // This first use of Files() does the encoding, ahead of any timing.
    std::printf("picture %d x %d: JPEG %zu bytes at quality %d, PNG %zu bytes\n", kPhotoWidth,
                kPhotoHeight, Files().jpeg.size(), kQuality, Files().png.size());
    RegisterRuns("jpeg_decode/gdiplus", GdiplusJpeg, kRepetitions);
    RegisterRuns("jpeg_decode/libjpeg", PlainJpeg, kRepetitions);
    RegisterRuns("png_decode/gdiplus", GdiplusPng, kRepetitions);
    RegisterRuns("png_decode/libpng", PlainPng, kRepetitions);
    CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    // The folder lives to the end of main, so the file is there for every djpeg run. An empty path
    // means it could not be created, and djpeg then counts as missing.
    CScratchFolder scratch;
    const double djpeg =
        scratch.Path().empty() ? -1 : DjpegSeconds(scratch.Write("photo.jpg", Files().jpeg));
    const auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : -1.0; };
    // The names must match the registered ones exactly, or At returns -1 and the ratio becomes -1
    // too.
    const double gj = times.At("jpeg_decode/gdiplus"), lj = times.At("jpeg_decode/libjpeg");
    const double gp = times.At("png_decode/gdiplus"), lp = times.At("png_decode/libpng");
    std::printf("\n%-14s %12s %12s %10s %16s %14s\n", "best (ms)", "GDI+ stand-in", "library",
                "djpeg", "stand-in/library", "stand-in/djpeg");
    // Missing values are negative and print as a dash; 0.08 seconds with a scale of 1e3 prints as
    // 80.00.
    const auto text = [](double v, double scale) {
        char out[32] = "-";
        if (v > 0) std::snprintf(out, sizeof out, "%.2f", v * scale);
        return std::string(out);
    };
    std::printf("%-14s %12.1f %12.1f %10s %16.2f %14s\n", "JPEG decode", gj * 1e3, lj * 1e3,
                text(djpeg, 1e3).c_str(), ratio(gj, lj), text(ratio(gj, djpeg), 1).c_str());
    // djpeg reads JPEG only, hence the dashes in its two columns.
    std::printf("%-14s %12.1f %12.1f %10s %16.2f %14s\n", "PNG decode", gp * 1e3, lp * 1e3, "-",
                ratio(gp, lp), "-");
    GdiplusShutdown(token);
    return 0;
}
