// A picture saved as a named block of the VM's data container: the whole file in the format
// the picture writes itself again, in one block, and nothing written when the picture or the
// container refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/xerror.h"
#include "image/library/image_library.h"
#include "library_test_support.h"
#include "picture_test_support.h"

namespace {

uint32_t nLe32(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

TEST(PictureDataBlock, TheWholeFileBecomesTheBlock) {
    CImageLibrary owner;
    const std::vector<uint32_t> pixels = {0xFF8000, 0x0080FF, 0x123456};
    // 24-bit raw pixels write again as BMP, a loaded PNG as PNG.
    PicturePtr raw =
        MakePixelPicture({0x00, 0x80, 0xFF, 0xFF, 0x80, 0x00, 0x56, 0x34, 0x12}, 1, 3, 1, 9);
    PicturePtr png(pNewLibraryPicture(&owner));
    ASSERT_TRUE(raw && png);
    const Bytes file = EncodeRgbPng(3, 1, pixels);
    const STMemoryBytes source{file.data(), file.size()};
    ASSERT_TRUE(png->bLoadFromMemory(&source, 0, nullptr));

    CFakeDataContainer container;
    ASSERT_TRUE(raw->bSaveToDataBlock(&container, u"images", u"raw", nullptr));
    ASSERT_TRUE(png->bSaveToDataBlock(&container, u"images", u"png", nullptr));
    ASSERT_EQ(container.blocks.size(), 2u);

    const Bytes& bmp = container.blocks[{u"images", u"raw"}];
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(nLe32(bmp, 2), bmp.size()) << "header and rows in the one block";
    const Bytes& written = container.blocks[{u"images", u"png"}];
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(written.size(), sizeof(signature));
    EXPECT_EQ(std::memcmp(written.data(), signature, sizeof(signature)), 0);

    // Each block reads back as the picture's pixels.
    for (const Bytes* block : {&bmp, &written}) {
        PicturePtr back(pNewLibraryPicture(&owner));
        const STMemoryBytes bytes{block->data(), block->size()};
        ASSERT_TRUE(back->bLoadFromMemory(&bytes, 0, nullptr));
        EXPECT_EQ(RenderFacade(back->pGetImageFacade()).pixels, pixels);
    }
}

TEST(PictureDataBlock, RefusalsWriteNothing) {
    CImageLibrary owner;
    PicturePtr picture = MakePixelPicture({0, 0, 255}, 1, 1, 1, 3);
    PicturePtr empty(pNewLibraryPicture(&owner));
    ASSERT_TRUE(picture && empty);

    CXError error;
    EXPECT_FALSE(picture->bSaveToDataBlock(nullptr, u"a", u"b", &error));
    CFakeDataContainer container;
    EXPECT_FALSE(empty->bSaveToDataBlock(&container, u"a", u"b", nullptr));
    EXPECT_TRUE(container.blocks.empty()) << "a picture without pixels writes no block";

    CFakeDataContainer refusing;
    refusing.bRefuseWrites = true;
    EXPECT_FALSE(picture->bSaveToDataBlock(&refusing, u"a", u"b", nullptr));
    EXPECT_EQ(refusing.nWrites, 1) << "one whole block asked for, never pieces";
}

}  // namespace
