// Colour tables of bitmaps converted by GDI+ to indexed pixels: the icon frames' fall-back for
// images whose own table cannot be read.
#include <gtest/gtest.h>

#include <cstring>

#include "draw/gdiplus_runtime.h"
#include "image/pictures/indexed_colour_table.h"
#include "platform/win32/gdi.h"

namespace {

TEST(IndexedColourTable, EntriesOfTheConvertedPaletteAsBgra) {
    ASSERT_TRUE(bStartGdiplusOnce());
    HBITMAP section = CreateBitmap(2, 2, 1, 32, nullptr);
    ASSERT_NE(section, nullptr);

    struct Case {
        int32_t nBits;
        size_t nCount;
    };
    for (const Case c : {Case{1, 2}, Case{4, 16}, Case{8, 256}, Case{2, 256}}) {
        const std::vector<uint32_t> table = IndexedColourTable(section, c.nBits);
        ASSERT_EQ(table.size(), c.nCount) << c.nBits;
        for (const uint32_t entry : table) {
            uint8_t bytes[4];
            std::memcpy(bytes, &entry, sizeof bytes);
            EXPECT_EQ(bytes[3], 255) << c.nBits;  // alpha last
        }
    }
    // Two levels: black, then white.
    const std::vector<uint32_t> two = IndexedColourTable(section, 1);
    const uint8_t black[4] = {0, 0, 0, 255};
    const uint8_t white[4] = {255, 255, 255, 255};
    EXPECT_EQ(std::memcmp(&two[0], black, 4), 0);
    EXPECT_EQ(std::memcmp(&two[1], white, 4), 0);
    DeleteObject(section);

    EXPECT_TRUE(IndexedColourTable(nullptr, 8).empty());
}

}  // namespace
