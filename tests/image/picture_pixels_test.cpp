// Raster pictures from raw pixels: the pixel types, the row orders of the pixel lock, writing
// through a lock, and refused sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/module_def.h"
#include "foundation/xerror.h"
#include "picture_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 2 x 2 pixels, top row first: (B, G, R, A) per pixel.
const Bytes kBgra2x2 = {10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0, 100, 110, 120, 255};

TEST(PicturePixels, LockGivesTheAskedRowOrderAndKeepsTheStoredOne) {
    PicturePtr picture = MakePixelPicture(kBgra2x2, 0, 2, 2);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->nGetWidth(), 2);
    EXPECT_EQ(picture->nGetHeight(), 2);
    EXPECT_EQ(picture->nGetBitsPerPixel(0), 32);
    {
        LockPtr top(picture->pLockPixels(1, 0));
        ASSERT_TRUE(top);
        EXPECT_EQ(top->nGetStride(), 8);
        EXPECT_TRUE(top->bHasAlpha());
        EXPECT_EQ(LockedPixel(top.get(), 0, 0), (Bytes{10, 20, 30, 255}));
        EXPECT_EQ(LockedPixel(top.get(), 1, 1), (Bytes{100, 110, 120, 255}));
    }
    for (int32_t order : {2, 0}) {
        // Bottom row first is how the picture stores its rows: the first lock flipped back.
        LockPtr bottom(picture->pLockPixels(order, 0));
        ASSERT_TRUE(bottom);
        EXPECT_EQ(LockedPixel(bottom.get(), 0, 0), (Bytes{70, 80, 90, 0})) << order;
        EXPECT_EQ(LockedPixel(bottom.get(), 1, 0), (Bytes{100, 110, 120, 255})) << order;
    }
}

TEST(PicturePixels, WritesThroughALockStayInThePicture) {
    PicturePtr picture = MakePixelPicture(kBgra2x2, 0, 2, 2);
    ASSERT_TRUE(picture);
    {
        LockPtr lock(picture->pLockPixels(1, 1));
        ASSERT_TRUE(lock);
        uint8_t* topRight = lock->pGetBitsForWrite() + 4;
        topRight[0] = 1;
        topRight[1] = 2;
        topRight[2] = 3;
    }
    LockPtr bottomFirst(picture->pLockPixels(2, 0));
    ASSERT_TRUE(bottomFirst);
    EXPECT_EQ(LockedPixel(bottomFirst.get(), 1, 1), (Bytes{1, 2, 3, 128}));
}

TEST(PicturePixels, ALockKeepsItsPictureAlive) {
    PicturePtr picture = MakePixelPicture(kBgra2x2, 0, 2, 2);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->AddRef(), 2);
    EXPECT_EQ(picture->Release(), 1);
    LockPtr lock(picture->pLockPixels(1, 0));
    ASSERT_TRUE(lock);
    EXPECT_EQ(picture->AddRef(), 3);
    picture->Release();
    picture.reset();
    EXPECT_EQ(LockedPixel(lock.get(), 0, 1), (Bytes{70, 80, 90, 0}));
}

TEST(PicturePixels, PixelTypesBecomeTheirDepths) {
    struct Case {
        int32_t type;
        Bytes rows;  // 2 x 1 pixels
        int32_t stride;
        int32_t bits;
        bool alpha;
        Bytes first;  // the first pixel as the lock shows it
    };
    const Case cases[] = {
        {1, {1, 2, 3, 4, 5, 6, 0, 0}, -1, 24, false, {1, 2, 3}},
        {1, {1, 2, 3, 4, 5, 6}, 6, 24, false, {1, 2, 3}},
        // The fourth byte of these is no alpha: the lock says so.
        {2, {1, 2, 3, 9, 4, 5, 6, 9}, -1, 32, false, {1, 2, 3, 255}},
        {3, {1, 2, 3, 9, 4, 5, 6, 9}, -1, 32, false, {3, 2, 1, 255}},
        // Premultiplied 50 at alpha 128 is straight 100.
        {6, {50, 50, 50, 128, 0, 0, 0, 0}, -1, 32, true, {100, 100, 100, 128}},
        {4, {7, 8, 0, 0}, -1, 8, false, {7}},
        // Without a stride, 1-bit rows are padded to 4 bytes like the others.
        {5, {0x80, 0, 0, 0}, -1, 1, false, {}},
        {5, {0x80}, 1, 1, false, {}},
        // Unknown types are B, G, R, A.
        {42, {1, 2, 3, 4, 5, 6, 7, 8}, -1, 32, true, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        PicturePtr picture = MakePixelPicture(c.rows, c.type, 2, 1, c.stride);
        ASSERT_TRUE(picture) << c.type;
        EXPECT_EQ(picture->nGetBitsPerPixel(0), c.bits) << c.type;
        LockPtr lock(picture->pLockPixels(1, 0));
        ASSERT_TRUE(lock) << c.type;
        EXPECT_EQ(lock->bHasAlpha(), c.alpha) << c.type;
        if (c.bits == 1) {
            EXPECT_EQ(lock->pGetBits()[0], 0x80);
        } else {
            EXPECT_EQ(LockedPixel(lock.get(), 0, 0), c.first) << c.type;
        }
    }
}

TEST(PicturePixels, BadSizesAreRefusedAndTheOldPixelsStay) {
    PicturePtr picture = MakePixelPicture(kBgra2x2, 0, 2, 2);
    ASSERT_TRUE(picture);
    const Bytes row(64, 0);
    struct Case {
        int32_t type;
        SIZE size;
        int32_t stride;
        uint32_t error;
    };
    const Case cases[] = {
        {0, {0, 1}, -1, 610001},            // no width
        {0, {1, 0}, -1, 610001},            // no height
        {0, {-3, 2}, -1, 610001},           // negative width
        {0, {4, 1}, 8, 610001},             // stride shorter than a row
        {5, {9, 1}, 1, 610001},             // nine 1-bit pixels take two bytes
        {0, {100000, 100000}, -1, 610006},  // beyond what can be allocated
        {1, {0x7FFFFFFF, 2}, -1, 610006},   // byte counts beyond 32 bits
    };
    for (const Case& c : cases) {
        CXError error;
        EXPECT_FALSE(picture->bSetPixels(row.data(), c.type, &c.size, c.stride, 0, &error))
            << c.size.cx << "x" << c.size.cy;
        EXPECT_EQ(error.nGetErrorNumber(), c.error) << c.size.cx << "x" << c.size.cy;
    }
    CXError error;
    EXPECT_FALSE(picture->bSetPixels(nullptr, 0, nullptr, -1, 0, &error));
    EXPECT_EQ(picture->nGetWidth(), 2);
    EXPECT_EQ(picture->nGetHeight(), 2);
}

TEST(PicturePixels, CopiesAndEffectsNeedRasterDepths) {
    PicturePtr picture = MakePixelPicture(kBgra2x2, 0, 2, 2);
    ASSERT_TRUE(picture);
    // Mode 1 asks for 24 bits, mode 2 for 32.
    PicturePtr copy24(picture->pToBitmapPicture(nullptr, nullptr, 1, 0));
    PicturePtr copy32(picture->pGetBitmap(0));
    ASSERT_TRUE(copy24 && copy32);
    EXPECT_EQ(copy24->nGetBitsPerPixel(0), 24);
    EXPECT_EQ(copy32->nGetBitsPerPixel(0), 32);
    LockPtr lock(copy24->pLockPixels(1, 0));
    ASSERT_TRUE(lock);
    EXPECT_EQ(LockedPixel(lock.get(), 1, 1), (Bytes{100, 110, 120}));

    CBitmapEffects* effects = picture->pCreateBitmapEffects(nullptr, 0, nullptr);
    EXPECT_NE(effects, nullptr);
    if (effects) effects->Release();
    PicturePtr indexed = MakePixelPicture({1, 2}, 4, 2, 1);
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->pCreateBitmapEffects(nullptr, 0, nullptr), nullptr);
}

TEST(PicturePixels, EmptyPictureAnswersCannot) {
    PicturePtr picture(pNewLibraryPicture(nullptr));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->nGetWidth(), 0);
    EXPECT_EQ(picture->pLockPixels(1, 0), nullptr);
    EXPECT_EQ(picture->pGetBitmap(0), nullptr);
    EXPECT_TRUE(picture->bHasTransparency());
    EXPECT_EQ(picture->nGetSaveKind(1, 1), 2);
    const STMemoryBytes none{nullptr, 0};
    EXPECT_FALSE(picture->bLoadFromMemory(&none, 0, nullptr));
}

}  // namespace
