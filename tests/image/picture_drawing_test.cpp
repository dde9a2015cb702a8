// Pictures drawn on GDI bitmap contexts, and snapshots of bitmap surfaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "draw/gdiplus/surface_gdiplus_bitmap.h"
#include "draw/model/colour.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_params.h"
#include "picture_test_support.h"
#include "platform/gdiplus/gdiplus_flat.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr COLORREF kBlack = 0x000000;
// 2 x 2, B, G, R top row first: red, green / blue, white.
const Bytes kQuad = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
// A COLORREF keeps red in its low byte (0x00BBGGRR), while the picture data above lists blue
// first. Red is thus 0x0000FF here and {0, 0, 255} in kQuad.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;

struct Expected {
    int32_t x;
    int32_t y;
    COLORREF colour;
};

// Uses EXPECT, so one run reports every wrong pixel with its position.
void ExpectPixels(IDrawContext* context, const std::vector<Expected>& pixels) {
    for (const Expected& p : pixels) {
        EXPECT_EQ(PixelAt(context, p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
    }
}

TEST(PictureDrawing, StretchedIntoARectangle) {
    // The last argument is the row length in bytes: two pixels of three bytes make 6, with no
    // padding.
    PicturePtr picture = MakePixelPicture(kQuad, 1, 2, 2, 6);
    ContextPtr context = MakeBitmapContext(10, 10);
    ASSERT_TRUE(picture && context);
    // Left, top, width and height: the picture covers x and y from 2 to 5, and each source pixel
    // becomes a 2 x 2 block. The samples at (1, 1) and (6, 6) lie just outside and must stay
    // black.
    const CDblRect rect{2, 2, 4, 4};
    context->PaintImageInRectEx(picture.get(), &rect);
    ExpectPixels(context.get(), {{2, 2, kRed},
                                 {3, 3, kRed},
                                 {4, 2, kGreen},
                                 {5, 3, kGreen},
                                 {2, 4, kBlue},
                                 {5, 5, kWhite},
                                 {1, 1, kBlack},
                                 {6, 6, kBlack}});
}

TEST(PictureDrawing, NaturalSizeIsClippedToTheRectangle) {
    PicturePtr picture = MakePixelPicture(kQuad, 1, 2, 2, 6);
    ContextPtr context = MakeBitmapContext(10, 10);
    ASSERT_TRUE(picture && context);
    // One pixel wide and two high, so only the left column of the picture fits: red above blue.
    // Were the clip missing, (6, 5) would be green; were the picture scaled, the colours would mix
    // or shift.
    const CIntRect rect(5, 5, 1, 2);
    context->PaintImageInRect(picture.get(), &rect);
    ExpectPixels(context.get(), {{5, 5, kRed}, {5, 6, kBlue}, {6, 5, kBlack}, {6, 6, kBlack}});
    // Without a rectangle the picture lands at the origin.
    context->PaintImageInRect(picture.get(), nullptr);
    ExpectPixels(context.get(), {{0, 0, kRed}, {1, 1, kWhite}, {2, 2, kBlack}});
}

TEST(PictureDrawing, DisplayModesPlaceThePicture) {
    PicturePtr picture = MakePixelPicture(kQuad, 1, 2, 2, 6);
    ASSERT_TRUE(picture);
    struct Case {
        uint32_t flags;
        std::vector<Expected> pixels;
    };
    // In an 8 x 8 target the 2 x 2 picture starts at 8 - 2 = 6 when aligned right and bottom, and
    // at (8 - 2) / 2 = 3 when centred. A black sample just before that corner catches a picture
    // placed too early or stretched.
    const Case cases[] = {
        // Natural size, aligned right and bottom in (0, 0, 8, 8).
        {CDrawParams::kModeNatural | CDrawParams::kAlignRight | CDrawParams::kAlignBottom,
         {{6, 6, kRed}, {7, 7, kWhite}, {5, 5, kBlack}, {0, 0, kBlack}}},
        // Centred at natural size.
        {CDrawParams::kModeNaturalCentred, {{3, 3, kRed}, {4, 4, kWhite}, {2, 2, kBlack}}},
        // Fit: 8 x 8 keeps the square; each source pixel becomes 4 x 4.
        {5, {{0, 0, kRed}, {3, 3, kRed}, {4, 0, kGreen}, {7, 7, kWhite}}},
    };
    for (const Case& c : cases) {
        // A new black context for each case, so pixels from the previous mode can't satisfy this
        // one.
        ContextPtr context = MakeBitmapContext(8, 8);
        ASSERT_TRUE(context);
        CDrawParams params;
        params.SetDisplayFlags(c.flags);
        const CIntRect target(0, 0, 8, 8);
        context->PaintImageInt(picture.get(), &params, &target);
        SCOPED_TRACE(c.flags);
        ExpectPixels(context.get(), c.pixels);
    }
}

TEST(PictureDrawing, AlphaPixelsBlendOverTheTarget) {
    // 2 x 1: opaque red, fully transparent green.
    PicturePtr picture = MakePixelPicture({0, 0, 255, 255, 0, 255, 0, 0}, 0, 2, 1);
    ContextPtr context = MakeBitmapContext(4, 4);
    ASSERT_TRUE(picture && context);
    const ColourValue blue(0xFF0000);
    const CDrawBrush brush(&blue);
    const CIntRect all(0, 0, 4, 4);
    // The blue fill gives the transparent pixel something to show. If the alpha were ignored, (1,
    // 0) would come out green.
    context->DrawRectFilled(&brush, nullptr, &all);
    context->PaintImageInRect(picture.get(), nullptr);
    ExpectPixels(context.get(), {{0, 0, kRed}, {1, 0, kBlue}});
}

TEST(PictureDrawing, OpacityBlendsOpaquePixels) {
    PicturePtr picture = MakePixelPicture({0, 0, 255}, 1, 1, 1, 3);
    ContextPtr context = MakeBitmapContext(2, 1);
    ASSERT_TRUE(picture && context);
    const ColourValue blue(0xFF0000);
    const CDrawBrush brush(&blue);
    const CIntRect all(0, 0, 2, 1);
    context->DrawRectFilled(&brush, nullptr, &all);
    CDrawParams params;
    // The picture has no alpha of its own, so the opacity alone sets the mix: red 255 x 128 / 255
    // = 128 and blue 255 x 127 / 255 = 127.
    params.SetOpacity(128);
    // Covers the first pixel only; the second has to keep the pure blue of the fill.
    const CIntRect target(0, 0, 1, 1);
    context->PaintImageInt(picture.get(), &params, &target);
    const COLORREF blended = PixelAt(context.get(), 0, 0);
    EXPECT_NEAR(GetRValue(blended), 128, 1);
    EXPECT_EQ(GetGValue(blended), 0);
    EXPECT_NEAR(GetBValue(blended), 127, 1);
    EXPECT_EQ(PixelAt(context.get(), 1, 0), kBlue);
}

TEST(PictureSnapshot, HoldsTheSurfacePixels) {
    ContextPtr context = MakeBitmapContext(8, 6);
    ASSERT_TRUE(context);
    const ColourValue red(0x0000FF);
    const CDrawBrush brush(&red);
    // Fills x from 2 to 4 and y from 1 to 2. The checks below take two opposite corners of that
    // block and the first pixel beyond it on the right and below.
    const CIntRect rect(2, 1, 3, 2);
    context->DrawRectFilled(&brush, nullptr, &rect);
    SurfacePtr surface(context->pGetSurface());
    PicturePtr snapshot(surface->pSnapshotImage());
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->nGetWidth(), 8);
    EXPECT_EQ(snapshot->nGetHeight(), 6);
    EXPECT_EQ(snapshot->nGetBitsPerPixel(0), 24);
    // Asks for rows top first, so that y counts downwards as it does on the surface.
    LockPtr lock(snapshot->pLockPixels(1, 0));
    ASSERT_TRUE(lock);
    EXPECT_EQ(LockedPixel(lock.get(), 2, 1), (Bytes{0, 0, 255}));
    EXPECT_EQ(LockedPixel(lock.get(), 4, 2), (Bytes{0, 0, 255}));
    EXPECT_EQ(LockedPixel(lock.get(), 5, 1), (Bytes{0, 0, 0}));
    EXPECT_EQ(LockedPixel(lock.get(), 2, 3), (Bytes{0, 0, 0}));
    // The surface keeps drawing after the snapshot.
    const CIntRect corner(0, 0, 1, 1);
    // Drawn while the lock is still held. The surface turns red at the corner but the lock still
    // shows black, so the snapshot must have pixels of its own.
    context->DrawRectFilled(&brush, nullptr, &corner);
    EXPECT_EQ(PixelAt(context.get(), 0, 0), kRed);
    EXPECT_EQ(LockedPixel(lock.get(), 0, 0), (Bytes{0, 0, 0}));
}

TEST(PictureSnapshot, AlphaSurfacesGiveAlphaPictures) {
    // The last argument asks for a surface type with alpha, unlike the default used above, whose
    // snapshot has 24 bits per pixel.
    ContextPtr context = MakeBitmapContext(3, 3, 2);
    ASSERT_TRUE(context);
    SurfacePtr surface(context->pGetSurface());
    PicturePtr snapshot(surface->pSnapshotImage());
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->nGetBitsPerPixel(0), 32);
    LockPtr lock(snapshot->pLockPixels(1, 0));
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->bHasAlpha());
    PicturePtr compatible(surface->pNewCompatibleImage());
    ASSERT_TRUE(compatible);
    // A compatible image starts empty: it takes after the surface's kind, not its size or pixels.
    EXPECT_EQ(compatible->nGetWidth(), 0);
}

TEST(PictureSnapshot, GdiplusBitmapsGiveTheirPixelsAndScale) {
    struct Case {
        int32_t type;
        int32_t bits;
        Bytes topLeft;  // what a top-first lock shows of ARGB 0x80102030
    };
    // The lock lists bytes as B, G, R and then alpha, so ARGB 0x80102030 reads 30, 20, 10, 80.
    // Type 5 has no alpha byte and stops after three.
    const Case cases[] = {{4, 32, {0x30, 0x20, 0x10, 0x80}}, {5, 24, {0x30, 0x20, 0x10}}};
    for (const Case& c : cases) {
        const SIZE size{3, 2};
        SurfacePtr surface(new CSurfaceGdiPlusBitmap(nullptr, &size, c.type));
        GpBitmap* bitmap = static_cast<CSurfaceGdiPlusBitmap*>(surface.get())->pGetGdiplusBitmap();
        if (bitmap == nullptr) GTEST_SKIP() << "GDI+ is not available";
        // The bitmap without alpha is given the same colour fully opaque, so no blending can
        // change the expected bytes.
        GdipBitmapSetPixel(bitmap, 0, 0, c.type == 4 ? 0x80102030 : 0xFF102030);
        // The scale must travel with the snapshot without changing its size, which stays 3 x 2
        // pixels.
        surface->SetScale(2.0);
        PicturePtr snapshot(surface->pSnapshotImage());
        ASSERT_TRUE(snapshot) << c.type;
        EXPECT_EQ(snapshot->nGetWidth(), 3);
        EXPECT_EQ(snapshot->nGetHeight(), 2);
        EXPECT_EQ(snapshot->nGetBitsPerPixel(0), c.bits);
        EXPECT_DOUBLE_EQ(snapshot->dGetScale(), 2.0);
        LockPtr lock(snapshot->pLockPixels(1, 0));
        ASSERT_TRUE(lock);
        EXPECT_EQ(LockedPixel(lock.get(), 0, 0), c.topLeft) << c.type;
    }
}

TEST(PictureSnapshot, SnapshotDrawsBackTheSamePixels) {
    ContextPtr source = MakeBitmapContext(4, 4);
    ContextPtr target = MakeBitmapContext(4, 4);
    ASSERT_TRUE(source && target);
    const ColourValue green(0x00FF00);
    const CDrawBrush brush(&green);
    // The block touches the top row but not the bottom one, so a snapshot or a drawing with its
    // rows upside down would differ from the source.
    const CIntRect rect(1, 0, 2, 3);
    source->DrawRectFilled(&brush, nullptr, &rect);
    SurfacePtr surface(source->pGetSurface());
    PicturePtr snapshot(surface->pSnapshotImage());
    ASSERT_TRUE(snapshot);
    target->PaintImageInRect(snapshot.get(), nullptr);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // All 16 pixels are compared with the source itself, the black ones around the block
            // included.
            EXPECT_EQ(PixelAt(target.get(), x, y), PixelAt(source.get(), x, y)) << x << ", " << y;
        }
    }
}

}  // namespace
