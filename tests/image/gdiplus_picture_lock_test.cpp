// GDI+ pictures' pixel locks (rows in the asked order, put back at unlock, writes kept) and
// pictures made from 32-bit bitmaps with alpha.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "draw/gdiplus_runtime.h"
#include "draw/pixel_lock.h"
#include "gdiplus_test_bytes.h"
#include "image/pictures/gdiplus_picture.h"
#include "platform/win32/gdi.h"

namespace {

using PicturePtr = std::unique_ptr<CGdiplusPicture, PictureRelease>;

PicturePtr NewPicture() {
    PicturePtr picture(new CGdiplusPicture(nullptr));
    picture->AddRef();
    return picture;
}

// A 2 x 3 picture whose rows are red, green and blue (top first).
PicturePtr ThreeRows(PixelFormat format) {
    PicturePtr picture = NewPicture();
    GpBitmap* bitmap = pBitmap(
        2, 3, format, {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF});
    picture->SetImage(bitmap);
    return picture;
}

ARGB Pixel(CGdiplusPicture& picture, int x, int y) {
    ARGB colour = 0;
    EXPECT_EQ(GdipBitmapGetPixel(static_cast<GpBitmap*>(picture.pGetGdiplusImage()), x, y, &colour),
              Ok);
    return colour;
}

// The B, G, R bytes of the first pixel of each row, lowest address first, as 'R', 'G', 'B'.
std::string RowColours(IPixelLock* lock) {
    std::string colours;
    for (int y = 0; y < lock->nGetHeight(); ++y) {
        const uint8_t* p = lock->pGetBits() + y * lock->nGetStride();
        colours += p[2] == 0xFF ? 'R' : p[1] == 0xFF ? 'G' : p[0] == 0xFF ? 'B' : '?';
    }
    return colours;
}

}  // namespace

TEST(GdiplusPictureLock, RowsComeInTheAskedOrderAndGoBack) {
    ASSERT_TRUE(bStartGdiplusOnce());
    struct Case {
        PixelFormat format;
        int32_t order;
        const char* rows;
        bool alpha;
    };
    for (const Case& c :
         {Case{PixelFormat24bppRGB, 1, "RGB", false}, Case{PixelFormat24bppRGB, 2, "BGR", false},
          Case{PixelFormat24bppRGB, 0, "RGB", false}, Case{PixelFormat32bppARGB, 2, "BGR", true},
          Case{PixelFormat32bppRGB, 1, "RGB", false}}) {
        SCOPED_TRACE(testing::Message() << c.format << " order " << c.order);
        PicturePtr picture = ThreeRows(c.format);
        IPixelLock* lock = picture->pLockPixels(c.order, 0);
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->nGetWidth(), 2);
        EXPECT_EQ(lock->nGetHeight(), 3);
        EXPECT_EQ(lock->nGetBitsPerPixel(), picture->nGetBitsPerPixel(0));
        EXPECT_GE(lock->nGetStride(), 2 * lock->nGetBitsPerPixel() / 8);
        EXPECT_EQ(lock->bHasAlpha(), c.alpha);
        EXPECT_EQ(RowColours(lock), c.rows);
        // The lock holds the picture while it lives.
        EXPECT_EQ(picture->AddRef(), 3);
        picture->Release();
        lock->Unlock();
        EXPECT_EQ(Pixel(*picture, 0, 0), 0xFFFF0000u);
        EXPECT_EQ(Pixel(*picture, 1, 2), 0xFF0000FFu);
    }
}

TEST(GdiplusPictureLock, WritesThroughAFlippedLockLandOnTheirRow) {
    ASSERT_TRUE(bStartGdiplusOnce());
    PicturePtr picture = ThreeRows(PixelFormat32bppARGB);
    IPixelLock* lock = picture->pLockPixels(2, 1);
    ASSERT_NE(lock, nullptr);
    // Bottom row first: the lowest-addressed row is the picture's last.
    uint8_t* bits = lock->pGetBitsForWrite();
    const uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    std::copy(white, white + 4, bits);
    lock->Unlock();
    EXPECT_EQ(Pixel(*picture, 0, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(*picture, 1, 2), 0xFF0000FFu);
    EXPECT_EQ(Pixel(*picture, 0, 0), 0xFFFF0000u);
}

TEST(GdiplusPictureLock, NothingToLockGivesNull) {
    ASSERT_TRUE(bStartGdiplusOnce());
    PicturePtr empty = NewPicture();
    EXPECT_EQ(empty->pLockPixels(1, 0), nullptr);
    // A second lock on a locked bitmap is refused by GDI+.
    PicturePtr picture = ThreeRows(PixelFormat24bppRGB);
    IPixelLock* lock = picture->pLockPixels(1, 0);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(picture->pLockPixels(1, 0), nullptr);
    lock->Unlock();
}

TEST(GdiplusPictureAlphaBitmap, KeepsThePixelsWithTheirAlpha) {
    ASSERT_TRUE(bStartGdiplusOnce());
    struct Case {
        int32_t size;
        uint8_t alpha;
        int bits;
        bool loads;
    };
    for (const Case& c : {Case{16, 0x80, 32, true},  // alpha kept
                          Case{16, 0, 32, false},    // a small frame without alpha
                          Case{17, 0, 32, true},     // large enough to be taken as it is
                          Case{16, 0x80, 24, false}}) {
        SCOPED_TRACE(testing::Message()
                     << c.size << " alpha " << int(c.alpha) << " bits " << c.bits);
        const int rowBytes = ((c.size * c.bits + 15) / 16) * 2;
        std::vector<uint8_t> bits(size_t(rowBytes) * c.size, 0);
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                uint8_t* p = bits.data() + y * rowBytes + x * (c.bits / 8);
                p[0] = uint8_t(x * 8);  // blue across
                p[1] = uint8_t(y * 8);  // green down
                p[2] = 0x40;
                if (c.bits == 32) p[3] = c.alpha;
            }
        HBITMAP bitmap = CreateBitmap(c.size, c.size, 1, UINT(c.bits), bits.data());
        ASSERT_NE(bitmap, nullptr);
        PicturePtr picture = NewPicture();
        EXPECT_EQ(picture->bLoadFromAlphaBitmap(bitmap), c.loads);
        DeleteObject(bitmap);
        if (!c.loads) {
            EXPECT_EQ(picture->pGetGdiplusImage(), nullptr);
            continue;
        }
        PixelFormat format = 0;
        GdipGetImagePixelFormat(picture->pGetGdiplusImage(), &format);
        EXPECT_EQ(format, PixelFormat32bppARGB);
        EXPECT_EQ(picture->nGetWidth(), c.size);
        const ARGB expected = (ARGB(c.alpha) << 24) | 0x400000 | (3 * 8) << 8 | 5 * 8;
        EXPECT_EQ(Pixel(*picture, 5, 3), expected);
    }
}
