// GIF files through giflib: 8-bit indexed frames keep their palette (an entry of alpha 0
// becomes the transparent index); deeper frames map onto a fixed halftone palette, as GDI+
// does, with no dithering.
#include <gif_lib.h>

#include <cstring>

#include "platform/gdiplus/image_encoders/frame_encoders.h"
#include "platform/gdiplus/pixel_format.h"

namespace qx::gdip {

namespace {

// giflib hands back the vector given to EGifOpen as UserData, and takes a return value equal to
// `length` as a complete write.
int WriteBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Closes the file on the early error returns, where the close result no longer matters.
struct GifCloser {
    void operator()(GifFileType* g) const {
        int error = 0;
        EGifCloseFile(g, &error);
    }
};
struct MapFree {
    void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};

}  // namespace

GpStatus EncodeGif(const EncodeInput& input, std::vector<uint8_t>& out) {
    const FrameData& f = input.pages.front();
    // GIF stores its dimensions in 16-bit fields.
    if (f.width > 0xFFFF || f.height > 0xFFFF) return ValueOverflow;
    const bool keep = IsIndexed(f.format) && !f.palette.empty();
    std::vector<ARGB> palette = keep ? f.palette : HalftonePalette();
    // GifMakeMapObject accepts only power-of-two sizes, so the palette is brought to 256 entries,
    // with opaque black filling the gap. A 16-colour palette gains 240 of them.
    palette.resize(256, 0xFF000000);
    std::vector<GifPixelType> indexes(static_cast<size_t>(f.width) * f.height);
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* row = f.pixels.data() + static_cast<size_t>(y) * f.stride;
        for (int x = 0; x < f.width; ++x) {
            GifPixelType& v = indexes[static_cast<size_t>(y) * f.width + x];
            if (!keep) {
                v = HalftoneIndex(FramePixel(f, x, y));
                continue;
            }
            const int bpp = BitsPerPixel(f.format);
            // Unpacks one index, leftmost pixel in the highest bits. At 4 bits, x = 3 starts at
            // bit 12: byte 1, shift 8 - 4 - 4 = 0, mask 15, hence the low nibble. At 8 bits the
            // shift is 0.
            v = static_cast<GifPixelType>((row[x * bpp / 8] >> (8 - bpp - (x * bpp) % 8)) &
                                          ((1 << bpp) - 1));
        }
    }
    int transparent = -1;
    // A GIF frame has a single transparent index, so the first entry with alpha 0 wins. The
    // halftone palette is not searched.
    for (size_t i = 0; keep && i < f.palette.size(); ++i) {
        if (AlphaOf(f.palette[i]) == 0) {
            transparent = static_cast<int>(i);
            break;
        }
    }
    std::vector<GifColorType> colours;
    for (ARGB c : palette)
        colours.push_back(GifColorType{RedOf(c), GreenOf(c), BlueOf(c)});
    std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(256, colours.data()));
    if (!map) return OutOfMemory;
    out.clear();
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&out, WriteBytes, &error));
    if (!gif) return OutOfMemory;
    EGifSetGifVersion(gif.get(), true);
    // giflib makes its own copy of the colour map, so `map` still owns and frees this one.
    if (EGifPutScreenDesc(gif.get(), f.width, f.height, 8, 0, map.get()) == GIF_ERROR) {
        return Win32Error;
    }
    // The graphics control block applies to the image that follows it, so it has to be written
    // before the image descriptor.
    if (transparent >= 0) {
        GraphicsControlBlock block{DISPOSAL_UNSPECIFIED, false, 0, transparent};
        GifByteType ext[4];
        EGifGCBToExtension(&block, ext);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR) {
            return Win32Error;
        }
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, f.width, f.height, false, nullptr) == GIF_ERROR) {
        return Win32Error;
    }
    for (int y = 0; y < f.height; ++y) {
        if (EGifPutLine(gif.get(), indexes.data() + static_cast<size_t>(y) * f.width, f.width) ==
            GIF_ERROR) {
            return Win32Error;
        }
    }
    error = 0;
    // Released first so that GifCloser cannot close the file a second time. Closing writes the
    // trailer, so its result decides the status.
    const int closed = EGifCloseFile(gif.release(), &error);
    return closed == GIF_OK ? Ok : Win32Error;
}

}  // namespace qx::gdip
