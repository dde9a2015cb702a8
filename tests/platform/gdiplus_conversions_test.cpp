// Converting GDI+ bitmaps: to indexed formats, rotated and flipped, locked with the caller's
// buffer, and drawn through a remap table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdiplus/gdiplus_flat.h"
#include "tests/platform/gdiplus_test_support.h"

namespace qx::test {
namespace {

using Conversions = GdiplusTest;

// Pixels are given row by row, so index i lands at column i % w and row i / w: in a 3 x 2 bitmap,
// index 4 goes to (1, 1). The vector must hold at least w * h entries. With no buffer passed in,
// GDI+ allocates the pixels itself, and the caller disposes of the bitmap.
GpBitmap* Make(int w, int h, const std::vector<ARGB>& pixels) {
    GpBitmap* b = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppARGB, nullptr, &b), Ok);
    for (int i = 0; i < w * h; ++i)
        GdipBitmapSetPixel(b, i % w, i / w, pixels[i]);
    return b;
}

// Walks the rows in the order Make fills them, so a result compares directly with a list of
// expected colours. GdipBitmapGetPixel gives a colour whatever the format; for an indexed bitmap
// that is the palette entry, not the index.
std::vector<ARGB> Read(GpBitmap* b) {
    UINT w = 0, h = 0;
    GdipGetImageWidth(b, &w);
    GdipGetImageHeight(b, &h);
    std::vector<ARGB> out;
    for (UINT y = 0; y < h; ++y) {
        for (UINT x = 0; x < w; ++x) {
            ARGB c = 0;
            GdipBitmapGetPixel(b, static_cast<INT>(x), static_cast<INT>(y), &c);
            out.push_back(c);
        }
    }
    return out;
}

TEST_F(Conversions, ConvertFormatToIndexedPicksPaletteEntries) {
    struct Case {
        PixelFormat format;
        std::vector<ARGB> expected;
    };
    // Two pure colours and two near black and white. With one bit there is only black or white,
    // and red is nearer black: a squared distance of 255² against 2 * 255² to white. The larger
    // palettes hold red and blue themselves, so those survive.
    const std::vector<ARGB> source = {0xFFFF0000, 0xFF101010, 0xFFF0F0F0, 0xFF0000FF};
    const Case cases[] = {
        {PixelFormat1bppIndexed, {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFF000000}},
        {PixelFormat4bppIndexed, {0xFFFF0000, 0xFF000000, 0xFFFFFFFF, 0xFF0000FF}},
        {PixelFormat8bppIndexed, {0xFFFF0000, 0xFF000000, 0xFFFFFFFF, 0xFF0000FF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        GpBitmap* b = Make(2, 2, source);
        ASSERT_EQ(
            GdipBitmapConvertFormat(b, c.format, DitherTypeNone, PaletteTypeCustom, nullptr, 0),
            Ok);
        PixelFormat format = 0;
        GdipGetImagePixelFormat(b, &format);
        EXPECT_EQ(format, c.format);
        INT size = 0;
        GdipGetImagePaletteSize(b, &size);
        // Bits 8 to 15 of a pixel format hold its bits per pixel. The palette is 8 bytes of header
        // plus 4 per entry, so the sizes expected are 16, 72 and 1032 bytes for 1, 4 and 8 bits.
        EXPECT_EQ(size, static_cast<INT>(8 + 4 * (1 << (c.format >> 8 & 0xFF))));
        EXPECT_EQ(Read(b), c.expected);
        GdipDisposeImage(b);
    }
    // A caller's palette with a clear entry takes pixels under the alpha threshold.
    GpBitmap* b = Make(2, 1, {0x10FF0000, 0xFF00FF00});
    // Room for the header and two entries, 16 bytes in all, since the entries run on past the end
    // of the declared struct.
    std::vector<uint8_t> buffer(8 + 4 * 2);
    auto* palette = reinterpret_cast<ColorPalette*>(buffer.data());
    palette->Flags = PaletteFlagsHasAlpha;
    palette->Count = 2;
    palette->Entries[0] = 0x00000000;
    std::memcpy(&palette->Entries[1], "\x00\xFF\x00\xFF", 4);
    // The threshold is a percentage. Alpha 0x10 is 16 of 255, about 6 percent, so the first pixel
    // takes the clear entry although its colour is full red; the opaque green one is matched by
    // colour.
    ASSERT_EQ(GdipBitmapConvertFormat(b, PixelFormat8bppIndexed, DitherTypeNone, PaletteTypeCustom,
                                      palette, 50),
              Ok);
    EXPECT_EQ(Read(b), (std::vector<ARGB>{0x00000000, 0xFF00FF00}));
    EXPECT_EQ(GdipBitmapConvertFormat(b, PixelFormat8bppIndexed, DitherTypeNone, PaletteTypeCustom,
                                      nullptr, 101),
              InvalidParameter);
    GdipDisposeImage(b);
}

TEST_F(Conversions, RotateFlipMovesPixels) {
    // 3 x 2:  a b c
    //         d e f
    const ARGB a = 0xFF000001, b = 0xFF000002, c = 0xFF000003, d = 0xFF000004, e = 0xFF000005,
               f = 0xFF000006;
    // Height needs no field: Read returns width * height colours, so six colours at width 2 can
    // only mean three rows.
    struct Case {
        RotateFlipType type;
        UINT width;
        std::vector<ARGB> expected;
    };
    // The rotation is clockwise and comes before the flip. Rotate180FlipX turns abc/def into
    // fed/cba and then mirrors each row to def/abc, which amounts to a vertical flip.
    const Case cases[] = {
        {Rotate90FlipNone, 2, {d, a, e, b, f, c}},  {Rotate180FlipNone, 3, {f, e, d, c, b, a}},
        {Rotate270FlipNone, 2, {c, f, b, e, a, d}}, {RotateNoneFlipX, 3, {c, b, a, f, e, d}},
        {Rotate180FlipX, 3, {d, e, f, a, b, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        GpBitmap* bitmap = Make(3, 2, {a, b, c, d, e, f});
        ASSERT_EQ(GdipImageRotateFlip(bitmap, k.type), Ok);
        UINT w = 0;
        GdipGetImageWidth(bitmap, &w);
        EXPECT_EQ(w, k.width);
        EXPECT_EQ(Read(bitmap), k.expected);
        GdipDisposeImage(bitmap);
    }
    // Indexed pixels below a byte move whole too.
    GpBitmap* bits = nullptr;
    // Three pixels share one byte here, the leftmost in the highest bit. Mirroring must give the
    // bits 001; reversing the whole byte would turn 0x80 into 0x01 and leave the three visible
    // pixels black.
    ASSERT_EQ(GdipCreateBitmapFromScan0(3, 1, 0, PixelFormat1bppIndexed, nullptr, &bits), Ok);
    BitmapData data{};
    GpRect all{0, 0, 3, 1};
    ASSERT_EQ(GdipBitmapLockBits(bits, &all, ImageLockModeWrite, PixelFormat1bppIndexed, &data),
              Ok);
    static_cast<uint8_t*>(data.Scan0)[0] = 0x80;  // white, black, black
    GdipBitmapUnlockBits(bits, &data);
    ASSERT_EQ(GdipImageRotateFlip(bits, RotateNoneFlipX), Ok);
    EXPECT_EQ(Read(bits), (std::vector<ARGB>{0xFF000000, 0xFF000000, 0xFFFFFFFF}));
    GdipDisposeImage(bits);
}

TEST_F(Conversions, UserBufferLockConvertsPremultipliedPixels) {
    // Starts fully clear, so the colours read back at the end can only have come from the caller's
    // buffer.
    GpBitmap* bitmap = Make(2, 1, {0, 0});
    uint32_t pixels[2] = {0x80400000, 0xFF00FF00};  // premultiplied half-alpha red
    BitmapData data{};
    data.Width = 2;
    data.Height = 1;
    // Two pixels of four bytes. With a user buffer the caller fills in the stride, format and
    // address before the lock, and the buffer has to stay alive until the unlock.
    data.Stride = 8;
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = pixels;
    GpRect all{0, 0, 2, 1};
    ASSERT_EQ(GdipBitmapLockBits(bitmap, &all, ImageLockModeWrite | ImageLockModeUserInputBuf,
                                 PixelFormat32bppPARGB, &data),
              Ok);
    // The unlock carries the buffer into the bitmap, going from premultiplied to the bitmap's own
    // plain ARGB, so the pixels are read after it.
    ASSERT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
    const std::vector<ARGB> back = Read(bitmap);
    EXPECT_EQ(back[0], 0x80800000u);  // 0x40 * 255 / 128 rounds up
    EXPECT_EQ(back[1], 0xFF00FF00u);
    GdipDisposeImage(bitmap);
}

TEST_F(Conversions, RemapTableRecoloursDrawnPixels) {
    GpBitmap* source = Make(2, 1, {0xFFFF00FF, 0xFF00FF00});
    GpImageAttributes* attributes = nullptr;
    ASSERT_EQ(GdipCreateImageAttributes(&attributes), Ok);
    const ColorMap map[] = {{0xFFFF00FF, 0x00000000}};
    ASSERT_EQ(GdipSetImageAttributesRemapTable(attributes, ColorAdjustTypeBitmap, TRUE, 1, map),
              Ok);
    // An empty table is refused, and the table set before it still applies to the draw below.
    EXPECT_EQ(GdipSetImageAttributesRemapTable(attributes, ColorAdjustTypeBitmap, TRUE, 0, map),
              InvalidParameter);
    GpCanvas canvas(2, 1, PixelFormat32bppARGB, 0xFF0000FF);
    // Nearest neighbour at 1:1 keeps the two source pixels from mixing; a blended magenta would no
    // longer equal the colour in the map.
    ASSERT_EQ(GdipSetInterpolationMode(canvas.G(), InterpolationModeNearestNeighbor), Ok);
    ASSERT_EQ(GdipDrawImageRectRectI(canvas.G(), source, 0, 0, 2, 1, 0, 0, 2, 1, UnitPixel,
                                     attributes, nullptr, nullptr),
              Ok);
    EXPECT_EQ(canvas.At(0, 0), 0xFF0000FFu);  // magenta became clear: the blue stays
    EXPECT_EQ(canvas.At(1, 0), 0xFF00FF00u);
    GdipDisposeImageAttributes(attributes);
    GdipDisposeImage(source);
}

}  // namespace
}  // namespace qx::test
