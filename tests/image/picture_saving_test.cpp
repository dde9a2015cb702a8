// The codec-backed picture's saves: BMP and PNG of its own pixels on streams, files and memory,
// the formats without a writer, files replaced only by complete saves, the proxy forwarding,
// and the root's rendered save.
#include <gtest/gtest.h>

#include "draw/model/colour.h"
#include "draw/model/image_draw_params.h"
#include "foundation/mem_block.h"
#include "image/pictures/save_options.h"
#include "saving_test_support.h"

namespace {

// A width of 3 makes 24-bit rows of 9 bytes, which a BMP has to pad to 12, so a save that forgets
// the padding shows up in the second row.
constexpr int32_t kWidth = 3;
constexpr int32_t kHeight = 2;

// Top row first, B, G, R, A: straight alpha of several levels.
const Bytes kBgra = {10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0,
                     15, 25, 35, 64,  45, 55, 65, 200, 75, 85, 95, 255};

// Type 0 takes the four-byte pixels as they are. Type 1 drops every fourth byte, the alpha, to
// make three-byte pixels. A refusal gives null.
PicturePtr MakePicture(int32_t pixelType) {
    PicturePtr picture(pNewLibraryPicture(nullptr));
    Bytes pixels = kBgra;
    if (pixelType == 1) {
        pixels.clear();
        for (size_t i = 0; i < kBgra.size(); i += 4)
            pixels.insert(pixels.end(), {kBgra[i], kBgra[i + 1], kBgra[i + 2]});
    }
    const SIZE size{kWidth, kHeight};
    // The rows are packed: 9 bytes for type 1 and 12 for type 0.
    const int32_t stride = pixelType == 1 ? kWidth * 3 : kWidth * 4;
    if (!picture->bSetPixels(pixels.data(), pixelType, &size, stride, 0, nullptr)) return nullptr;
    return picture;
}

// Packs a source pixel as alpha, red, green, blue from the top byte down. Pixel (1, 0) has the
// bytes 40, 50, 60, 128 and becomes 0x803C3228, or 0xFF3C3228 without alpha.
uint32_t Source(int32_t x, int32_t y, bool alpha) {
    const uint8_t* p = &kBgra[size_t(y * kWidth + x) * 4];
    return uint32_t(alpha ? p[3] : 255) << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// The size is checked first so that the loop stays inside the decoded image. A failed ASSERT
// leaves this helper only, and the calling test runs on.
void ExpectSource(const STDecoded& decoded, bool alpha) {
    ASSERT_TRUE(decoded.bLoaded);
    ASSERT_EQ(decoded.nWidth, kWidth);
    ASSERT_EQ(decoded.nHeight, kHeight);
    // Without alpha the top byte is masked off on both sides, so whatever the decoder puts there
    // is ignored.
    const uint32_t mask = alpha ? 0xFFFFFFFF : 0xFFFFFF;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            EXPECT_EQ(decoded.At(x, y) & mask, Source(x, y, alpha) & mask) << x << ", " << y;
}

// For a BMP file the value is the number of bits per pixel, 4 or 8 in the tests below. With -1 the
// picture keeps its own depth.
CImageDrawParams Options(int32_t format, bool alpha = false, int32_t value = -1) {
    CImageDrawParams options;
    SetSaveFormat(options, format);
    SetSaveAlpha(options, alpha);
    SetSaveValue(options, value);
    return options;
}

TEST(PictureSaving, BmpAndPngOfTheOwnPixels) {
    const struct {
        const char* name;
        int32_t pixelType;
        int32_t format;
        bool alphaAsked;
        uint16_t bmpBits;  // BMP: the file's depth
        uint8_t pngType;   // PNG: the colour type
        bool alphaWritten;
    } cases[] = {
        {"BMP of 24 bits", 1, kSaveFormatBmp, false, 24, 0, false},
        {"BMP of 32 bits", 0, kSaveFormatBmp, false, 32, 0, false},
        {"PNG with alpha", 0, kSaveFormatPng, true, 0, 6, true},
        {"PNG without the alpha flag", 0, kSaveFormatPng, false, 0, 2, false},
        {"PNG of 24 bits with the alpha flag", 1, kSaveFormatPng, true, 0, 2, false},
    };
    // Alpha is written only if it is asked for and the pixels have it: the last case asks for it
    // with 24-bit pixels and still gets a PNG without alpha.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr picture = MakePicture(c.pixelType);
        ASSERT_TRUE(picture);
        const CImageDrawParams options = Options(c.format, c.alphaAsked);
        CMemoryOut out;
        ASSERT_TRUE(picture->bSaveToStream(out.pGet(), &options, nullptr));
        const Bytes file = out.Written();
        if (c.format == kSaveFormatBmp) {
            ASSERT_EQ(file[0], 'B');
            // The bit count is at offset 28, after the 14-byte file header and 14 bytes of the
            // info header. Alpha is not compared for BMP, even at 32 bits.
            EXPECT_EQ(Le16(file, 28), c.bmpBits);
            ExpectSource(Decode(file), false);
        } else {
            ASSERT_GT(file.size(), 25u);
            // Offset 25 is the 8-byte signature, the chunk's length and type (8), the width and
            // height (8) and the depth (1). The colour type there is 6 with alpha and 2 without.
            EXPECT_EQ(file[25], c.pngType);
            ExpectSource(DecodePng(file), c.alphaWritten);
        }
    }

    // A transparent colour: a tRNS key in the PNG.
    PicturePtr picture = MakePicture(1);
    CImageDrawParams keyed = Options(kSaveFormatPng);
    keyed.nTransparentColourSet = 1;
    // The bytes 0x1E, 0x14, 0x0A are 30, 20, 10, the red, green and blue of the first source
    // pixel.
    keyed.transparentColour = 0x1E140A;
    CMemoryOut out;
    ASSERT_TRUE(picture->bSaveToStream(out.pGet(), &keyed, nullptr));
    EXPECT_TRUE(bContains(out.Written(), "tRNS"));
    // Alpha is left out because a keyed pixel may decode as transparent. The colours themselves
    // must not change.
    ExpectSource(DecodePng(out.Written()), false);
}

TEST(PictureSaving, FormatsWithoutAWriterWriteNothing) {
    PicturePtr picture = MakePicture(0);
    for (int32_t format : {kSaveFormatNone, kSaveFormatIco, kSaveFormatTiff, kSaveFormatWebp}) {
        SCOPED_TRACE(format);
        const CImageDrawParams options = Options(format, false, -1);
        CMemoryOut out;
        EXPECT_FALSE(picture->bSaveToStream(out.pGet(), &options, nullptr));
        // The refusal has to come before the first byte is written, so the stream stays empty.
        EXPECT_TRUE(out.Written().empty());
    }
    // An empty picture saves nothing.
    PicturePtr empty(pNewLibraryPicture(nullptr));
    // BMP is a format that does get written, so the failure below can come only from the empty
    // picture.
    const CImageDrawParams bmp = Options(kSaveFormatBmp);
    CMemoryOut out;
    EXPECT_FALSE(empty->bSaveToStream(out.pGet(), &bmp, nullptr));
    EXPECT_TRUE(out.Written().empty());
}

// GIF is written from the image's own pixels, as BMP and PNG are.
TEST(PictureSaving, GifIsWrittenFromTheImagesPixels) {
    PicturePtr picture = MakePicture(0);
    const CImageDrawParams options = Options(kSaveFormatGif, false, -1);
    CMemoryOut out;
    ASSERT_TRUE(picture->bSaveToStream(out.pGet(), &options, nullptr));
    const Bytes file = out.Written();
    // The signature takes 6 bytes and the screen description 7, so anything up to 13 bytes holds
    // no image.
    ASSERT_GT(file.size(), 13u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
    // Width and height are stored low byte first, at offsets 6 and 8.
    EXPECT_EQ(file[6] | file[7] << 8, picture->nGetWidth());
    EXPECT_EQ(file[8] | file[9] << 8, picture->nGetHeight());
    // The trailer byte ends a GIF, so finding it last shows that the file was finished.
    EXPECT_EQ(file.back(), 0x3B);
}

TEST(PictureSaving, FilesArePngForFormatOneElseBmpAndReplacedOnlyWhenComplete) {
    PicturePtr picture = MakePicture(0);
    CScratchFolder folder;
    const struct {
        int32_t format;
        uint8_t first;
    } cases[] = {{kSaveFormatPng, 0x89},
                 {kSaveFormatBmp, 'B'},
                 {kSaveFormatJpeg, 'B'},
                 {kSaveFormatGif, 'B'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const CImageDrawParams options = Options(c.format, true);
        // Each round saves under the same name, so every save after the first has to replace an
        // existing file. GIF asked for here gives a BMP, although a stream save writes a real GIF.
        ASSERT_TRUE(picture->bSaveToFile(folder.Name("p.img").c_str(), &options, nullptr));
        const Bytes file = ReadAll(folder.Path("p.img"));
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file[0], c.first);
    }
    // The file left over is from the last round, a BMP, so alpha is not compared.
    ExpectSource(Decode(ReadAll(folder.Path("p.img"))), false);

    // 16 colours: the 32-bit pixels are reduced to a 4-bit file.
    const CImageDrawParams sixteen = Options(kSaveFormatBmp, false, 4);
    ASSERT_TRUE(picture->bSaveToFile(folder.Name("p16.bmp").c_str(), &sixteen, nullptr));
    const Bytes reduced = ReadAll(folder.Path("p16.bmp"));
    EXPECT_EQ(Le16(reduced, 28), 4);
    // The pixels start after both headers and a full table of 16 colours: 14 + 40 + 16 * 4 = 118.
    EXPECT_EQ(Le32(reduced, 10), 118u);
    std::filesystem::remove(folder.Path("p16.bmp"));

    // 256 colours: the 32-bit pixels are reduced to an 8-bit file of the colours found.
    const CImageDrawParams eight = Options(kSaveFormatBmp, false, 8);
    ASSERT_TRUE(picture->bSaveToFile(folder.Name("p256.bmp").c_str(), &eight, nullptr));
    const Bytes chosen = ReadAll(folder.Path("p256.bmp"));
    EXPECT_EQ(Le16(chosen, 28), 8);
    // The table holds only as many colours as the header names at offset 46. If all six source
    // colours are kept, the pixels start at 54 + 24 = 78.
    EXPECT_EQ(Le32(chosen, 10), 14 + 40 + 4 * Le32(chosen, 46));  // after the colours used
    std::filesystem::remove(folder.Path("p256.bmp"));

    // The two BMP files were removed above, so any other entry would be something that a save left
    // behind.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"p.img"});
}

TEST(PictureSaving, MemoryWithoutOptionsIsPngKeepingAlpha) {
    PicturePtr picture = MakePicture(0);
    CMemBlock block;
    // With null options the alpha is kept without being asked for, whereas a stream save needs the
    // alpha flag.
    ASSERT_TRUE(picture->bSaveToMemory(&block, nullptr, nullptr));
    const auto* data = static_cast<const uint8_t*>(block.pGetData());
    const Bytes png(data, data + block.nGetSize());
    ASSERT_GT(png.size(), 25u);
    EXPECT_EQ(png[25], 6);
    ExpectSource(DecodePng(png), true);
}

TEST(PictureSaving, ProxyForwardsItsSaves) {
    PicturePtr proxy(pNewPictureProxy(nullptr));
    const SIZE size{kWidth, kHeight};
    // The same pixels go in through the proxy, so ExpectSource can compare its saves with the same
    // source.
    ASSERT_TRUE(proxy->bSetPixels(kBgra.data(), 0, &size, -1, 0, nullptr));
    const CImageDrawParams png = Options(kSaveFormatPng, true);
    CMemoryOut out;
    ASSERT_TRUE(proxy->bSaveToStream(out.pGet(), &png, nullptr));
    ExpectSource(DecodePng(out.Written()), true);

    CScratchFolder folder;
    const CImageDrawParams bmp = Options(kSaveFormatBmp);
    ASSERT_TRUE(proxy->bSaveToFile(folder.Name("x.bmp").c_str(), &bmp, nullptr));
    ExpectSource(DecodeFile(folder.Path("x.bmp")), false);
}

TEST(PictureSaving, RenderedSaveFillsOnlyWithAColourInALongEnoughRecord) {
    PicturePtr picture = MakePicture(1);
    const SIZE size{5, 4};
    CImageDrawParams filled = Options(kSaveFormatBmp);
    // The key colour has red in its low byte, while the decoded pixel has red in its third byte,
    // hence 0xFF0000 in the check below.
    filled.keyColour = 0x0000FF;  // red
    CImageDrawParams shortRecord = filled;
    // The record still carries the red, but a stated size of 20 bytes does not reach that field,
    // so it must not be used.
    shortRecord.nSize = 20;
    CImageDrawParams noColour = filled;
    noColour.keyColour = kColourNotGiven;
    const struct {
        const char* name;
        const CImageDrawParams* options;
        bool fill;
    } cases[] = {{"filled", &filled, true},
                 {"20-byte record", &shortRecord, false},
                 {"no colour", &noColour, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryOut out;
        ASSERT_TRUE(picture->bSaveRendered(out.pGet(), c.options, nullptr, &size, nullptr));
        const STDecoded decoded = Decode(out.Written());
        ASSERT_TRUE(decoded.bLoaded);
        EXPECT_EQ(decoded.nWidth, 5);
        EXPECT_EQ(decoded.nHeight, 4);
        // A corner the picture does not cover.
        EXPECT_EQ(decoded.At(4, 3) & 0xFFFFFF, c.fill ? 0xFF0000u : 0u);
    }
}

}  // namespace
