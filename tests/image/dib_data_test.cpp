// DIB data blocks: equality of the pictures they hold, deep copies and their geometry helpers.
#include <gtest/gtest.h>

#include "image/dib_geometry.h"
#include "image_test_support.h"

namespace {

TEST(DibGeometry, StrideAndColourTable) {
    EXPECT_EQ(nDibStride(1, 1, 1), 4);
    EXPECT_EQ(nDibStride(33, 1, 1), 8);
    EXPECT_EQ(nDibStride(5, 24, 1), 16);
    EXPECT_EQ(nDibStride(3, 4, 1), 4);
    EXPECT_EQ(nDibStride(0, 24, 1), 0);
    EXPECT_EQ(nDibStride(-3, 24, 1), 0);
    // No 32-bit wrap for widths from a file.
    EXPECT_EQ(nDibStride(0x7FFFFFFF, 32, 1), int64_t{0x7FFFFFFF} * 4);

    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biBitCount = 8;
    EXPECT_EQ(nDibColorTableBytes(&header), 1024u);
    header.biClrUsed = 16;
    EXPECT_EQ(nDibColorTableBytes(&header), 64u);
    header.biClrUsed = 0;
    header.biBitCount = 24;
    EXPECT_EQ(nDibColorTableBytes(&header), 0u);
    // The OS/2 core header: 3-byte entries, bit count at offset 10.
    uint8_t core[40] = {12, 0, 0, 0, 16, 0, 16, 0, 1, 0, 4, 0};
    EXPECT_EQ(nDibColorTableBytes(reinterpret_cast<BITMAPINFOHEADER*>(core)), 48u);
    EXPECT_EQ(nDibColorTableBytes(nullptr), 0u);
}

TEST(DibData, EqualityComparesThePicture) {
    const std::vector<uint8_t> rows(8, 0x11);
    DataPtr a(pMakeDib(2, 2, 8, {0x000000, 0xFFFFFF}, rows, 8));
    DataPtr b(pMakeDib(2, 2, 8, {0x000000, 0xFFFFFF}, rows, 8));
    EXPECT_TRUE(a->bEquals(b.get()));
    // An image-size field of 0 (legal for BI_RGB) still compares the rows.
    DataPtr noSize(pMakeDib(2, 2, 8, {0x000000, 0xFFFFFF}, rows, 0));
    EXPECT_TRUE(a->bEquals(noSize.get()));
    // The same bytes in another geometry or palette are another picture.
    DataPtr wider(pMakeDib(4, 1, 8, {0x000000, 0xFFFFFF}, rows, 8));
    EXPECT_FALSE(a->bEquals(wider.get()));
    DataPtr otherPalette(pMakeDib(2, 2, 8, {0x000000, 0xFF0000}, rows, 8));
    EXPECT_FALSE(a->bEquals(otherPalette.get()));
    DataPtr otherBits(pMakeDib(2, 2, 8, {0x000000, 0xFFFFFF}, std::vector<uint8_t>(8, 0x12), 8));
    EXPECT_FALSE(a->bEquals(otherBits.get()));
    EXPECT_FALSE(a->bEquals(nullptr));
    // A block without rows equals nothing.
    DataPtr empty(new CDibData());
    EXPECT_FALSE(empty->bEquals(empty.get()));
    EXPECT_NE(a->nGetId(), 0u);
    EXPECT_EQ(a->nGetKind(), 1);
}

TEST(DibData, DuplicateCopiesHeaderTableAndRows) {
    // A 16-bit DIB duplicates with one zeroed colour entry after its header.
    DataPtr rgb(pMakeDib(2, 2, 16, {}, std::vector<uint8_t>(8, 0x42), 8));
    DataPtr copy(rgb->pDuplicate());
    ASSERT_NE(copy, nullptr);
    auto* dib = static_cast<CDibData*>(copy.get());
    EXPECT_EQ(dib->nGetHeaderBytes(), 44u);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(dib->pGetHeader()->bmiColors)[0], 0u);
    EXPECT_TRUE(rgb->bEquals(copy.get()));
    EXPECT_NE(rgb->nGetId(), copy->nGetId());

    // Palette images keep their table; the rows of a 0 image size are copied from the geometry.
    DataPtr palette(pMakeDib(4, 2, 8, {0x010203, 0x040506}, std::vector<uint8_t>(8, 1), 0));
    DataPtr paletteCopy(palette->pDuplicate());
    ASSERT_NE(paletteCopy, nullptr);
    auto* copied = static_cast<CDibData*>(paletteCopy.get());
    EXPECT_EQ(copied->nGetHeaderBytes(), 40u + 1024u);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(copied->pGetHeader()->bmiColors)[1], 0x040506u);
    EXPECT_EQ(copied->nGetBitsBytes(), 8u);

    // An icon's mask plane keeps its offset in the copied block.
    DataPtr icon(pMakeDib(2, 2, 8, {0, 0xFFFFFF}, std::vector<uint8_t>(16, 7), 8));
    static_cast<CDibData*>(icon.get())->SetMaskPlane(8, false);
    DataPtr iconCopy(icon->pDuplicate());
    auto* iconDib = static_cast<CDibData*>(iconCopy.get());
    ASSERT_TRUE(iconDib->bHasMaskPlane());
    EXPECT_EQ(iconDib->pGetMaskPlane() - iconDib->pGetBits(), 8);
    EXPECT_EQ(iconDib->nGetBitsBytes(), 16u);

    DataPtr empty(new CDibData());
    EXPECT_EQ(empty->pDuplicate(), nullptr);
}

}  // namespace
