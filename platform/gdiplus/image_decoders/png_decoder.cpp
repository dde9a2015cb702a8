// PNG files through libpng: palettes stay indexed, grey becomes an 8-bit grey palette,
// colour without alpha 24-bit and anything with alpha 32-bit ARGB.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/gdiplus/image_decoders/image_decoder.h"
#include "platform/gdiplus/pixel_format.h"

namespace qx::gdip {

namespace {

// Decodes a PNG held in memory into one frame, choosing the pixel format from the colour type,
// depth and transparency. DecodePng owns the buffers and calls Run, which reads the header, sets
// up the libpng transforms, allocates the frame and reads the rows into it. libpng pulls its input
// through ReadBytes and reports errors through Fail, which jumps back into Run. Header carries
// what DecodePng needs afterwards for flags and resolution.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // at never passes size, so the subtraction can't wrap. png_error does not return, so the copy
    // below runs only when all the bytes are there.
    if (length > r->size - r->at) png_error(png, "truncated");
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
}

void Quiet(png_structp, png_const_charp) {}
// libpng requires its error function not to return; the jump lands at the setjmp in Run.
void Fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

struct Header {
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0;
    bool trns = false;
    png_uint_32 ppmX = 0, ppmY = 0;
    int unit = 0;
};

// Everything between setjmp and the last libpng call keeps only trivially destructible
// state; the frame's buffer is owned by the caller.
GpStatus Run(ByteSpan data, Header& hdr, FrameData& frame, PixelFormat& format,
             std::vector<ARGB>& palette, std::vector<png_bytep>& rows) {
    Reader reader{data.data(), data.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    if (png == nullptr) return OutOfMemory;
    png_infop info = png_create_info_struct(png);
    // Ok is assigned only after the last libpng call that can jump, so a jump finds this value
    // unchanged and the failure is reported as OutOfMemory.
    GpStatus status = OutOfMemory;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, ReadBytes);
        png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
        // A chunk claiming more bytes than any real ancillary data holds is refused unread,
        // and the chunks no item is made from are skipped without being held.
        png_set_chunk_malloc_max(png, 8000000);
        png_set_chunk_cache_max(png, 1000);
        // Six names of five bytes each, the closing zero included, as libpng expects the list; the
        // count passed below must match.
        static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0";
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 6);
        png_read_info(png, info);
        png_get_IHDR(png, info, &hdr.width, &hdr.height, &hdr.depth, &hdr.colour, nullptr, nullptr,
                     nullptr);
        hdr.trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        png_get_pHYs(png, info, &hdr.ppmX, &hdr.ppmY, &hdr.unit);
        // Frames hold 8 bits a channel, so 16-bit samples lose their low byte.
        if (hdr.depth == 16) png_set_strip_16(png);
        if (hdr.colour == PNG_COLOR_TYPE_PALETTE) {
            format = hdr.depth == 1   ? PixelFormat1bppIndexed
                     : hdr.depth == 4 ? PixelFormat4bppIndexed
                                      : PixelFormat8bppIndexed;
            // There is no 2-bit indexed format here, so these indices are unpacked to one a byte
            // for the 8-bit format. Depths 1 and 4 stay packed as the file has them.
            if (hdr.depth == 2) png_set_packing(png);
            png_colorp entries = nullptr;
            int count = 0;
            png_get_PLTE(png, info, &entries, &count);
            png_bytep alpha = nullptr;
            int alphaCount = 0;
            png_color_16p unused = nullptr;
            if (hdr.trns) png_get_tRNS(png, info, &alpha, &alphaCount, &unused);
            palette.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                // tRNS may list fewer entries than the palette, and the rest are opaque: with 3
                // colours and 1 alpha value, entries 1 and 2 get 255.
                const uint32_t a = i < alphaCount ? alpha[i] : 255;
                palette[static_cast<size_t>(i)] =
                    MakeArgb(a, entries[i].red, entries[i].green, entries[i].blue);
            }
        } else if (hdr.colour == PNG_COLOR_TYPE_GRAY && !hdr.trns) {
            format = PixelFormat8bppIndexed;
            // Scales the samples as well as widening them, so a 4-bit 5 becomes 85 and indexes the
            // matching entry of the 256-step ramp.
            if (hdr.depth < 8) png_set_expand_gray_1_2_4_to_8(png);
            palette = GreyPalette(8);
        } else {
            if (hdr.colour == PNG_COLOR_TYPE_GRAY || hdr.colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
                png_set_gray_to_rgb(png);
            }
            // A grey or RGB file with one transparent colour gets a full alpha channel; this is
            // why grey with tRNS does not take the indexed branch above.
            if (hdr.trns) png_set_tRNS_to_alpha(png);
            if (hdr.depth < 8) png_set_expand(png);
            // Puts blue first and leaves alpha last, the byte order of the 24-bit and 32-bit
            // frames.
            png_set_bgr(png);
            const bool alpha = hdr.trns || (hdr.colour & PNG_COLOR_MASK_ALPHA) != 0;
            format = alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
        }
        // Lets png_read_image run every pass of an interlaced file. It has to precede
        // png_read_update_info, after which the row size reflects all the transforms asked for.
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const GpStatus s = AllocateFrame(hdr.width, hdr.height, format, frame);
        if (s != Ok) {
            status = s;
        } else if (png_get_rowbytes(png, info) > static_cast<size_t>(frame.stride)) {
            status = OutOfMemory;
        } else {
            rows.resize(hdr.height);
            for (png_uint_32 y = 0; y < hdr.height; ++y) {
                rows[y] = frame.pixels.data() + static_cast<size_t>(y) * frame.stride;
            }
            png_read_image(png, rows.data());
            png_read_end(png, nullptr);
            status = Ok;
        }
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return status;
}

}  // namespace

GpStatus DecodePng(ByteSpan data, DecodedImage& image) {
    Header hdr;
    FrameData frame;
    PixelFormat format = PixelFormat32bppARGB;
    std::vector<ARGB> palette;
    std::vector<png_bytep> rows;
    try {
        // Room for the largest palette and the row table before libpng may jump.
        palette.reserve(256);
        rows.reserve(1);
        const GpStatus status = Run(data, hdr, frame, format, palette, rows);
        if (status != Ok) return status;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    // A 32-bit frame counts as having alpha whatever its pixels hold; an indexed one only if some
    // palette entry is not opaque.
    bool alpha = format == PixelFormat32bppARGB;
    for (ARGB c : palette)
        alpha = alpha || AlphaOf(c) != 255;
    if (IsIndexed(format)) {
        frame.palette = std::move(palette);
        if (hdr.colour == PNG_COLOR_TYPE_GRAY) frame.paletteFlags = PaletteFlagsGrayScale;
        if (alpha) frame.paletteFlags |= PaletteFlagsHasAlpha;
    }
    image.frames.clear();
    image.frames.push_back(std::move(frame));
    image.rawFormat = ImageFormatPNG;
    image.frameDimension = FrameDimensionPage;
    image.flags = ImageFlagsHasRealPixelSize |
                  (hdr.colour == PNG_COLOR_TYPE_GRAY || hdr.colour == PNG_COLOR_TYPE_GRAY_ALPHA
                       ? ImageFlagsColorSpaceGRAY
                       : ImageFlagsColorSpaceRGB) |
                  (alpha ? ImageFlagsHasAlpha : 0);
    // Pixels per metre to dots per inch: 3780 * 0.0254 is about 96. Another unit gives only a
    // ratio, so the resolution is left alone.
    if (hdr.unit == PNG_RESOLUTION_METER && hdr.ppmX > 0 && hdr.ppmY > 0) {
        image.dpiX = static_cast<REAL>(hdr.ppmX * 0.0254);
        image.dpiY = static_cast<REAL>(hdr.ppmY * 0.0254);
        image.flags |= ImageFlagsHasRealDPI;
    }
    return Ok;
}

}  // namespace qx::gdip
