// The PNG writer: packed DIBs, pixel-buffer records and raw rows written as PNG and read back
// with libpng; colour types, the tRNS key, refusals that write nothing, and failed stream
// writes that answer false.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bmp_builder.h"
#include "codec_test_support.h"
#include "codecs/png/png_writer.h"
#include "codecs/png_codec.h"
#include "foundation/xerror.h"
#include "image/image_pixel_view.h"
#include "png_reference.h"

namespace {

// B, G, R, A of pixel (x, y), y = 0 the top row.
uint8_t Channel(uint32_t x, uint32_t y, int c) {
    // Sums wrap at 256, and the factors make neighbours and channels differ, so swapped rows,
    // columns or channels show up. Pixel (4, 2) has blue 148 + 142 = 290, stored as 34, green 124,
    // red 214 and fourth byte 297, stored as 41.
    return c == 3 ? uint8_t(60 * x + 25 * y + 7) : uint8_t(37 * x + 71 * y + 90 * c);
}

// Rows of 3 or 4 bytes a pixel, padded to 4 bytes, bottom-up unless topDown.
std::vector<uint8_t> Rows(int32_t width, int32_t height, int bytesPerPixel, bool topDown) {
    // Rounds up to a multiple of 4: 5 pixels of 3 bytes take 15, padded to 16; at 4 bytes a pixel
    // there is no padding.
    const size_t stride = (size_t(width) * bytesPerPixel + 3) & ~size_t{3};
    std::vector<uint8_t> rows(stride * height, 0xEE);  // padding bytes set: never read
    for (int32_t y = 0; y < height; ++y) {
        // Bottom-up puts y = 0 in the last row of memory, so Channel keeps its top-row origin in
        // both orders.
        uint8_t* row = rows.data() + stride * (topDown ? y : height - 1 - y);
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < bytesPerPixel; ++c)
                row[x * bytesPerPixel + c] = Channel(x, y, c);
    }
    return rows;
}

std::vector<uint8_t> Dib(int32_t width, int32_t height, uint16_t bits, bool topDown = false) {
    STBmpSpec spec;
    spec.nWidth = width;
    // A negative height marks a DIB as top-down; Rows has to get the same flag, or header and
    // pixels disagree.
    spec.nHeight = topDown ? -height : height;
    spec.nBitCount = bits;
    spec.pixels = Rows(width, height, bits / 8, topDown);
    return BuildPackedDib(spec);
}

// The read-back pixels against the source; alpha 255 unless the PNG keeps the fourth bytes.
void ExpectPixels(const STReadBackPng& png, int32_t width, int32_t height, bool alpha) {
    // A fatal assertion, since a wrong size would make the loops below read outside rgba.
    ASSERT_EQ(png.nWidth, uint32_t(width));
    ASSERT_EQ(png.nHeight, uint32_t(height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = png.rgba.data() + (size_t(y) * width + x) * 4;
            // The PNG gives R, G, B and the source B, G, R, so channel 0 is compared with 2 and 2
            // with 0.
            EXPECT_EQ(p[0], Channel(x, y, 2)) << x << ", " << y;
            EXPECT_EQ(p[1], Channel(x, y, 1)) << x << ", " << y;
            EXPECT_EQ(p[2], Channel(x, y, 0)) << x << ", " << y;
            EXPECT_EQ(p[3], alpha ? Channel(x, y, 3) : 255) << x << ", " << y;
        }
    }
}

TEST(PngWriterDib, ColourTypeFromDepthAndAlphaOptions) {
    // An alpha channel is expected only when all three agree: 32 bits, a non-zero alpha mode and a
    // source said to have alpha. The rows with one of them missing expect plain RGB.
    const struct {
        uint16_t bits;
        int32_t alphaMode;
        int32_t sourceAlpha;
        bool topDown;
        int colourType;
    } cases[] = {
        {24, 1, 1, false, PNG_COLOR_TYPE_RGB},  // a 24-bit source has no alpha
        {32, 1, 0, false, PNG_COLOR_TYPE_RGB},  // fourth bytes dropped
        {32, 0, 1, false, PNG_COLOR_TYPE_RGB},      {32, 1, 1, false, PNG_COLOR_TYPE_RGB_ALPHA},
        {32, 2, 1, true, PNG_COLOR_TYPE_RGB_ALPHA}, {24, 0, 0, true, PNG_COLOR_TYPE_RGB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.bits << " bits, alpha mode " << c.alphaMode << ", source alpha "
                     << c.sourceAlpha << (c.topDown ? ", top-down" : ""));
        // Five pixels at 24 bits leave one padding byte a row; a writer that ignored it would
        // shift the second and third rows.
        CGlobalDib dib(Dib(5, 3, c.bits, c.topDown));
        STPngSaveOptions options;
        options.nAlphaMode = c.alphaMode;
        options.bSourceHasAlpha = c.sourceAlpha;
        CMemorySink sink;
        _CXErrorModule61 error;
        ASSERT_TRUE(bWriteDibAsPng(sink.pGet(), dib.hGet(), &options, &error));
        EXPECT_FALSE(error.bIsError());
        STReadBackPng png;
        ASSERT_TRUE(bReadBackPng(sink.Bytes(), &png));
        EXPECT_EQ(png.nColourType, c.colourType);
        ExpectPixels(png, 5, 3, c.colourType == PNG_COLOR_TYPE_RGB_ALPHA);
    }
}

TEST(PngWriterDib, TransparencyFlagWritesTheColourAsTheRgbKey) {
    CGlobalDib dib(Dib(4, 2, 24));
    STPngSaveOptions options;
    options.bTransparentColour = 1;
    options.transparentColour = 0x00FF00FF;
    CMemorySink sink;
    ASSERT_TRUE(bWriteDibAsPng(sink.pGet(), dib.hGet(), &options, nullptr));
    std::vector<uint8_t> trns;
    ASSERT_TRUE(bFindPngChunk(sink.Bytes(), "tRNS", &trns));
    // For RGB images tRNS stores red, green and blue as 16-bit big-endian samples, so 255, 0, 255
    // becomes 00 FF, 00 00, 00 FF.
    EXPECT_EQ(trns, (std::vector<uint8_t>{0, 255, 0, 0, 0, 255}));

    // Null options are allowed and mean no key.
    CMemorySink plain;
    ASSERT_TRUE(bWriteDibAsPng(plain.pGet(), dib.hGet(), nullptr, nullptr));
    EXPECT_FALSE(bFindPngChunk(plain.Bytes(), "tRNS", &trns));
}

TEST(PngWriterDib, RefusedDibsWriteNothing) {
    std::vector<uint8_t> shortRows = Dib(5, 3, 24);
    // The three rows need 3 x 16 = 48 bytes after the header; this leaves 47.
    shortRows.resize(shortRows.size() - 1);
    STBmpSpec sixteen;
    sixteen.nBitCount = 16;
    sixteen.pixels.assign(4 * 8, 0);
    STBmpSpec eight;
    eight.nBitCount = 8;
    eight.palette.assign(256, 0);
    eight.pixels.assign(4 * 4, 0);
    std::vector<uint8_t> rle = Dib(5, 3, 24);
    rle[16] = 1;  // biCompression BI_RLE8
    // Half of the 40-byte header, so the fields from biCompression's end onwards are not there to
    // read.
    const std::vector<uint8_t> headerCut(rle.begin(), rle.begin() + 20);
    const struct {
        const char* name;
        std::vector<uint8_t> dib;
    } cases[] = {
        {"16 bits", BuildPackedDib(sixteen)}, {"8 bits", BuildPackedDib(eight)},
        {"rows cut short", shortRows},        {"compressed", rle},
        {"header cut short", headerCut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGlobalDib dib(c.dib);
        CMemorySink sink;
        EXPECT_FALSE(bWriteDibAsPng(sink.pGet(), dib.hGet(), nullptr, nullptr));
        // The return value alone is not enough: the checks have to come before the signature is
        // written, or the caller's stream would hold the start of a file.
        EXPECT_TRUE(sink.Bytes().empty());
    }
    // A null block and a null holder also answer false.
    CMemorySink sink;
    EXPECT_FALSE(bWriteDibAsPng(sink.pGet(), nullptr, nullptr, nullptr));
    CGlobalDib dib(Dib(5, 3, 24));
    EXPECT_FALSE(bWriteDibAsPng(nullptr, dib.hGet(), nullptr, nullptr));
}

TEST(PngWriter, AFailedStreamWriteAnswersFalse) {
    CGlobalDib dib(Dib(16, 16, 24));
    // Signature 8 and IHDR 25 make 33 bytes; the 7 left cannot take even the 8 bytes of length and
    // type that begin the next chunk.
    CMemorySink full(40);  // room for the signature and IHDR only
    _CXErrorModule61 error;
    EXPECT_FALSE(bWriteDibAsPng(full.pGet(), dib.hGet(), nullptr, &error));
    // The DIB and the pixel-buffer writer are expected to report a failed write under the same
    // number.
    EXPECT_EQ(error.nGetErrorNumber(), 250001u);

    std::vector<uint8_t> bits = Rows(16, 16, 3, false);
    CImagePixelView view;
    view.nWidth = 16;
    view.nHeight = 16;
    view.nBitsPerPixel = 24;
    view.nPlanes = 1;
    view.pBits = bits.data();
    CMemorySink full2(40);
    _CXErrorModule61 error2;
    EXPECT_FALSE(bWritePixelBufferAsPng(&view, full2.pGet(), &error2));
    EXPECT_EQ(error2.nGetErrorNumber(), 250001u);

    CMemorySink full3(40);
    // This call takes no error object, so the return value is the only sign of the failure.
    EXPECT_FALSE(bWriteRowsAsPng(full3.pGet(), bits.data(), 16, 16, false));
}

TEST(PngWriter, PixelBufferRecordsAndRawRows) {
    for (uint16_t bits : {24, 32}) {
        SCOPED_TRACE(bits);
        std::vector<uint8_t> rows = Rows(5, 3, bits / 8, false);
        CImagePixelView view;
        view.nWidth = 5;
        view.nHeight = 3;
        // The writer has to work out the row length from width and depth, 16 bytes at 24 bits and
        // 20 at 32; using this value would read far outside rows.
        view.nStride = 999;  // not used
        view.nPlanes = 1;
        view.nBitsPerPixel = bits;
        view.pBits = rows.data();
        CMemorySink sink;
        ASSERT_TRUE(bWritePixelBufferAsPng(&view, sink.pGet(), nullptr));
        STReadBackPng png;
        ASSERT_TRUE(bReadBackPng(sink.Bytes(), &png));
        EXPECT_EQ(png.nColourType, bits == 32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
        ExpectPixels(png, 5, 3, bits == 32);

        // Raw rows carry no header, so the last argument alone says whether a pixel has 3 or 4
        // bytes. They are bottom-up like the record's, as the same comparison shows.
        CMemorySink raw;
        ASSERT_TRUE(bWriteRowsAsPng(raw.pGet(), rows.data(), 5, 3, bits == 32));
        STReadBackPng rawPng;
        ASSERT_TRUE(bReadBackPng(raw.Bytes(), &rawPng));
        ExpectPixels(rawPng, 5, 3, bits == 32);
    }
    // 64 bytes are more than the 32 that 4 x 4 pixels at 16 bits take, so the buffer is not too
    // short for the depth.
    std::vector<uint8_t> rows(64);
    CImagePixelView sixteen;
    sixteen.nWidth = 4;
    sixteen.nHeight = 4;
    sixteen.nBitsPerPixel = 16;
    sixteen.pBits = rows.data();
    CMemorySink sink;
    EXPECT_FALSE(bWritePixelBufferAsPng(&sixteen, sink.pGet(), nullptr));
    EXPECT_TRUE(sink.Bytes().empty());
}

TEST(PngWriter, OneRowAndTheDecoderRoundTrip) {
    for (int32_t height : {1, 7}) {
        SCOPED_TRACE(height);
        const std::vector<uint8_t> source = Dib(9, height, 24);
        CGlobalDib dib(source);
        CMemorySink sink;
        ASSERT_TRUE(bWriteDibAsPng(sink.pGet(), dib.hGet(), nullptr, nullptr));
        bool ok = false;
        ImagePtr image = DecodeWith<CCodecPng>(sink.Bytes(), 1, &ok);
        ASSERT_TRUE(ok);
        const CDibData* data = pDibDataOf(image.get());
        ASSERT_NE(data, nullptr);
        // Same rows, padding aside.
        const std::vector<uint8_t> rows(source.begin() + 40, source.end());
        // 9 pixels take 27 bytes, padded to 28. The decoder's block is bottom-up with the same
        // stride, so rows are compared at equal offsets.
        const size_t stride = rows.size() / height;
        for (int32_t y = 0; y < height; ++y) {
            // 27 leaves out the padding byte, which the source sets to 0xEE and a PNG does not
            // carry.
            EXPECT_EQ(std::memcmp(data->pGetBits() + y * stride, rows.data() + y * stride, 27), 0)
                << "row " << y;
        }
    }
}

}  // namespace
