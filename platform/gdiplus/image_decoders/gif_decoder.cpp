// GIF files through giflib, record by record: every frame is the logical screen with the
// frames before it composed under their disposal, along the time dimension. Frames stay
// 8-bit indexed when one palette serves the file, else they become 32-bit ARGB. Frame
// delays (hundredths) and the loop count become items 0x5100 and 0x5101.
#include <gif_lib.h>

#include <cstring>

#include "platform/gdiplus/image_decoders/image_decoder.h"
#include "platform/gdiplus/pixel_format.h"

namespace qx::gdip {

namespace {

// A read cursor over the file in memory. at never passes size, which keeps the subtraction in
// ReadBytes from wrapping.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

// giflib's input callback. Near the end it returns fewer bytes than asked, and 0 once the data is
// used up; giflib takes a short count as a read error.
int ReadBytes(GifFileType* gif, GifByteType* out, int length) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(length), r->size - r->at);
    std::memcpy(out, r->data + r->at, n);
    r->at += n;
    return static_cast<int>(n);
}

// Lets unique_ptr close the giflib handle on every return path of DecodeGif. The close error is
// dropped, as nothing is left to do with it.
struct GifCloser {
    void operator()(GifFileType* g) const {
        int error = 0;
        DGifCloseFile(g, &error);
    }
};

// Colours come out opaque; transparency belongs to a frame and is applied later to that frame's
// copy. A missing map gives an empty palette.
std::vector<ARGB> PaletteOf(const ColorMapObject* map) {
    std::vector<ARGB> palette;
    if (map == nullptr) return palette;
    for (int i = 0; i < map->ColorCount; ++i) {
        palette.push_back(
            MakeArgb(255, map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
    }
    return palette;
}

// Settings from a graphics control extension, held until the next image uses them. The defaults
// mean no disposal, no delay and no transparent index.
struct Control {
    int disposal = 0;
    int delay = 0;
    int transparent = -1;
};

}  // namespace

GpStatus DecodeGif(ByteSpan data, DecodedImage& image) {
    // Declared before gif so that it is destroyed after it: the handle keeps a pointer to this
    // cursor.
    Reader reader{data.data(), data.size(), 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadBytes, &error));
    if (!gif) return OutOfMemory;
    const int64_t width = gif->SWidth, height = gif->SHeight;
    const std::vector<ARGB> global = PaletteOf(gif->SColorMap);
    std::vector<FrameData> frames;
    std::vector<int32_t> delays;
    int16_t loops = -1;
    Control control;
    // The canvas in palette indexes (while one palette serves) and as colours.
    std::vector<uint8_t> indexes;
    std::vector<ARGB> colours;
    std::vector<GifPixelType> line;
    // Turns false at the first local palette that differs from the global one and never turns
    // back. Both canvases are kept up to date meanwhile, because the choice is only known at the
    // end of the file.
    bool indexed = true;
    try {
        // The composed colours take four bytes a pixel: the largest buffer made here.
        if (width <= 0 || height <= 0) return InvalidParameter;
        if (width * height * 4 > kLargestFrame) return OutOfMemory;
        indexes.assign(static_cast<size_t>(width * height), 0);
        colours.assign(static_cast<size_t>(width * height), 0);
        for (;;) {
            GifRecordType record;
            // A read error ends the loop instead of failing, so a truncated file still yields the
            // frames finished before it. The empty check after the loop handles a file with none.
            if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) break;
            if (record == TERMINATE_RECORD_TYPE) break;
            if (record == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* ext = nullptr;
                if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) break;
                bool netscape = false;
                bool first = true;
                while (ext != nullptr) {
                    if (code == GRAPHICS_EXT_FUNC_CODE && ext[0] >= 4) {
                        // ext[0] is the sub-block's length and its data starts at ext[1]. A packed
                        // byte of 0x09 gives disposal (9 >> 2) & 7 = 2 and, with bit 0 set, takes
                        // the transparent index from ext[4]. Delay bytes 0A 00 make 10 hundredths
                        // of a second.
                        control.disposal = (ext[1] >> 2) & 7;
                        control.delay = ext[2] | ext[3] << 8;
                        control.transparent = (ext[1] & 1) ? ext[4] : -1;
                    } else if (code == APPLICATION_EXT_FUNC_CODE && first && ext[0] == 11 &&
                               std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0) {
                        netscape = true;
                    } else if (netscape && !first && ext[0] >= 3 && ext[1] == 1) {
                        // Only a sub-block after the NETSCAPE2.0 name counts, and its id byte must
                        // be 1. The next two bytes are the loop count, low byte first.
                        loops = static_cast<int16_t>(ext[2] | ext[3] << 8);
                    }
                    first = false;
                    if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return OutOfMemory;
                }
                continue;
            }
            if (record != IMAGE_DESC_RECORD_TYPE) continue;
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) break;
            // Every frame holds a whole screen: stop adding frames past the budget.
            if (static_cast<int64_t>(frames.size() / 2 + 1) * width * height * 5 >
                2 * kLargestFrame) {
                // Each picture costs five bytes a pixel, one for the index and four for the
                // colour. frames holds two entries per picture, so size / 2 + 1 includes the one
                // about to be added: the third on a 100 by 100 screen needs 150,000 bytes. The
                // first cannot trip this, given the size check before the loop.
                break;
            }
            const GifImageDesc& d = gif->Image;
            const std::vector<ARGB> local = PaletteOf(d.ColorMap);
            const std::vector<ARGB>& palette = d.ColorMap != nullptr ? local : global;
            if (palette.empty()) return OutOfMemory;
            // Palettes are compared by content, so a local copy of the global table keeps the file
            // indexed. Without a global table, a local one always differs from the empty vector.
            if (d.ColorMap != nullptr && local != global) indexed = false;
            line.resize(static_cast<size_t>(std::max(d.Width, 0)));
            // Keep what disposal 3 restores.
            const std::vector<uint8_t> savedIndexes =
                control.disposal == 3 ? indexes : std::vector<uint8_t>{};
            // The copies are taken before drawing and only for disposal 3, since each is a whole
            // canvas.
            const std::vector<ARGB> savedColours =
                control.disposal == 3 ? colours : std::vector<ARGB>{};
            // Interlaced rows arrive in four passes. For a height of 8 the order is 0, then 4,
            // then 2 and 6, then 1, 3, 5 and 7. The result is the row where each decoded line
            // belongs.
            static const int kOffsets[] = {0, 4, 2, 1}, kSteps[] = {8, 8, 4, 2};
            const int passes = d.Interlace ? 4 : 1;
            bool broken = false;
            for (int pass = 0; pass < passes && !broken; ++pass) {
                const int start = d.Interlace ? kOffsets[pass] : 0;
                const int step = d.Interlace ? kSteps[pass] : 1;
                for (int y = start; y < d.Height; y += step) {
                    // A line is decoded even when its row lies off the screen, because the
                    // compressed stream is sequential and skipping one would shift those after it.
                    if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) {
                        broken = true;
                        break;
                    }
                    const int64_t cy = int64_t{d.Top} + y;
                    if (cy < 0 || cy >= height) continue;
                    for (int x = 0; x < d.Width; ++x) {
                        const int64_t cx = int64_t{d.Left} + x;
                        if (cx < 0 || cx >= width) continue;
                        const int v = line[static_cast<size_t>(x)];
                        const size_t at = static_cast<size_t>(cy * width + cx);
                        // A transparent pixel leaves what earlier frames drew. On the first frame
                        // its index is still stored, as the canvas starts at 0 and entry 0 may be
                        // an opaque colour; the ARGB canvas already holds 0, which is clear.
                        if (v == control.transparent) {
                            // Nothing below the first frame: its clear pixels stay clear.
                            if (frames.empty()) indexes[at] = static_cast<uint8_t>(v);
                            continue;
                        }
                        indexes[at] = static_cast<uint8_t>(v);
                        // An index beyond the palette is drawn as opaque black on the colour
                        // canvas, while the index canvas keeps the raw value.
                        colours[at] = static_cast<size_t>(v) < palette.size()
                                          ? palette[static_cast<size_t>(v)]
                                          : 0xFF000000;
                    }
                }
            }
            if (broken && frames.empty()) return OutOfMemory;
            if (broken) break;  // keep the whole frames before a damaged one
            FrameData frame;
            frame.width = static_cast<int>(width);
            frame.height = static_cast<int>(height);
            frame.format = PixelFormat8bppIndexed;
            frame.stride = static_cast<INT>(DefaultStride(width, PixelFormat8bppIndexed));
            frame.pixels.assign(static_cast<size_t>(frame.stride * height), 0);
            // Copied row by row because the frame's stride may be padded while the index canvas is
            // packed.
            for (int64_t y = 0; y < height; ++y) {
                std::memcpy(frame.pixels.data() + y * frame.stride, indexes.data() + y * width,
                            static_cast<size_t>(width));
            }
            frame.palette = palette;
            if (control.transparent >= 0 &&
                static_cast<size_t>(control.transparent) < frame.palette.size()) {
                // Clears the alpha but keeps the colour. The palette was copied into the frame, so
                // the global table stays opaque for later frames.
                frame.palette[static_cast<size_t>(control.transparent)] &= 0x00FFFFFF;
                frame.paletteFlags = PaletteFlagsHasAlpha;
            }
            // The composed colours too, in case a later frame brings its own palette.
            FrameData colour;
            colour.width = static_cast<int>(width);
            colour.height = static_cast<int>(height);
            colour.format = PixelFormat32bppARGB;
            colour.stride = static_cast<INT>(width * 4);
            colour.pixels.resize(colours.size() * 4);
            // Rows of four-byte pixels need no padding, so the whole canvas goes in one copy.
            std::memcpy(colour.pixels.data(), colours.data(), colour.pixels.size());
            frames.push_back(std::move(frame));
            frames.push_back(std::move(colour));
            delays.push_back(control.delay);
            // Dispose for the next frame.
            if (control.disposal == 2) {
                const uint8_t bg = control.transparent >= 0
                                       ? static_cast<uint8_t>(control.transparent)
                                       : static_cast<uint8_t>(gif->SBackGroundColor);
                // Only the frame's own rectangle is emptied, clipped to the screen like the
                // drawing above. This must follow the snapshots, since disposal affects the next
                // frame, not this one.
                for (int y = 0; y < d.Height; ++y) {
                    const int64_t cy = int64_t{d.Top} + y;
                    if (cy < 0 || cy >= height) continue;
                    for (int x = 0; x < d.Width; ++x) {
                        const int64_t cx = int64_t{d.Left} + x;
                        if (cx < 0 || cx >= width) continue;
                        indexes[static_cast<size_t>(cy * width + cx)] = bg;
                        colours[static_cast<size_t>(cy * width + cx)] = 0;
                    }
                }
            } else if (control.disposal == 3) {
                indexes = savedIndexes;
                colours = savedColours;
            }
            // A control extension applies to one image; without this reset the next would inherit
            // its delay and transparency.
            control = Control{};
        }
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    if (frames.empty()) return OutOfMemory;
    // Pairs of (indexed, colour) frames: keep the indexed ones when one palette served.
    std::vector<FrameData> kept;
    for (size_t i = 0; i < frames.size(); i += 2) {
        // Even positions hold indexed pictures and odd ones their colour twins, so one choice
        // applies to the whole file and formats are not mixed.
        kept.push_back(std::move(frames[i + (indexed ? 0 : 1)]));
    }
    image.frames = std::move(kept);
    image.rawFormat = ImageFormatGIF;
    image.frameDimension = FrameDimensionTime;
    image.properties.clear();
    AddProperty(image.properties, PropertyTagFrameDelay, PropertyTagTypeLong, delays.data(),
                delays.size() * sizeof(int32_t));
    // Without a loop block the count is written as 1, and only when there are several frames. A
    // stored 0 is kept as 0, even for a single frame.
    const int16_t loopCount = loops < 0 ? 1 : loops;
    if (image.frames.size() > 1 || loops >= 0) {
        AddProperty(image.properties, PropertyTagLoopCount, PropertyTagTypeShort, &loopCount,
                    sizeof loopCount);
    }
    // Colour frames are always flagged as having alpha. Indexed files are judged by the first
    // frame's palette alone.
    bool alpha = !indexed;
    for (ARGB c : image.frames[0].palette)
        alpha = alpha || AlphaOf(c) != 255;
    image.flags =
        ImageFlagsColorSpaceRGB | ImageFlagsHasRealPixelSize | (alpha ? ImageFlagsHasAlpha : 0);
    return Ok;
}

}  // namespace qx::gdip
