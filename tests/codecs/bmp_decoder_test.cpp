// The BMP decoder against files built for each variant: decoded pixels, the header kept in
// the data block, RLE expansion and the refusal of damaged headers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "bmp_builder.h"
#include "codec_test_support.h"
#include "codecs/bitmap_array_codec.h"
#include "codecs/bmp_codec.h"
#include "foundation/xstring.h"
#include "image/dib_geometry.h"
#include "image/image_types.h"
#include "support/dib_render.h"

namespace {

// A 5 x 3 picture (odd width: every depth pads its rows) in colours or palette indices.
std::vector<std::vector<uint32_t>> Indices(uint32_t levels) {
    // Each row starts two further on: with 16 levels the rows begin 0, 2, 4, so a wrong row order
    // changes the picture.
    std::vector<std::vector<uint32_t>> rows(3, std::vector<uint32_t>(5));
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            rows[y][x] = (x + 2 * y) % levels;
    return rows;
}

std::vector<uint32_t> Palette(uint32_t count) {
    std::vector<uint32_t> palette;
    // The multiplication binds first, then the mask keeps 24 bits: entry 0 is 0x102030, entry 1 is
    // 0x204060. None of the first 256 entries is zero, so a test can tell a stored entry from a
    // cleared one.
    for (uint32_t i = 0; i < count; ++i)
        palette.push_back(0x102030 * (i + 1) & 0xFFFFFF);
    return palette;
}

// Colours exact in 5 bits per channel, so that 16-bit pixels come back unchanged.
const uint32_t kLevels[4] = {0, 66, 132, 255};
// Red changes by column, blue by row and green along the diagonal, so swapped channels or
// misplaced rows show: pixel (1, 0) is 0x424200 and pixel (0, 1) is 0x004242.
std::vector<std::vector<uint32_t>> Colours() {
    std::vector<std::vector<uint32_t>> rows(3, std::vector<uint32_t>(5));
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            rows[y][x] = (kLevels[x % 4] << 16) | (kLevels[(x + y) % 4] << 8) | kLevels[y % 4];
    return rows;
}

// Renders the block and compares it with rows given top-down, whichever way they are stored. The
// size checks guard the indexing below; a failed ASSERT leaves only this helper, and the calling
// test runs on.
void ExpectPicture(const CDibData& data, const std::vector<std::vector<uint32_t>>& expected) {
    const STRendered rendered = RenderDib(data);
    ASSERT_EQ(rendered.nHeight, static_cast<int32_t>(expected.size()));
    ASSERT_EQ(rendered.nWidth, static_cast<int32_t>(expected[0].size()));
    for (int32_t y = 0; y < rendered.nHeight; ++y)
        for (int32_t x = 0; x < rendered.nWidth; ++x)
            EXPECT_EQ(rendered.At(x, y), expected[y][x]) << "pixel " << x << ", " << y;
}

// One combination to try; bTopDown sets both the sign of the height and the order of the encoded
// rows, which must agree.
struct STVariant {
    uint16_t nBits;
    bool bTopDown;
    uint32_t nHeaderSize;
};

class BmpVariants : public testing::TestWithParam<STVariant> {};

// Builds a file for the variant, decodes it and compares the rendered pixels with colours worked
// out without the decoder. Up to 8 bits the file holds indices, looked up here in the same
// palette; above that it holds the colours themselves.
TEST_P(BmpVariants, DecodeToTheirPixels) {
    const STVariant v = GetParam();
    STBmpSpec spec;
    spec.nHeaderSize = v.nHeaderSize;
    spec.nWidth = 5;
    spec.nHeight = v.bTopDown ? -3 : 3;
    spec.nBitCount = v.nBits;
    std::vector<std::vector<uint32_t>> expected;
    if (v.nBits <= 8) {
        // The table is full, with 2, 16 or 256 entries, which is what a used-colours field of 0
        // stands for.
        const uint32_t count = 1u << v.nBits;
        spec.palette = Palette(count);
        const auto indices = Indices(count);
        spec.pixels = EncodeRows(indices, v.nBits, v.bTopDown);
        for (const auto& row : indices) {
            expected.emplace_back();
            for (uint32_t i : row)
                expected.back().push_back(spec.palette[i]);
        }
    } else {
        expected = Colours();
        // At 16 bits this gives 5-5-5 words, the layout implied by BI_RGB, the spec's default
        // compression of 0.
        spec.pixels = EncodeRows(expected, v.nBits, v.bTopDown);
    }
    bool ok = false;
    ImagePtr image = DecodeWith<CCodecBmp>(BuildBmpFile(spec), kSourceFile, &ok);
    ASSERT_TRUE(ok);
    CDibData* data = pDibDataOf(image.get());
    ASSERT_NE(data, nullptr);
    ExpectPicture(*data, expected);
    // The height keeps its sign; the source rectangle is the image as stored.
    EXPECT_EQ(data->nGetWidth(), 5);
    EXPECT_EQ(data->nGetHeight(), spec.nHeight);
    EXPECT_EQ(image->rGetSourceRect().bottom, spec.nHeight);
    EXPECT_EQ(image->nGetBitsPerPixel(), v.nBits);
    EXPECT_EQ(image->nGetTypeId(), 1);
    EXPECT_EQ(image->nGetFormatNameId(), 1086);
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpVariants,
                         testing::Values(STVariant{1, false, 40}, STVariant{1, true, 40},
                                         STVariant{4, false, 40}, STVariant{4, true, 40},
                                         STVariant{8, false, 40}, STVariant{8, true, 40},
                                         STVariant{16, false, 40}, STVariant{16, true, 40},
                                         STVariant{24, false, 40}, STVariant{24, true, 40},
                                         STVariant{32, false, 40}, STVariant{32, true, 40},
                                         STVariant{8, false, 36}, STVariant{8, false, 108},
                                         STVariant{8, true, 124}, STVariant{24, false, 124}));

// The core header and its three-byte colour entries must come out in the 40-byte form with
// four-byte entries, and bGetInfo must report the same size and depth.
TEST(BmpDecoder, Os2CoreHeaderBecomesA40ByteHeader) {
    STBmpSpec spec;
    spec.nHeaderSize = 12;
    spec.nWidth = 16;
    spec.nHeight = 16;
    spec.nBitCount = 1;
    spec.palette = {0x112233, 0xAABBCC};
    std::vector<std::vector<uint32_t>> picture(16, std::vector<uint32_t>(16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture[y][x] = (x + y) % 2;
    spec.pixels = EncodeRows(picture, 1, false);
    bool ok = false;
    ImagePtr image = DecodeWith<CCodecBmp>(BuildBmpFile(spec), kSourceFile, &ok);
    ASSERT_TRUE(ok);
    CDibData* data = pDibDataOf(image.get());
    const BITMAPINFOHEADER& header = data->pGetHeader()->bmiHeader;
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 16);
    EXPECT_EQ(header.biHeight, 16);
    // 40 header bytes plus two table entries of 4 bytes.
    EXPECT_EQ(data->nGetHeaderBytes(), 48u);
    const RGBQUAD* table = image->pGetPalette();
    EXPECT_EQ(table[0].rgbRed, 0x11);
    EXPECT_EQ(table[1].rgbBlue, 0xCC);
    for (auto& row : picture)
        for (auto& value : row)
            value = spec.palette[value];
    ExpectPicture(*data, picture);

    // The header reader answers from the core header's 16-bit fields.
    CMemorySource source(BuildBmpFile(spec));
    SIZE size = {0, 0};
    int32_t bits = 0;
    CXString text;
    ASSERT_TRUE(CCodecBmp::bGetInfo(source.pGet(), kSourceFile, nullptr, &size, &bits, &text));
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 16);
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(source->nGetPosition(), 0u);
}

// Masks after a 40-byte header belong to the block the image keeps; if they were dropped, the
// 16-bit words could no longer be told from 5-5-5 ones.
TEST(BmpDecoder, BitfieldMasksStayInTheHeaderBlock) {
    STBmpSpec spec;
    spec.nWidth = 5;
    spec.nHeight = 3;
    spec.nBitCount = 16;
    spec.nCompression = BI_BITFIELDS;
    spec.masks = {0xF800, 0x07E0, 0x001F};
    auto picture = Colours();
    spec.pixels = EncodeRows(picture, 16, false, true);
    // Green has 6 bits here: the levels come back as 6-bit values scaled to 8 bits.
    for (auto& row : picture)
        for (auto& colour : row) {
            // Level 66 becomes 16 in 6 bits and returns as (16 * 255 + 31) / 63 = 65; level 132
            // becomes 33 and returns as 134. Adding 31 before the division rounds to nearest.
            const uint32_t green = ((colour >> 8) & 0xFF) >> 2;
            colour = (colour & 0xFF00FF) | (((green * 255 + 31) / 63) << 8);
        }
    bool ok = false;
    ImagePtr image = DecodeWith<CCodecBmp>(BuildBmpFile(spec), kSourceFile, &ok);
    ASSERT_TRUE(ok);
    CDibData* data = pDibDataOf(image.get());
    ASSERT_EQ(data->nGetHeaderBytes(), 52u);
    uint32_t masks[3];
    std::memcpy(masks, reinterpret_cast<uint8_t*>(data->pGetHeader()) + 40, sizeof(masks));
    EXPECT_EQ(masks[0], 0xF800u);
    EXPECT_EQ(masks[2], 0x001Fu);
    ExpectPicture(*data, picture);

    // A 32-bit packed DIB with a 40-byte header takes its pixels after the three masks.
    STBmpSpec packed;
    packed.nWidth = 5;
    packed.nHeight = 3;
    packed.nBitCount = 32;
    packed.nCompression = BI_BITFIELDS;
    packed.masks = {0xFF0000, 0xFF00, 0xFF};
    packed.pixels = EncodeRows(Colours(), 32, false);
    // Without a file header no field gives the pixel offset, so it has to follow from the header
    // and masks: 40 + 12 = 52.
    image = DecodeWith<CCodecBmp>(BuildPackedDib(packed), kSourcePackedDib, &ok);
    ASSERT_TRUE(ok);
    ExpectPicture(*pDibDataOf(image.get()), Colours());
}

// An 8 x 4 RLE8 picture: a run, a literal, an end of line, a delta and an end of bitmap.
TEST(BmpDecoder, Rle8ExpandsRunsLiteralsAndDeltas) {
    // Rows are 8 bytes, already a multiple of 4, so row n of the block starts at byte 8 * n,
    // counted from the picture's bottom.
    STBmpSpec spec;
    spec.nWidth = 8;
    spec.nHeight = 4;
    spec.nBitCount = 8;
    spec.nCompression = BI_RLE8;
    spec.palette = Palette(256);
    // Literal data fills whole 16-bit units, so three bytes take a fourth that is not a pixel. The
    // line ends after six pixels; the delta then counts from x 0 of row 1 and lands on x 2 of row
    // 2.
    spec.pixels = {3, 7,              // bottom row: 7 7 7
                   0, 3, 1, 2, 5, 0,  // literal 1 2 5 (padded)
                   0, 0,              // end of line
                   0, 2, 2, 1,        // delta: x + 2, one row up (row 2)
                   2, 9,              // 9 9 at x 2..3 of row 2
                   0, 1};             // end of bitmap
    bool ok = false;
    ImagePtr image = DecodeWith<CCodecBmp>(BuildBmpFile(spec), kSourceFile, &ok);
    ASSERT_TRUE(ok);
    CDibData* data = pDibDataOf(image.get());
    // The kept header must describe the expanded pixels, not the stored ones.
    EXPECT_EQ(data->pGetHeader()->bmiHeader.biCompression, static_cast<DWORD>(BI_RGB));
    const uint8_t* rows = data->pGetBits();
    const uint8_t bottom[8] = {7, 7, 7, 1, 2, 5, 0, 0};
    EXPECT_EQ(std::memcmp(rows, bottom, 8), 0);
    const uint8_t second[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // skipped by the delta: cleared
    EXPECT_EQ(std::memcmp(rows + 8, second, 8), 0);
    const uint8_t third[8] = {0, 0, 9, 9, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(rows + 16, third, 8), 0);
    const uint8_t top[8] = {};
    EXPECT_EQ(std::memcmp(rows + 24, top, 8), 0);
}

TEST(BmpDecoder, Rle4AlternatesNibbles) {
    STBmpSpec spec;
    spec.nWidth = 8;
    spec.nHeight = 2;
    spec.nBitCount = 4;
    spec.nCompression = BI_RLE4;
    spec.palette = Palette(16);
    // The run stops at x 5, in the low half of a byte, so the literal is shifted by a nibble. Its
    // two bytes are already an even count and need no padding.
    spec.pixels = {5, 0x12,              // 1 2 1 2 1
                   0, 3,    0x34, 0x50,  // literal 3 4 5 from an odd x
                   0, 0,                 // end of line
                   0, 3,    0xAB, 0xC0,  // literal A B C on the top row
                   0, 1};
    bool ok = false;
    ImagePtr image = DecodeWith<CCodecBmp>(BuildBmpFile(spec), kSourceFile, &ok);
    ASSERT_TRUE(ok);
    const uint8_t* rows = pDibDataOf(image.get())->pGetBits();
    // 0x13 joins the run's last pixel to the literal's first; 0x45 then completes the eight
    // pixels.
    const uint8_t bottom[4] = {0x12, 0x12, 0x13, 0x45};
    EXPECT_EQ(std::memcmp(rows, bottom, 4), 0);
    const uint8_t top[4] = {0xAB, 0xC0, 0, 0};
    EXPECT_EQ(std::memcmp(rows + 4, top, 4), 0);
}

TEST(BmpDecoder, DamagedRleKeepsWhatCameBefore) {
    // A run of 70 pixels on a 64-pixel row stops the expansion; the image still loads.
    STBmpSpec spec;
    spec.nWidth = 64;
    spec.nHeight = 2;
    spec.nBitCount = 8;
    spec.nCompression = BI_RLE8;
    spec.palette = Palette(256);
    spec.pixels = {4, 1, 70, 2, 0, 1};
    bool ok = false;
    ImagePtr image = DecodeWith<CCodecBmp>(BuildBmpFile(spec), kSourceFile, &ok);
    ASSERT_TRUE(ok);
    const uint8_t* rows = pDibDataOf(image.get())->pGetBits();
    // rows[3] ends the good run of 4. rows[4] shows that nothing of the long run is written, not
    // even the 60 pixels that would fit; the last check looks at the end of the next row.
    EXPECT_EQ(rows[3], 1);
    EXPECT_EQ(rows[4], 0);
    EXPECT_EQ(rows[64 + 63], 0);
}

TEST(BmpDecoder, FileVariantsAroundTheHeaders) {
    STBmpSpec spec;
    spec.nWidth = 5;
    spec.nHeight = 3;
    spec.nBitCount = 24;
    const auto picture = Colours();
    spec.pixels = EncodeRows(picture, 24, false);
    const std::vector<uint8_t> file = BuildBmpFile(spec);
    bool ok = false;

    // Junk before "BM" is skipped.
    std::vector<uint8_t> junk = {1, 2, 3};
    // The pixel offset inside the file still reads 54, so it has to be counted from the "BM" and
    // not from the start of the stream.
    junk.insert(junk.end(), file.begin(), file.end());
    ImagePtr image = DecodeWith<CCodecBmp>(junk, kSourceFile, &ok);
    ASSERT_TRUE(ok);
    ExpectPicture(*pDibDataOf(image.get()), picture);

    // A file-size field far beyond the data reads what is there.
    STBmpSpec huge = spec;
    // The field is 64 bits wide, so this value is positive and gets written, unlike the -1 that
    // asks for the computed size.
    huge.nFileSize = 0xFFFFFFF0;
    image = DecodeWith<CCodecBmp>(BuildBmpFile(huge), kSourceFile, &ok);
    ASSERT_TRUE(ok);
    ExpectPicture(*pDibDataOf(image.get()), picture);

    // A truncated file keeps its missing rows black.
    std::vector<uint8_t> truncated(file.begin(), file.end() - 16);
    image = DecodeWith<CCodecBmp>(truncated, kSourceFile, &ok);
    ASSERT_TRUE(ok);
    const STRendered rendered = RenderDib(*pDibDataOf(image.get()));
    EXPECT_EQ(rendered.At(0, 2), picture[2][0]);  // the bottom row came whole
    EXPECT_EQ(rendered.At(4, 0), 0u);             // the end of the top row did not

    // A bitmap array: its first bitmap, with the pixel offset counted from the array.
    STBmpSpec inner = spec;
    // Two 14-byte headers, the array's and the bitmap's own, then the 40-byte info header; the
    // computed value would be 54.
    inner.nPixelOffset = 14 + 14 + 40;
    std::vector<uint8_t> array = {'B', 'A', 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> bitmap = BuildBmpFile(inner);
    array.insert(array.end(), bitmap.begin(), bitmap.end());
    image = DecodeWith<CCodecBitmapArray>(array, kSourceFile, &ok);
    ASSERT_TRUE(ok);
    ExpectPicture(*pDibDataOf(image.get()), picture);
    EXPECT_EQ(image->nGetTypeId(), 1);
    array[2] = 41;
    image = DecodeWith<CCodecBitmapArray>(array, kSourceFile, &ok);
    EXPECT_FALSE(ok);
}

TEST(BmpDecoder, UnusedColourEntriesAreCleared) {
    STBmpSpec spec;
    spec.nWidth = 4;
    spec.nHeight = 1;
    spec.nBitCount = 8;
    spec.nUsedColours = 16;
    spec.palette = Palette(256);  // written in full, only 16 in use
    // The builder puts the pixels after all 256 written entries, at 14 + 40 + 1024 = 1078, so the
    // offset field, not the used count, has to lead to them.
    spec.pixels = {0, 1, 2, 3};
    bool ok = false;
    ImagePtr image = DecodeWith<CCodecBmp>(BuildBmpFile(spec), kSourceFile, &ok);
    ASSERT_TRUE(ok);
    const auto* table = reinterpret_cast<const uint32_t*>(image->pGetPalette());
    EXPECT_NE(table[15], 0u);
    for (int i = 16; i < 256; ++i)
        EXPECT_EQ(table[i], 0u) << i;
}

// Each damaged header is refused before anything is allocated from its numbers.
struct STBadCase {
    const char* name;
    void (*damage)(STBmpSpec&);
};

class BmpRefused : public testing::TestWithParam<STBadCase> {};

// Starts from a header that fits its data, 2 rows of 4 * 3 = 12 bytes, and lets the case spoil it,
// so the refusal comes from that change.
TEST_P(BmpRefused, HeaderIsRefused) {
    STBmpSpec spec;
    spec.nWidth = 4;
    spec.nHeight = 2;
    spec.nBitCount = 24;
    spec.pixels = std::vector<uint8_t>(24, 0x55);
    GetParam().damage(spec);
    bool ok = true;
    ImagePtr image = DecodeWith<CCodecBmp>(BuildBmpFile(spec), kSourceFile, &ok);
    EXPECT_FALSE(ok);
    CDibData* data = pDibDataOf(image.get());
    // A refusal may still hand back an image, even one with a data block, but that block must have
    // no pixels.
    EXPECT_TRUE(data == nullptr || data->pGetBits() == nullptr);
}

// The cases spoil header values and leave the pixel bytes alone. INT32_MIN is special among the
// heights: its magnitude has no int32_t value, so it cannot be negated like other top-down
// heights.
INSTANTIATE_TEST_SUITE_P(
    Damage, BmpRefused,
    testing::Values(STBadCase{"ZeroWidth", [](STBmpSpec& s) { s.nWidth = 0; }},
                    STBadCase{"NegativeWidth", [](STBmpSpec& s) { s.nWidth = -4; }},
                    STBadCase{"ZeroHeight", [](STBmpSpec& s) { s.nHeight = 0; }},
                    STBadCase{"MinHeight", [](STBmpSpec& s) { s.nHeight = INT32_MIN; }},
                    STBadCase{"TwoPlanes", [](STBmpSpec& s) { s.nPlanes = 2; }},
                    STBadCase{"BitCount7", [](STBmpSpec& s) { s.nBitCount = 7; }},
                    STBadCase{"BitCount64", [](STBmpSpec& s) { s.nBitCount = 64; }},
                    STBadCase{"JpegPixels", [](STBmpSpec& s) { s.nCompression = 4; }},
                    STBadCase{"PngPixels", [](STBmpSpec& s) { s.nCompression = 5; }},
                    STBadCase{"Compression11", [](STBmpSpec& s) { s.nCompression = 11; }},
                    STBadCase{"MasksOn24Bits", [](STBmpSpec& s) { s.nCompression = BI_BITFIELDS; }},
                    STBadCase{"Rle8On24Bits", [](STBmpSpec& s) { s.nCompression = BI_RLE8; }},
                    STBadCase{"TopDownRle",
                              [](STBmpSpec& s) {
                                  // Depth and compression agree here, which leaves the negative
                                  // height to refuse: RLE bitmaps are bottom-up.
                                  s.nBitCount = 8;
                                  s.nCompression = BI_RLE8;
                                  s.nHeight = -2;
                              }},
                    STBadCase{"HeaderSize50", [](STBmpSpec& s) { s.nHeaderSize = 50; }},
                    STBadCase{"OffsetInsideHeader", [](STBmpSpec& s) { s.nPixelOffset = 20; }},
                    STBadCase{"OffsetPastTheEnd", [](STBmpSpec& s) { s.nPixelOffset = 100000; }},
                    STBadCase{"TooManyPixels",
                              [](STBmpSpec& s) {
                                  s.nWidth = 30000;
                                  s.nHeight = 30000;
                              }},
                    STBadCase{"HugePictureFromTinyData",
                              [](STBmpSpec& s) {
                                  // Claims 24,000 * 8,000 = 192,000,000 pixel bytes while the file
                                  // holds 24.
                                  s.nWidth = 8000;
                                  s.nHeight = 8000;
                              }},
                    STBadCase{"RowsAboveTheByteLimit",
                              [](STBmpSpec& s) {
                                  // One row of 2,147,483,647 pixels at 3 bytes needs over 6 GB, so
                                  // a row size worked out in 32 bits would wrap to a smaller
                                  // number.
                                  s.nWidth = 0x7FFFFFFF;
                                  s.nHeight = 1;
                              }}),
    [](const testing::TestParamInfo<STBadCase>& info) { return std::string(info.param.name); });

// Streams that end early or lack the "BM" must be refused, from an empty one to a cut info header.
TEST(BmpDecoder, ShortAndForeignStreamsFail) {
    bool ok = true;
    DecodeWith<CCodecBmp>({}, kSourceFile, &ok);
    EXPECT_FALSE(ok);
    DecodeWith<CCodecBmp>({'B', 'M', 0, 0}, kSourceFile, &ok);
    EXPECT_FALSE(ok);
    DecodeWith<CCodecBmp>(std::vector<uint8_t>(300, 'x'), kSourceFile, &ok);
    EXPECT_FALSE(ok);
    // A file header followed by only part of an info header.
    DecodeWith<CCodecBmp>({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 4, 0},
                          kSourceFile, &ok);
    EXPECT_FALSE(ok);
    // A packed DIB starts at the info header: this one announces 40 bytes and only 6 are there.
    DecodeWith<CCodecBmp>({40, 0, 0, 0, 1, 0}, kSourcePackedDib, &ok);
    EXPECT_FALSE(ok);
}

}  // namespace

namespace {

// Damaged copies of valid files of every layout: whatever the decoder answers, it stays inside
// its buffers (the sanitizer build checks every access).
TEST(BmpDecoder, DamagedBytesNeverLeaveTheBuffers) {
    std::vector<std::vector<uint8_t>> seeds;
    STBmpSpec rle;
    rle.nWidth = 8;
    rle.nHeight = 4;
    rle.nBitCount = 8;
    rle.nCompression = BI_RLE8;
    rle.palette = Palette(256);
    rle.pixels = {3, 7, 0, 3, 1, 2, 5, 0, 0, 0, 0, 2, 2, 1, 2, 9, 0, 1};
    seeds.push_back(BuildBmpFile(rle));
    // The copy keeps the 8 x 4 size, but this stream ends after two rows, so the upper two have no
    // data.
    STBmpSpec rle4 = rle;
    rle4.nBitCount = 4;
    rle4.nCompression = BI_RLE4;
    rle4.palette = Palette(16);
    rle4.pixels = {5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 3, 0xAB, 0xC0, 0, 1};
    seeds.push_back(BuildBmpFile(rle4));
    STBmpSpec core;
    core.nHeaderSize = 12;
    core.nWidth = 5;
    core.nHeight = 3;
    core.nBitCount = 4;
    core.palette = Palette(16);
    core.pixels = EncodeRows(Indices(16), 4, false);
    seeds.push_back(BuildBmpFile(core));
    STBmpSpec fields;
    fields.nHeaderSize = 124;
    fields.nWidth = 5;
    fields.nHeight = -3;
    fields.nBitCount = 32;
    fields.nCompression = BI_BITFIELDS;
    fields.masks = {0xFF0000, 0xFF00, 0xFF};
    fields.pixels = EncodeRows(Colours(), 32, true);
    seeds.push_back(BuildBmpFile(fields));
    // The packed seed must stay last, because the loop below recognises it by its index and passes
    // the other source kind.
    seeds.push_back(BuildPackedDib(fields));

    // A fixed start repeats the same damage in each run, so a failure can be reproduced. The
    // unsigned arithmetic wraps modulo 2^32, and the shift drops the low bits, which have short
    // periods.
    uint32_t random = 12345;
    auto next = [&random] {
        random = random * 1103515245u + 12345u;
        return random >> 8;
    };
    for (size_t s = 0; s < seeds.size(); ++s) {
        for (int round = 0; round < 400; ++round) {
            std::vector<uint8_t> bytes = seeds[s];
            const int changes = 1 + next() % 4;
            for (int i = 0; i < changes; ++i)
                bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
            // One copy in four or so is also cut, to a length from 0 to one byte short. This
            // follows the changes because they take a remainder by the size, which must not be 0.
            if (next() % 4 == 0) bytes.resize(next() % bytes.size());
            const bool packed = s == seeds.size() - 1;
            bool ok = false;
            ImagePtr image =
                DecodeWith<CCodecBmp>(bytes, packed ? kSourcePackedDib : kSourceFile, &ok);
            // Damage can miss the fields that matter or give another valid header, so success is
            // allowed, but the kept header and the block must then agree.
            if (ok) {
                // Every row the kept header describes is in the block.
                const CDibData* data = pDibDataOf(image.get());
                EXPECT_GE(data->nGetBitsBytes(), nDibPixelBytes(data->pGetHeader()->bmiHeader));
            }
        }
    }
}

}  // namespace
