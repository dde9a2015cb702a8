// The octree quantizer and the reduction of packed DIBs to 8 bits: exact palettes of few
// colours, when merging starts, merging by counts below 16 colours, the protected colour,
// and refused or damaged DIBs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "bmp_builder.h"
#include "codecs/dib/global_block.h"
#include "codecs/dib/reduce_dib_colours.h"
#include "codecs/raster/octree_quantizer.h"
#include "png_reference.h"

namespace {

using Picture = std::vector<std::vector<uint32_t>>;

std::vector<uint8_t> Dib24(const Picture& picture) {
    STBmpSpec spec;
    spec.nWidth = int32_t(picture[0].size());
    spec.nHeight = int32_t(picture.size());
    spec.pixels = EncodeRows(picture, 24, false);
    return BuildPackedDib(spec);
}

struct STReduced {
    BITMAPINFOHEADER header{};
    std::vector<uint32_t> table;  // 0xAARRGGBB as stored
    Picture pixels;               // top-down colours through the table
    bool ok = false;
};

STReduced Reduce(const std::vector<uint8_t>& dib, int32_t colours, COLORREF kept = 0xADC0DE) {
    STReduced out;
    CGlobalDib source(dib);
    CGlobalBlock reduced(hReduceDibColors(source.hGet(), colours, kept));
    EXPECT_EQ(source.Bytes(), dib);  // never changed
    if (reduced.hGet() == nullptr) return out;
    CGlobalLock lock(reduced.hGet());
    std::memcpy(&out.header, lock.pData(), sizeof out.header);
    const uint32_t entries = out.header.biClrUsed;
    EXPECT_EQ(lock.nSize(), 40 + 4 * entries + out.header.biSizeImage);
    for (uint32_t i = 0; i < entries; ++i) {
        uint32_t entry = 0;
        std::memcpy(&entry, lock.pData() + 40 + 4 * i, 4);
        out.table.push_back(entry);
    }
    const int32_t width = out.header.biWidth;
    const int32_t height = out.header.biHeight;
    const uint32_t stride = (uint32_t(width) + 3) / 4 * 4;
    const uint8_t* rows = lock.pData() + 40 + 4 * entries;
    for (int32_t y = height - 1; y >= 0; --y) {
        std::vector<uint32_t> row;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t index = rows[uint32_t(y) * stride + uint32_t(x)];
            EXPECT_LT(index, entries);
            row.push_back(index < entries ? out.table[index] & 0xFFFFFF : 0xDEAD);
        }
        out.pixels.push_back(row);
    }
    out.ok = true;
    return out;
}

TEST(OctreeReduction, FewColoursKeepAnExactPalette) {
    const Picture picture = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x0000FF, 0xFF0000, 0xFF0000}};
    const STReduced reduced = Reduce(Dib24(picture), 256);
    ASSERT_TRUE(reduced.ok);
    EXPECT_EQ(reduced.header.biBitCount, 8);
    EXPECT_EQ(reduced.header.biHeight, 2);
    // Tree order: blue (branch 1), green (2), red (4); stored blue, green, red, 0.
    EXPECT_EQ(reduced.table, (std::vector<uint32_t>{0x0000FF, 0x00FF00, 0xFF0000}));
    EXPECT_EQ(reduced.pixels, picture);
}

TEST(OctreeReduction, RefusedColourCountsAndDibs) {
    const std::vector<uint8_t> dib = Dib24({{0x123456, 0x654321}});
    for (int32_t colours : {4, 7, 257, 300})
        EXPECT_FALSE(Reduce(dib, colours).ok) << colours;
    EXPECT_TRUE(Reduce(dib, 8).ok);

    // A block shorter than its rows, a header claiming a huge colour table, a 16-bit DIB, a
    // compressed one: null, nothing read past the block (the sanitizer build checks).
    std::vector<uint8_t> shortBlock = dib;
    shortBlock.resize(shortBlock.size() - 1);
    std::vector<uint8_t> table = dib;
    table[32] = 0xFF;  // biClrUsed
    table[35] = 0x7F;
    std::vector<uint8_t> sixteen = dib;
    sixteen[14] = 16;
    std::vector<uint8_t> compressed = dib;
    compressed[16] = BI_RLE8;
    std::vector<uint8_t> tall = dib;
    tall[8] = tall[9] = tall[10] = 0xFF;  // 0x00FFFFFF rows in a block of one
    for (const auto* bad : {&shortBlock, &table, &sixteen, &compressed, &tall})
        EXPECT_FALSE(Reduce(*bad, 256).ok);
    EXPECT_EQ(hReduceDibColors(nullptr, 256, 0), nullptr);
}

TEST(OctreeReduction, IndexesPastTheColourTableReadAsBlack) {
    // 8 bits, two table entries, pixels 0, 1 and 255.
    STBmpSpec spec;
    spec.nWidth = 3;
    spec.nHeight = 1;
    spec.nBitCount = 8;
    spec.nUsedColours = 2;
    spec.palette = {0x00FF00, 0xFFFFFF};
    spec.pixels = {0, 1, 255, 0};
    const STReduced reduced = Reduce(BuildPackedDib(spec), 256);
    ASSERT_TRUE(reduced.ok);
    EXPECT_EQ(reduced.pixels, (Picture{{0x00FF00, 0xFFFFFF, 0x000000}}));

    // 4 and 1 bits map through their own tables.
    spec.nBitCount = 4;
    spec.pixels = {0x10, 0xF0, 0, 0};
    EXPECT_EQ(Reduce(BuildPackedDib(spec), 256).pixels, (Picture{{0xFFFFFF, 0x00FF00, 0x000000}}));
    spec.nBitCount = 1;
    spec.nUsedColours = 0;
    spec.pixels = {0xA0, 0, 0, 0};
    EXPECT_EQ(Reduce(BuildPackedDib(spec), 256).pixels, (Picture{{0xFFFFFF, 0x00FF00, 0xFFFFFF}}));
}

TEST(OctreeReduction, ProtectedColourSurvivesExactly) {
    // 600 distinct colours near the protected one, and the protected one itself.
    Picture picture(20, std::vector<uint32_t>(31));
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 30; ++x)
            picture[y][x] = 0xA0B0C0 + (y << 16) + (x << 8) + x;
    for (uint32_t y = 0; y < 20; ++y)
        picture[y][30] = 0xADC0DE;
    const STReduced reduced = Reduce(Dib24(picture), 256);
    ASSERT_TRUE(reduced.ok);
    EXPECT_LE(reduced.table.size(), 256u);
    for (uint32_t y = 0; y < 20; ++y)
        EXPECT_EQ(reduced.pixels[y][30], 0xADC0DEu);
    EXPECT_EQ(std::count(reduced.table.begin(), reduced.table.end(), 0xADC0DEu), 1);
    // Without the colour in the image, no entry is spent on it.
    picture[0].pop_back();
    for (auto& row : picture)
        row.resize(30);
    const STReduced plain = Reduce(Dib24(picture), 256);
    EXPECT_EQ(std::count(plain.table.begin(), plain.table.end(), 0xADC0DEu), 0);
}

TEST(OctreeQuantizer, MergingStartsPastTheLeafLimit) {
    COctreeQuantizer quantizer(64);
    for (uint8_t red = 0; red < 100; ++red) {
        quantizer.AddColour(red, 0, 0, 0);
        EXPECT_EQ(quantizer.nReductions() == 0, red < 64) << int(red);
        ASSERT_LE(quantizer.nLeafCount(), 64u);
    }
    RGBQUAD palette[256] = {};
    EXPECT_LE(quantizer.GetPalette(palette), 64u);
}

TEST(OctreeQuantizer, BelowSixteenColoursLeavesMergeByCounts) {
    COctreeQuantizer quantizer(8);
    // 16 greys in 16 leaves, tree order = rising grey; even ones three times as often.
    for (uint8_t level = 0; level < 16; ++level)
        for (int n = 0; n < (level % 2 == 0 ? 3 : 1); ++n)
            quantizer.AddColour(uint8_t(16 * level), uint8_t(16 * level), uint8_t(16 * level), 0);
    EXPECT_EQ(quantizer.nLeafCount(), 16u);
    EXPECT_EQ(quantizer.nReductions(), 0u);
    RGBQUAD palette[256] = {};
    ASSERT_EQ(quantizer.GetPalette(palette), 8u);
    for (int i = 0; i < 8; ++i) {
        // (3 x 32i + 1 x (32i + 16)) / 4 = 32i + 4
        EXPECT_EQ(palette[i].rgbRed, 32 * i + 4) << i;
        EXPECT_EQ(palette[i].rgbBlue, 32 * i + 4);
    }
    EXPECT_EQ(palette[8].rgbRed, 0);
}

}  // namespace
