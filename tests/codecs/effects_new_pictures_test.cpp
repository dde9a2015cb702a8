// The effects operations that answer a new picture: copies of rectangles, rotation into a new
// bitmap, resampling and fitting. The new pictures are what the drawing services' new bitmap
// surfaces give as snapshots; their pixels are read back through their own lock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "codecs/effects/effects_pictures.h"
#include "draw/bitmap_effects.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/pixel_buffer_view.h"
#include "draw/pixel_lock.h"
#include "effects_test_picture.h"

namespace {

using EffectsPtr = std::unique_ptr<CBitmapEffects, EffectsRelease>;

// Column, row and a mix of both go into the colour channels, so a pixel that lands in the wrong
// place tells where it came from: (3, 2) gives {3, 2, 35, 200}. The alpha of 200 differs from the
// 255 that ReadBack gives pictures without alpha, so a lost alpha channel shows too.
PackedColour Tag(int32_t x, int32_t y) {
    return PackedColour{static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                        static_cast<uint8_t>(16 * y + x), 200};
}
void TagPixels(CTestPicture& picture) {
    for (int32_t y = 0; y < picture.nGetHeight(); ++y)
        for (int32_t x = 0; x < picture.nGetWidth(); ++x)
            picture.Set(x, y, Tag(x, y));
}

// The pixels of a picture, read through its lock: rows from the top, alpha 255 without alpha.
struct CReadBack {
    // The sizes stay at -1 when the picture gives no lock, so a test's size assertion fails before
    // anything indexes the empty pixel list.
    int32_t nWidth = -1;
    int32_t nHeight = -1;
    int32_t nBitsPerPixel = 0;
    std::vector<PackedColour> pixels;

    // Plain row-major indexing without a range check: in a picture 4 wide, (1, 2) is entry 9.
    // Assert the width and height first, as the tests below do.
    PackedColour At(int32_t x, int32_t y) const { return pixels[y * nWidth + x]; }
};

// Copies each pixel out while the lock is held, so the result stays valid after the unlock and
// after the picture itself is gone. A picture that refuses its lock gives the default CReadBack.
CReadBack ReadBack(CPicture* picture) {
    CReadBack out;
    IPixelLock* lock = picture->pLockPixels(2, 0);
    if (lock == nullptr) return out;
    CPixelBufferView view;
    view.InitFromLock(lock);
    out.nWidth = view.nWidth;
    out.nHeight = view.nHeight;
    out.nBitsPerPixel = view.nBitsPerPixel;
    for (LONG y = 0; y < view.nHeight; ++y) {
        for (LONG x = 0; x < view.nWidth; ++x) {
            const POINT point{x, y};
            const uint8_t* p = view.pPixelAtPoint(&point);
            // The fourth byte is read only when the view has alpha. At 24 bits a pixel has three
            // bytes, so p[3] would belong to the next pixel or lie past the end of the row.
            out.pixels.push_back(
                PackedColour{p[0], p[1], p[2], view.bHasAlpha ? p[3] : uint8_t{255}});
        }
    }
    lock->Unlock();
    return out;
}

// The new pictures are snapshots of the drawing services' bitmap surfaces: without them these
// operations can only answer null, which the tests below would report case by case.
class EffectsNewPicture : public ::testing::Test {
protected:
    // A fatal failure here keeps googletest from running the test body, so a missing surface shows
    // up as one clear message. Both depths are tried because the tests below need both 24-bit and
    // 32-bit results.
    void SetUp() override {
        CTestPicture owner(1, 1, 32, true);
        const SIZE size{1, 1};
        ASSERT_NE(pNewEffectsPicture(&owner, size, effects_picture_types::kArgb32), nullptr)
            << "no 32-bit picture from the drawing services";
        ASSERT_NE(pNewEffectsPicture(&owner, size, effects_picture_types::kRgb24), nullptr)
            << "no 24-bit picture from the drawing services";
    }
};

// Makes each picture twice, once through pNewEffectsPicture and once by hand from a bitmap
// surface, and expects no difference in depth, transparency, scale or pixels. The sizes include
// odd widths, where 24-bit rows do not fill whole 4-byte units: 3 pixels take 9 bytes.
TEST_F(EffectsNewPicture, NewPicturesAreTheSnapshotsOfNewBitmapSurfaces) {
    CTestPicture owner(1, 1, 32, true);
    CDrawServices services(owner.pGetOwner());
    for (int32_t type : {effects_picture_types::kArgb32, effects_picture_types::kRgb24}) {
        for (const SIZE size : {SIZE{1, 1}, SIZE{3, 2}, SIZE{5, 7}}) {
            PicturePtr made = pNewEffectsPicture(&owner, size, type);
            IDrawSurface* surface = services.pCreateBitmapSurface(&size, type, 0);
            ASSERT_NE(surface, nullptr);
            PicturePtr snapshot(surface->pSnapshotImage());
            // The surface is given back before the snapshot is read, so the comparison below
            // relies on the snapshot standing on its own.
            surface->Release();
            ASSERT_NE(made, nullptr);
            ASSERT_NE(snapshot, nullptr);
            EXPECT_EQ(made->nGetBitsPerPixel(0), snapshot->nGetBitsPerPixel(0)) << type;
            EXPECT_EQ(made->bHasTransparency(), snapshot->bHasTransparency()) << type;
            EXPECT_EQ(made->dGetScale(), snapshot->dGetScale()) << type;
            const CReadBack a = ReadBack(made.get());
            const CReadBack b = ReadBack(snapshot.get());
            EXPECT_EQ(a.nWidth, b.nWidth);
            EXPECT_EQ(a.nHeight, b.nHeight);
            EXPECT_EQ(a.nBitsPerPixel, b.nBitsPerPixel);
            EXPECT_EQ(a.pixels, b.pixels) << type << " " << size.cx << "x" << size.cy;
        }
    }
}

TEST_F(EffectsNewPicture, CopyRectClipsToThePictureAndRefusesWhatDoesNotFit) {
    CTestPicture picture(10, 10, 32, true);
    TagPixels(picture);
    EffectsPtr effects(pNewBitmapEffects(&picture));
    struct Case {
        const char* name;
        CIntRect rect;
        // In the picture's coordinates; the copy must have exactly this width and height, with its
        // pixel (0, 0) taken from (x, y).
        int32_t x, y, width, height;  // the area copied
    };
    // The far edges are cut: {8, 0, 5, 3} would reach column 13 of 10, so 2 columns remain. A
    // negative corner is handled differently: it moves to 0 and the size is kept, so {-2, -1, 3,
    // 3} copies a full 3 x 3 from (0, 0), not the 1 x 2 that lies inside the picture.
    const Case cases[] = {
        {"inside", {2, 3, 4, 5}, 2, 3, 4, 5},       {"right edge", {8, 0, 5, 3}, 8, 0, 2, 3},
        {"bottom edge", {0, 9, 2, 4}, 0, 9, 2, 1},  {"negative corner", {-2, -1, 3, 3}, 0, 0, 3, 3},
        {"last pixel", {9, 9, 20, 10}, 9, 9, 1, 1},
    };
    for (const Case& c : cases) {
        // Without a destination size and offset, the copy is as large as the clipped area.
        PicturePtr copy(effects->pCopyRect(&c.rect, nullptr, nullptr));
        ASSERT_NE(copy, nullptr) << c.name;
        const CReadBack pixels = ReadBack(copy.get());
        ASSERT_EQ(pixels.nWidth, c.width) << c.name;
        ASSERT_EQ(pixels.nHeight, c.height) << c.name;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                EXPECT_EQ(pixels.At(x, y), Tag(c.x + x, c.y + y)) << c.name << " " << x << "," << y;
    }
    // Empty or negative sizes are refused, and so is a corner that starts just past the last
    // column or row: x = 10 in a picture 10 wide leaves nothing to copy.
    const CIntRect refused[] = {
        {0, 0, 0, 4}, {0, 0, 4, 0}, {10, 0, 2, 2}, {0, 10, 1, 1}, {0, 0, -3, 2}};
    // Wrapping the answer in PicturePtr releases a picture that should not have been made, so a
    // failing case does not leak it as well.
    for (const CIntRect& rect : refused)
        EXPECT_EQ(PicturePtr(effects->pCopyRect(&rect, nullptr, nullptr)), nullptr)
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    // Holds for both halves of the test: neither the copies made nor the refused rectangles may
    // leave the source locked.
    EXPECT_EQ(picture.nOpenLocks(), 0);
}

TEST_F(EffectsNewPicture, CopyRectIntoADestinationAtAnOffset) {
    CTestPicture picture(10, 10, 32, true);
    TagPixels(picture);
    EffectsPtr effects(pNewBitmapEffects(&picture));
    // Three columns and two rows from (1, 2), placed at (2, 3) in a 6 x 5 picture. The rows end at
    // 3 + 2 = 5, exactly the destination's height, so this also covers the largest offset that
    // still fits downwards.
    const CIntRect rect(1, 2, 3, 2);
    const SIZE destination{6, 5};
    const POINT offset{2, 3};
    PicturePtr copy(effects->pCopyRect(&rect, &destination, &offset));
    ASSERT_NE(copy, nullptr);
    const CReadBack pixels = ReadBack(copy.get());
    ASSERT_EQ(pixels.nWidth, 6);
    ASSERT_EQ(pixels.nHeight, 5);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(pixels.At(2 + x, 3 + y), Tag(1 + x, 2 + y));

    // Here the source is the whole picture and only the placement decides. A destination is not
    // clipped like a source rectangle: if the area does not fit completely, no picture is made.
    const CIntRect square(0, 0, 10, 10);
    const SIZE twenty{20, 20};
    // One column too narrow for the 10 x 10 area, even with no offset.
    const SIZE small{9, 10};
    const POINT spill{5, 20};  // 20 + 10 > 20
    const POINT before{-1, 0};
    EXPECT_EQ(PicturePtr(effects->pCopyRect(&square, &twenty, &spill)), nullptr);
    EXPECT_EQ(PicturePtr(effects->pCopyRect(&square, &small, nullptr)), nullptr);
    EXPECT_EQ(PicturePtr(effects->pCopyRect(&square, &twenty, &before)), nullptr);
    // The same square and destination with offset (2, 3) end at 12 and 13 of 20 and are accepted,
    // which shows that the refusals above come from the offsets and not from the larger
    // destination.
    EXPECT_NE(PicturePtr(effects->pCopyRect(&square, &twenty, &offset)), nullptr);
}

TEST_F(EffectsNewPicture, CopyTheWholePictureInItsDepth) {
    for (int32_t bits : {24, 32}) {
        CTestPicture picture(5, 3, bits, bits == 32);
        TagPixels(picture);
        // The effects object is a temporary that is released at the end of this statement, so the
        // copy is read after its maker has let go.
        PicturePtr copy(EffectsPtr(pNewBitmapEffects(&picture))->pCopy(0));
        ASSERT_NE(copy, nullptr) << bits;
        const CReadBack pixels = ReadBack(copy.get());
        EXPECT_EQ(pixels.nBitsPerPixel, bits);
        ASSERT_EQ(pixels.nWidth, 5);
        ASSERT_EQ(pixels.nHeight, 3);
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 5; ++x) {
                PackedColour expected = Tag(x, y);
                // A 24-bit picture has no place for the tag's alpha of 200; ReadBack reports 255
                // for it.
                if (bits == 24) expected.nAlpha = 255;
                EXPECT_EQ(pixels.At(x, y), expected) << bits << " " << x << "," << y;
            }
        }
    }
}

TEST_F(EffectsNewPicture, RotateSizesSamplingAndScale) {
    CTestPicture picture(4, 2, 32, true);
    TagPixels(picture);
    picture.SetScale(2.0);
    EffectsPtr effects(pNewBitmapEffects(&picture));
    // No tag has an alpha of 7, so a background pixel cannot be mistaken for one from the picture.
    const PackedColour background{7, 7, 7, 7};

    // No turn and no flags: a copy of the picture's size, pixel for pixel.
    PicturePtr same(effects->pRotate(0, &background, nullptr, nullptr, 0, 0));
    ASSERT_NE(same, nullptr);
    const CReadBack copy = ReadBack(same.get());
    ASSERT_EQ(copy.nWidth, 4);
    ASSERT_EQ(copy.nHeight, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(copy.At(x, y), Tag(x, y));
    EXPECT_EQ(same->dGetScale(), 2.0);

    // Flags 3: the rotated bounds; centre (1.5, 0.5), bounds {1, -1, 3, 3}.
    PicturePtr turned(effects->pRotate(90, &background, nullptr, nullptr, 3, 0));
    ASSERT_NE(turned, nullptr);
    const CReadBack bounds = ReadBack(turned.get());
    // The quarter turn swaps 4 x 2 into 2 x 4. The right and bottom bounds are exclusive: 3 - 1 =
    // 2 columns and 3 - (-1) = 4 rows. The top row of the result is the source's last column,
    // Tag(3, 0) and then Tag(3, 1).
    ASSERT_EQ(bounds.nWidth, 2);
    ASSERT_EQ(bounds.nHeight, 4);
    // Destination (x, y) stands for (x + 1, y - 1), read at (3 - y, x): nearest sampling.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(bounds.At(x, y), Tag(3 - y, x)) << x << "," << y;

    // A target area gives the size.
    const CIntRect area(0, 0, 3, 5);
    PicturePtr framed(effects->pRotate(45, &background, nullptr, &area, 1, 0));
    ASSERT_NE(framed, nullptr);
    const CReadBack pixels = ReadBack(framed.get());
    EXPECT_EQ(pixels.nWidth, 3);
    EXPECT_EQ(pixels.nHeight, 5);
    // The turned picture does not reach this corner, so it holds the background colour, its alpha
    // included.
    EXPECT_EQ(pixels.At(2, 4), background);
}

TEST_F(EffectsNewPicture, ResampleBilinearBetweenNeighbours) {
    CTestPicture picture(2, 1, 24, false);
    picture.Set(0, 0, PackedColour{0, 100, 200, 0});
    picture.Set(1, 0, PackedColour{100, 200, 0, 0});
    EffectsPtr effects(pNewBitmapEffects(&picture));
    // Each step in the result is 2 / 4 = 0.5 source pixels. At 0.5 the channels are the means of
    // both pixels: (0 + 100) / 2 = 50, (100 + 200) / 2 = 150 and (200 + 0) / 2 = 100. The source
    // has a single row, so both result rows come out the same.
    const SIZE size{4, 2};
    PicturePtr wider(effects->pResample(&size, 1, 0));
    ASSERT_NE(wider, nullptr);
    const CReadBack pixels = ReadBack(wider.get());
    ASSERT_EQ(pixels.nWidth, 4);
    ASSERT_EQ(pixels.nHeight, 2);
    // Source positions 0, 0.5, 1 and 1.5; the right neighbour is held to the last column.
    const PackedColour expected[4] = {
        {0, 100, 200, 255}, {50, 150, 100, 255}, {100, 200, 0, 255}, {100, 200, 0, 255}};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(pixels.At(x, y), expected[x]) << x << "," << y;
    // A size with no columns and a missing size both give null instead of an empty picture.
    const SIZE empty{0, 3};
    EXPECT_EQ(PicturePtr(effects->pResample(&empty, 1, 0)), nullptr);
    EXPECT_EQ(PicturePtr(effects->pResample(nullptr, 1, 0)), nullptr);
}

TEST_F(EffectsNewPicture, ResampleDrawsAnEightBitPictureInto32BitsFirst) {
    // The effects refuse 8-bit pixels; resampling works on the picture drawn at 32 bits.
    CTestPicture picture(4, 4, 8, false);
    EffectsPtr effects(pNewBitmapEffects(&picture));
    const SIZE size{2, 3};
    PicturePtr resampled(effects->pResample(&size, 1, 0));
    ASSERT_NE(resampled, nullptr);
    const CReadBack pixels = ReadBack(resampled.get());
    EXPECT_EQ(pixels.nWidth, 2);
    EXPECT_EQ(pixels.nHeight, 3);
    // The result keeps the depth of the intermediate drawing, not the 8 bits of the source. Only
    // size and depth are checked here, not the colours.
    EXPECT_EQ(pixels.nBitsPerPixel, 32);
    EXPECT_EQ(picture.nOpenLocks(), 0);
}

TEST_F(EffectsNewPicture, FitSizeKeepsTheRatioAndWritesTheSizeBack) {
    CTestPicture picture(200, 100, 32, true);
    EffectsPtr effects(pNewBitmapEffects(&picture));
    struct Case {
        int32_t mode;
        SIZE asked;
        SIZE fitted;
    };
    // Mode 1 takes the smaller ratio, so the result fits inside the box: min(50 / 200, 50 / 100) =
    // 0.25 gives 50 x 25. Mode 2 takes the larger, so it covers the box: 0.5 gives 100 x 50. Mode
    // 0 uses the size as asked, whatever the ratio.
    const Case cases[] = {{1, {50, 50}, {50, 25}}, {2, {50, 50}, {100, 50}}, {0, {30, 7}, {30, 7}}};
    for (const Case& c : cases) {
        // pFitSize writes the fitted size through its pointer, so each case hands over a copy and
        // keeps the size asked for.
        SIZE size = c.asked;
        PicturePtr fitted(effects->pFitSize(&size, c.mode, 1, 0));
        EXPECT_EQ(size.cx, c.fitted.cx) << c.mode;
        EXPECT_EQ(size.cy, c.fitted.cy) << c.mode;
        ASSERT_NE(fitted, nullptr) << c.mode;
        const CReadBack pixels = ReadBack(fitted.get());
        EXPECT_EQ(pixels.nWidth, c.fitted.cx);
        EXPECT_EQ(pixels.nHeight, c.fitted.cy);
    }
    EXPECT_EQ(PicturePtr(effects->pFitSize(nullptr, 1, 1, 0)), nullptr);
}

}  // namespace

namespace {

TEST_F(EffectsNewPicture, AlphaFromAMaskOverTheColoursOfA24BitPicture) {
    CTestPicture picture(3, 2, 24, false);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            picture.Set(x, y, PackedColour{uint8_t(10 + x), uint8_t(20 + y), 30, 0});
    picture.SetScale(2.5);
    EffectsPtr effects(pNewBitmapEffects(&picture));
    // Two mask bytes per row, one row: storage row 0 is the bottom row.
    const uint8_t mask[] = {7, 9};
    const SIZE maskSize{2, 1};
    PicturePtr result(effects->pAlphaFromMask(mask, &maskSize));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->dGetScale(), 2.5);
    const CReadBack pixels = ReadBack(result.get());
    ASSERT_EQ(pixels.nBitsPerPixel, 32);
    ASSERT_EQ(pixels.nWidth, 3);
    ASSERT_EQ(pixels.nHeight, 2);
    // The mask is smaller than the picture. Its only row belongs to the bottom row, y = 1, and its
    // two bytes become the alphas of columns 0 and 1.
    EXPECT_EQ(pixels.At(0, 1), (PackedColour{10, 21, 30, 7}));
    EXPECT_EQ(pixels.At(1, 1), (PackedColour{11, 21, 30, 9}));
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            const PackedColour p = pixels.At(x, y);
            // The alpha is set to 0 on both sides so that only the colours are compared: they must
            // survive everywhere, also where the mask does not reach.
            EXPECT_EQ((PackedColour{p.nBlue, p.nGreen, p.nRed, 0}),
                      (PackedColour{uint8_t(10 + x), uint8_t(20 + y), 30, 0}));
        }
    }
    EXPECT_EQ(picture.nOpenLocks(), 0);

    // A picture with alpha, or no mask, gives none.
    CTestPicture argb(3, 2, 32, true);
    EXPECT_EQ(PicturePtr(EffectsPtr(pNewBitmapEffects(&argb))->pAlphaFromMask(mask, &maskSize)),
              nullptr);
    // This object's picture has just given a result with the same mask and size, so the missing
    // argument is the only reason for null.
    EXPECT_EQ(PicturePtr(effects->pAlphaFromMask(nullptr, &maskSize)), nullptr);
    EXPECT_EQ(PicturePtr(effects->pAlphaFromMask(mask, nullptr)), nullptr);
}

}  // namespace
