// PNG files through libpng: indexed frames as palettes (with tRNS for alpha entries), colour
// without alpha as RGB, with alpha as RGBA; the resolution as pHYs.
#include <png.h>

#include <cmath>
#include <csetjmp>

#include "platform/gdiplus/image_encoders/frame_encoders.h"
#include "platform/gdiplus/pixel_format.h"

namespace qx::gdip {

namespace {

// The io pointer is the output vector that Run registers with png_set_write_fn.
void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {
        png_error(png, "out of memory");
    }
}
void Flush(png_structp) {}
void Quiet(png_structp, png_const_charp) {}
// libpng does not allow its error function to return. This one jumps to the setjmp in Run, which
// then cleans up and reports Win32Error without printing the message.
void Fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// libpng runs with prepared rows only: nothing to unwind when it jumps.
GpStatus Run(const FrameData& f, REAL dpiX, REAL dpiY, const std::vector<png_color>& colours,
             const std::vector<png_byte>& alphas, std::vector<png_bytep>& rows,
             std::vector<uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    if (png == nullptr) return OutOfMemory;
    png_infop info = png_create_info_struct(png);
    GpStatus status = Win32Error;
    // A null `info` skips the whole block and still reaches the destroy call below.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, WriteBytes, Flush);
        const bool indexed = IsIndexed(f.format);
        // Must give the same answer as the test in EncodePng. With RGBA declared over
        // three-channel rows, libpng would read past the end of each row.
        const bool alpha = !indexed && (f.format & (PixelFormatAlpha | PixelFormatPAlpha)) != 0;
        png_set_IHDR(png, info, static_cast<png_uint_32>(f.width),
                     static_cast<png_uint_32>(f.height), indexed ? BitsPerPixel(f.format) : 8,
                     indexed ? PNG_COLOR_TYPE_PALETTE
                     : alpha ? PNG_COLOR_TYPE_RGB_ALPHA
                             : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (indexed) {
            png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
            // Reached with an empty list when all palette entries are opaque, and the tRNS chunk
            // is then left out.
            if (!alphas.empty()) {
                png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
            }
        }
        // pHYs counts pixels per metre, so 96 dpi is stored as 3780.
        png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(dpiX / 0.0254)),
                     static_cast<png_uint_32>(std::lround(dpiY / 0.0254)), PNG_RESOLUTION_METER);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        // Nothing after this line can jump, so Ok means that the end of the file was written.
        status = Ok;
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return status;
}

}  // namespace

GpStatus EncodePng(const EncodeInput& input, std::vector<uint8_t>& out) {
    const FrameData& f = input.pages.front();
    const bool indexed = IsIndexed(f.format);
    const bool alpha = !indexed && (f.format & (PixelFormatAlpha | PixelFormatPAlpha)) != 0;
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    // Colours and alphas are filled in step, so the same index refers to the same palette entry in
    // both.
    for (ARGB c : indexed ? f.palette : std::vector<ARGB>{}) {
        colours.push_back(png_color{RedOf(c), GreenOf(c), BlueOf(c)});
        alphas.push_back(AlphaOf(c));
    }
    // tRNS may be shorter than the palette, and entries beyond it count as opaque. Alphas 0, 255,
    // 128, 255, 255 shrink to 0, 255, 128; the 255 in the middle must stay to keep the positions.
    while (!alphas.empty() && alphas.back() == 255)
        alphas.pop_back();
    // Rows in libpng's order: indexes as they are, colour as RGB(A).
    const int channels = alpha ? 4 : 3;
    // Indexed rows keep the frame's stride. libpng reads only the bytes that width and depth call
    // for, so padding never reaches the file.
    const size_t rowBytes =
        indexed ? static_cast<size_t>(f.stride) : static_cast<size_t>(f.width) * channels;
    std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(f.height));
    std::vector<png_bytep> rows(static_cast<size_t>(f.height));
    for (int y = 0; y < f.height; ++y) {
        uint8_t* row = pixels.data() + rowBytes * static_cast<size_t>(y);
        // These pointers lead into `pixels`, which must not be resized from here until Run has
        // returned.
        rows[static_cast<size_t>(y)] = row;
        if (indexed) {
            std::copy_n(f.pixels.data() + static_cast<size_t>(y) * f.stride, rowBytes, row);
            continue;
        }
        for (int x = 0; x < f.width; ++x) {
            const ARGB c = FramePixel(f, x, y);
            uint8_t* p = row + static_cast<size_t>(x) * channels;
            // Red first, the reverse of the BGR order the BMP and JPEG writers use.
            p[0] = RedOf(c), p[1] = GreenOf(c), p[2] = BlueOf(c);
            if (alpha) p[3] = AlphaOf(c);
        }
    }
    out.clear();
    return Run(f, input.dpiX, input.dpiY, colours, alphas, rows, out);
}

}  // namespace qx::gdip
