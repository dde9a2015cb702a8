// PNG and BMP decoding and encoding of a 4000 x 3000 photo-like picture: through the module
// (the PNG codec class, the codec factory behind a library picture, the PNG and BMP writers),
// through plain libpng doing the same work (B, G, R rows, bottom-up, default compression),
// and through Pillow in a child process; the best run of each, then the ratios.
#include <png.h>

#include <csetjmp>

#include "bench_support.h"
#include "codecs/bmp_codec.h"
#include "codecs/dib/bmp_writer.h"
#include "codecs/png/png_writer.h"
#include "codecs/png_codec.h"
#include "draw/picture.h"
#include "draw/picture_factories.h"
#include "foundation/xerror.h"
#include "image/dib_data.h"

namespace {

using namespace qx_bench;

// Given to the module's benchmarks and to the Pillow process alike, so that each best time comes
// from the same number of repetitions.
constexpr int kRepetitions = 5;

struct STInputs {
    std::vector<uint8_t> rows;  // bottom-up B, G, R
    // Written by plain libpng, so the module's decoder is measured on a file it did not produce
    // itself.
    std::vector<uint8_t> png;
    // Written by the module's BMP writer from the same rows.
    std::vector<uint8_t> bmp;
};

const STInputs& Inputs();

// ---- plain libpng, the module's settings: B, G, R order, rows bottom-up padded to 4 bytes

struct STMemoryReader {
    // Borrowed from the caller's vector, which must outlive the decoding.
    const uint8_t* data;
    size_t size;
    // Stays at or below size, so the subtraction in ReadFromMemory cannot wrap round.
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
    auto* reader = static_cast<STMemoryReader*>(png_get_io_ptr(png));
    // The length is compared with what remains, since adding it to the position could overflow.
    // png_error does not return: it jumps back to the setjmp in bLibpngDecode.
    if (length > reader->size - reader->at) png_error(png, "read past the end");
    std::memcpy(out, reader->data + reader->at, length);
    reader->at += length;
}

// libpng hands over its output in pieces. The target vector is the pointer registered with
// png_set_write_fn.
void AppendToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// There is nothing to flush in memory, but the function must exist: given null, libpng would fall
// back on its own flush, which treats the pointer as a FILE.
void NoFlush(png_structp) {}

bool bLibpngDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // A failed first step leaves info null as well, so one test covers both allocations. The
    // destroy call accepts a null struct.
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    STMemoryReader reader{file.data(), file.size(), 0};
    // Declared before setjmp so that an error jump does not pass over its construction, and the
    // vector is destroyed normally on return.
    std::vector<png_bytep> pointers;
    // Control comes back here with a nonzero value when a later libpng call reports an error, so
    // this has to come before the first read.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    png_set_bgr(png);
    // Has to follow the request for B, G, R order and come before the row size is read, because it
    // brings the info up to date with the chosen transformations.
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Rounds the row up to a multiple of 4: 15 bytes become 16, while the 12000 bytes of a
    // 4000-pixel row stay as they are.
    const size_t stride = (png_get_rowbytes(png, info) + 3) & ~size_t{3};
    // Filling with zeros also gives the padding bytes a fixed value, as libpng does not write
    // them.
    rows.assign(stride * height, 0);
    pointers.resize(height);
    // PNG delivers the top row first and the buffer is bottom-up, so the pointers run backwards:
    // with 3 rows, file row 0 goes to offset 2 * stride.
    for (png_uint_32 i = 0; i < height; ++i)
        pointers[i] = rows.data() + stride * (height - 1 - i);
    png_read_image(png, pointers.data());
    // Reads on to the end of the file, so damage after the pixel data is part of the check and the
    // work is complete.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return width > 0;
}

bool bLibpngEncode(const std::vector<uint8_t>& rows, int32_t width, int32_t height,
                   std::vector<uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // The callback appends, so bytes left from an earlier use would end up in front of the new
    // file.
    out.clear();
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Tells libpng that the rows arrive as B, G, R. It swaps them on the way out, and the file
    // holds ordinary RGB.
    png_set_bgr(png);
    const size_t stride = nStride(width, 3);
    // Goes from the last row in memory to the first, because the picture's top row is stored last.
    // libpng reads width * 3 bytes from each row and ignores the padding.
    for (int32_t y = height - 1; y >= 0; --y)
        png_write_row(png, rows.data() + stride * y);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ---- the module

struct ReleaseImage {
    void operator()(CImage* image) const { image->Release(); }
};
struct ReleasePicture {
    void operator()(CPicture* picture) const { picture->Release(); }
};

// Each call builds a new codec and releases it on return, so the time covers the object's whole
// life and not the decoding alone.
template <typename TCodec>
bool bModuleDecode(const std::vector<uint8_t>& file) {
    std::unique_ptr<CImage, ReleaseImage> image(new TCodec(nullptr));
    CReadStream stream(file);
    _CXErrorModule61 error;
    return image->bLoadFromStream(stream.pGet(), 1, &error);
}

const STInputs& Inputs() {
    // Built once, on the first call. The PNG comes from libpng and the BMP from the module, both
    // from one set of rows.
    static const STInputs inputs = [] {
        STInputs made;
        made.rows = PhotoPixels(kPhotoWidth, kPhotoHeight);
        bLibpngEncode(made.rows, kPhotoWidth, kPhotoHeight, made.png);
        CGlobalPackedDib dib(made.rows, kPhotoWidth, kPhotoHeight, 24);
        CWriteStream bmp;
        bWritePackedDibToBmpStream(dib.hGet(), bmp.pGet(), 0, nullptr);
        made.bmp = bmp.Bytes();
        return made;
    }();
    return inputs;
}

// Returns void so that a benchmark can report the error and leave its loop in one statement.
// Google Benchmark expects the loop to be left after SkipWithError.
void Fail(benchmark::State& state, const char* what) {
    state.SkipWithError(what);
}

void PngDecodeModule(benchmark::State& state) {
    for (auto _ : state)
        if (!bModuleDecode<CCodecPng>(Inputs().png)) return Fail(state, "decode failed");
}

void PngDecodeThroughFactory(benchmark::State& state) {
    for (auto _ : state) {
        // A new picture for each iteration, so that the time includes choosing the codec and no
        // loaded image is reused.
        std::unique_ptr<CPicture, ReleasePicture> picture(pNewLibraryPicture(nullptr));
        CReadStream stream(Inputs().png);
        _CXErrorModule61 error;
        // The width check keeps a load that reports success with the wrong picture from being
        // counted.
        if (!picture->bLoadFromStream(stream.pGet(), 0, &error) ||
            picture->nGetWidth() != kPhotoWidth)
            return Fail(state, "picture load failed");
    }
}

void PngDecodeLibpng(benchmark::State& state) {
    std::vector<uint8_t> rows;
    for (auto _ : state) {
        rows = {};  // a fresh block each time, as the module allocates one
        if (!bLibpngDecode(Inputs().png, rows)) return Fail(state, "decode failed");
    }
}

void PngEncodeModule(benchmark::State& state) {
    // The packed DIB is made outside the loop, so copying the rows into global memory is not
    // measured.
    CGlobalPackedDib dib(Inputs().rows, kPhotoWidth, kPhotoHeight, 24);
    for (auto _ : state) {
        CWriteStream out;
        _CXErrorModule61 error;
        if (!bWriteDibAsPng(out.pGet(), dib.hGet(), nullptr, &error))
            return Fail(state, "encode failed");
    }
}

void PngEncodeLibpng(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration starts from an empty vector, so growing the output is part of the
        // measured work.
        std::vector<uint8_t> out;
        if (!bLibpngEncode(Inputs().rows, kPhotoWidth, kPhotoHeight, out))
            return Fail(state, "encode failed");
    }
}

void BmpDecodeModule(benchmark::State& state) {
    for (auto _ : state)
        if (!bModuleDecode<CCodecBmp>(Inputs().bmp)) return Fail(state, "decode failed");
}

void BmpEncodeModule(benchmark::State& state) {
    // As with the PNG encoder, preparing the DIB stays outside the timed loop.
    CGlobalPackedDib dib(Inputs().rows, kPhotoWidth, kPhotoHeight, 24);
    for (auto _ : state) {
        CWriteStream out;
        if (!bWritePackedDibToBmpStream(dib.hGet(), out.pGet(), 0, nullptr))
            return Fail(state, "encode failed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows, so whatever is left is a mistake and ends the program
    // before the slow preparation.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Builds the pictures now. Otherwise the first benchmark to ask for them would carry the cost.
    const STInputs& inputs = Inputs();
    std::printf("picture %d x %d: PNG %zu bytes, BMP %zu bytes\n", kPhotoWidth, kPhotoHeight,
                inputs.png.size(), inputs.bmp.size());

    // These names come back as lookup keys in the ratio table below, so a change here has to be
    // made there too.
    qx_bench::RegisterRuns("png_decode/module", PngDecodeModule, kRepetitions);
    qx_bench::RegisterRuns("png_decode/module_factory", PngDecodeThroughFactory, kRepetitions);
    qx_bench::RegisterRuns("png_decode/libpng", PngDecodeLibpng, kRepetitions);
    qx_bench::RegisterRuns("png_encode/module", PngEncodeModule, kRepetitions);
    qx_bench::RegisterRuns("png_encode/libpng", PngEncodeLibpng, kRepetitions);
    qx_bench::RegisterRuns("bmp_decode/module", BmpDecodeModule, kRepetitions);
    qx_bench::RegisterRuns("bmp_encode/module", BmpEncodeModule, kRepetitions);
    CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    CScratchFolder scratch;
    std::map<std::string, double> peer;
    if (!scratch.Path().empty()) {
        // Pillow reads the same PNG and BMP bytes that the module decoded.
        peer = RunPeer({"codecs", scratch.Write("photo.png", inputs.png),
                        scratch.Write("photo.bmp", inputs.bmp), std::to_string(kRepetitions)});
    }
    // Each row gives a label, the module's benchmark, the libpng benchmark and the Pillow key. The
    // empty strings mark the BMP rows, which have no libpng counterpart.
    PrintRatios(
        times.Best(), peer,
        {{"PNG decode", "png_decode/module", "png_decode/libpng", "png_decode"},
         {"PNG decode (factory)", "png_decode/module_factory", "png_decode/libpng", "png_decode"},
         {"PNG encode", "png_encode/module", "png_encode/libpng", "png_encode"},
         {"BMP decode", "bmp_decode/module", "", "bmp_decode"},
         {"BMP encode", "bmp_encode/module", "", "bmp_encode"}});
    return 0;
}
