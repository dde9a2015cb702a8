// GDI+ pictures drawn by the picture root through their prepared bitmaps on a transparent GDI+
// bitmap: colour keys, opacity, interpolation, edges and parts, by the pixels drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/gdiplus_runtime.h"
#include "draw/model/draw_params.h"
#include "draw/prepared_bitmap.h"
#include "gdiplus_test_bytes.h"
#include "image/pictures/gdiplus_picture.h"
#include "picture_test_support.h"

namespace {

// Builds tiny GDI+ pictures from listed pixels, draws them on an initially clear bitmap context
// and reads single pixels back. Because the context starts at alpha 0, a pixel's alpha tells
// whether anything was drawn there. Drawing tests go from Picture and Transparent through
// DrawStretched to At, while others call the prepared bitmap, the conversion to a bitmap picture
// or DrawInRect directly. Each test starts GDI+ before it makes a bitmap or a context, and that
// order has to stay.
constexpr uint32_t kHighQuality = 0x200000;
constexpr uint32_t kNoSmoothing = 0x800000;

using GdiplusPicturePtr = std::unique_ptr<CGdiplusPicture, PictureRelease>;

// Pixels are listed row by row from the top. The bitmap goes straight into SetImage, and the
// callers neither see nor dispose it.
GdiplusPicturePtr Picture(int32_t width, int32_t height, PixelFormat format,
                          const std::vector<ARGB>& pixels) {
    GdiplusPicturePtr picture(new CGdiplusPicture(nullptr));
    picture->AddRef();
    picture->SetImage(pBitmap(width, height, format, pixels));
    return picture;
}

ContextPtr Transparent(int32_t width, int32_t height) {
    CDrawServices services(nullptr);
    const SIZE size{width, height};
    return ContextPtr(services.pCreateBitmapContext(&size, 4, 0));
}

// The row defaults to 0 because many targets here are one pixel high. A failed read is reported as
// a test failure, so it cannot pass unnoticed as a colour.
PackedColour At(IDrawContext* context, int32_t x, int32_t y = 0) {
    const POINT at{x, y};
    PackedColour colour;
    EXPECT_TRUE(context->bReadPixel(&at, &colour));
    return colour;
}

void DrawStretched(CPicture* picture, IDrawContext* context, CDrawParams& params, double width,
                   double height, const CIntRect* part = nullptr) {
    // The mode is added to the flags already in params, so quality flags survive. A test has to
    // set them before this call, since setting them later would replace the stretched mode.
    params.SetDisplayFlags(params.nGetDisplayFlags() | CDrawParams::kModeStretched);
    const CDblRect target{0, 0, width, height};
    picture->Draw(context, &params, &target, part, nullptr);
}

}  // namespace

TEST(GdiplusPictureDrawing, KeysAndOpacityReachThePixels) {
    ASSERT_TRUE(bStartGdiplusOnce());
    constexpr ARGB kMagenta = 0xFFFF00FF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
    struct Case {
        const char* name;
        // Mode 2 keys magenta, 1 keys nothing, and 3 keys the colour of the top-left pixel. In the
        // case for mode 3 that pixel is blue, so blue vanishes and red stays.
        int32_t transparency;
        uint8_t opacity;
        ARGB first;
        int alpha0, alpha1;
    };
    for (const Case& c :
         {Case{"magenta keyed", 2, 255, kMagenta, 0, 255},
          Case{"magenta kept when opaque", 1, 255, kMagenta, 255, 255},
          Case{"top-left key", 3, 255, kBlue, 0, 255}, Case{"opacity 128", 1, 128, kBlue, 128, 128},
          Case{"magenta keyed at half opacity", 2, 128, kMagenta, 0, 128}}) {
        SCOPED_TRACE(c.name);
        // The keys must also work on the format with alpha, whose pixels are all opaque here.
        for (PixelFormat format : {PixelFormat24bppRGB, PixelFormat32bppARGB}) {
            GdiplusPicturePtr picture = Picture(2, 1, format, {c.first, kRed});
            ContextPtr context = Transparent(2, 1);
            CDrawParams params;
            params.SetTransparencyMode(c.transparency);
            params.SetOpacity(c.opacity);
            DrawStretched(picture.get(), context.get(), params, 2, 1);
            EXPECT_NEAR(At(context.get(), 0).nAlpha, c.alpha0, 1) << format;
            EXPECT_NEAR(At(context.get(), 1).nAlpha, c.alpha1, 1) << format;
            // Red stays near 255 even at opacity 128, because the pixel is read back as a straight
            // colour; a premultiplied value would be about 128.
            EXPECT_NEAR(At(context.get(), 1).nRed, 255, 2) << format;
            EXPECT_EQ(At(context.get(), 1).nBlue, 0) << format;
        }
    }
}

TEST(GdiplusPictureDrawing, InterpolationFollowsTheFlags) {
    ASSERT_TRUE(bStartGdiplusOnce());
    // Black and white, stretched eight times: nearest keeps two colours, bicubic blends.
    GdiplusPicturePtr picture = Picture(2, 1, PixelFormat24bppRGB, {0xFF000000, 0xFFFFFFFF});
    // No flags at all must smooth as well; only the explicit flag turns blending off.
    for (uint32_t flags : {kNoSmoothing, kHighQuality, 0u}) {
        SCOPED_TRACE(flags);
        ContextPtr context = Transparent(16, 1);
        CDrawParams params;
        params.SetDisplayFlags(flags);
        DrawStretched(picture.get(), context.get(), params, 16, 1);
        int blended = 0;
        for (int32_t x = 0; x < 16; ++x) {
            const int red = At(context.get(), x).nRed;
            // Values within 8 of black or white count as pure, so small rounding differences are
            // not taken for blending.
            if (red > 8 && red < 247) ++blended;
        }
        if (flags == kNoSmoothing) {
            EXPECT_EQ(blended, 0);
            // Each source pixel covers 16 / 2 = 8 target pixels, so the sharp change lies between
            // x = 7 and x = 8.
            EXPECT_EQ(At(context.get(), 7).nRed, 0);
            EXPECT_EQ(At(context.get(), 8).nRed, 255);
        } else {
            EXPECT_GT(blended, 0);
        }
    }
}

TEST(GdiplusPictureDrawing, EdgesStayWholeWhenScaledUp) {
    ASSERT_TRUE(bStartGdiplusOnce());
    // Mirrored tiles at the edges: the border pixels do not fade towards the outside.
    GdiplusPicturePtr picture = Picture(2, 2, PixelFormat24bppRGB, std::vector<ARGB>(4, ~0u));
    // The source is white throughout, so an alpha or a red below 255 can only come from mixing
    // with the clear area outside the picture.
    for (uint32_t flags : {kHighQuality, kNoSmoothing}) {
        SCOPED_TRACE(flags);
        ContextPtr context = Transparent(8, 8);
        CDrawParams params;
        params.SetDisplayFlags(flags);
        DrawStretched(picture.get(), context.get(), params, 8, 8);
        // Three corners and one pixel inside the top edge, the places where a filter reaches past
        // the border.
        for (const POINT p : {POINT{0, 0}, POINT{7, 7}, POINT{0, 7}, POINT{3, 0}}) {
            const PackedColour c = At(context.get(), p.x, p.y);
            EXPECT_EQ(c.nAlpha, 255) << p.x << "," << p.y;
            EXPECT_EQ(c.nRed, 255) << p.x << "," << p.y;
        }
    }
}

TEST(GdiplusPictureDrawing, APartDrawnLargerTakesNoNeighbouringPixels) {
    ASSERT_TRUE(bStartGdiplusOnce());
    constexpr ARGB kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
    GdiplusPicturePtr picture = Picture(4, 1, PixelFormat24bppRGB, {kRed, kRed, kBlue, kBlue});
    ContextPtr context = Transparent(8, 1);
    CDrawParams params;
    params.SetDisplayFlags(kHighQuality);
    // Columns 0 and 1, the red half, enlarged four times. A smoothing filter at the right edge of
    // the part would reach into blue column 2 unless the source is limited to the part.
    const CIntRect part(0, 0, 2, 1);
    DrawStretched(picture.get(), context.get(), params, 8, 1, &part);
    for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(At(context.get(), x).nBlue, 0) << x;
        EXPECT_EQ(At(context.get(), x).nRed, 255) << x;
    }
}

TEST(GdiplusPictureDrawing, IndexedAndCopiedPicturesDrawTheirColours) {
    ASSERT_TRUE(bStartGdiplusOnce());
    // 8-bit indices 0 and 1 of GDI+'s default palette (black, then the palette's second colour).
    GdiplusPicturePtr indexed(new CGdiplusPicture(nullptr));
    indexed->AddRef();
    // One row of two index bytes, filled up to four bytes because bitmap rows are aligned to that
    // size.
    const std::vector<uint8_t> rows{0, 1, 0, 0};
    const SIZE size{2, 1};
    ASSERT_TRUE(indexed->bSetPixels(rows.data(), 4, &size, 4, 0, nullptr));
    ARGB second = 0;
    // The expected colour is asked of GDI+ instead of being written down, so the test does not
    // depend on what the default palette holds.
    ASSERT_EQ(
        GdipBitmapGetPixel(static_cast<GpBitmap*>(indexed->pGetGdiplusImage()), 1, 0, &second), Ok);
    ContextPtr context = Transparent(2, 1);
    CDrawParams params;
    DrawStretched(indexed.get(), context.get(), params, 2, 1);
    EXPECT_EQ(At(context.get(), 0).nAlpha, 255);
    EXPECT_EQ(At(context.get(), 0).nRed, 0);
    // An ARGB value has red in bits 16 to 23 and green in bits 8 to 15.
    EXPECT_EQ(At(context.get(), 1).nRed, (second >> 16) & 0xFF);
    EXPECT_EQ(At(context.get(), 1).nGreen, (second >> 8) & 0xFF);
    // The prepared bitmap of an indexed picture is an ARGB copy of the part.
    IPreparedBitmap* prepared = indexed->pCreatePreparedBitmap(context.get(), nullptr);
    ASSERT_NE(prepared, nullptr);
    uint8_t alpha = 0;
    // Index 0 has become real black with full alpha, not a bare index.
    EXPECT_EQ(prepared->nGetFirstPixel(&alpha).nValue, 0u);
    EXPECT_EQ(alpha, 255);
    // The caller owns what pCreatePreparedBitmap returns and has to release it.
    prepared->Release();
    // A part of zero width has no pixels to prepare, and the answer is null rather than an empty
    // bitmap.
    const CIntRect empty(0, 0, 0, 1);
    EXPECT_EQ(indexed->pCreatePreparedBitmap(context.get(), &empty), nullptr);
}

TEST(GdiplusPictureDrawing, MirrorsFlipTheDrawnPixels) {
    ASSERT_TRUE(bStartGdiplusOnce());
    constexpr ARGB kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
    GdiplusPicturePtr picture = Picture(2, 1, PixelFormat24bppRGB, {kRed, kBlue});
    ContextPtr context = Transparent(2, 1);
    CDrawParams params;
    params.SetMirrorX(1);
    DrawStretched(picture.get(), context.get(), params, 2, 1);
    // The colours have changed places: blue, the right pixel of the picture, is now on the left.
    EXPECT_EQ(At(context.get(), 0).nBlue, 255);
    EXPECT_EQ(At(context.get(), 1).nRed, 255);
    // The picture's own image is not flipped.
    ARGB first = 0;
    // Read after the drawing on purpose. Were the mirror applied to the stored image, each further
    // draw would flip it back and forth.
    GdipBitmapGetPixel(static_cast<GpBitmap*>(picture->pGetGdiplusImage()), 0, 0, &first);
    EXPECT_EQ(first, kRed);
}

namespace {

// Pixel (x, y) of a picture's pixels as B, G, R, A, read through its lock.
std::vector<uint8_t> PicturePixel(CPicture* picture, int32_t x, int32_t y) {
    LockPtr lock(picture->pLockPixels(1, 0));
    // Without a lock the result is empty, so callers check the size before they index a channel.
    if (!lock) return {};
    return LockedPixel(lock.get(), x, y);
}

std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

}  // namespace

TEST(GdiplusPictureBitmaps, DeepFilePicturesAreCopiedOthersRendered) {
    ASSERT_TRUE(bStartGdiplusOnce());
    constexpr ARGB kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
    GpBitmap* bitmap = pBitmap(2, 1, PixelFormat24bppRGB, {kRed, kBlue});
    const Bytes png = Encode(bitmap, u"image/png");
    GdipDisposeImage(bitmap);
    // The same PNG bytes are loaded once from disk and once from memory, so the two pictures
    // differ only in where they came from.
    const std::string path = testing::TempDir() + "gdiplus_to_bitmap.png";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(png.data(), 1, png.size(), file);
        // Closing flushes the data, which has to be complete before the picture opens the path.
        std::fclose(file);
    }
    GdiplusPicturePtr fromFile(new CGdiplusPicture(nullptr));
    fromFile->AddRef();
    ASSERT_TRUE(fromFile->bLoadFromFile(Wide(path).c_str(), 0, nullptr));
    GdiplusPicturePtr fromMemory(new CGdiplusPicture(nullptr));
    fromMemory->AddRef();
    const STMemoryBytes bytes{png.data(), png.size()};
    ASSERT_TRUE(fromMemory->bLoadFromMemory(&bytes, 0, nullptr));
    // Both pictures are loaded by now. The conversions below have to work although the path is
    // gone.
    std::remove(path.c_str());

    ContextPtr context = Transparent(1, 1);
    const SIZE natural{2, 1};
    // The expected depth is compared only for copies; a rendering is checked by its size and
    // colours.
    struct Case {
        const char* name;
        CGdiplusPicture* picture;
        int32_t mode;
        bool copied;
        int32_t bits;
    };
    // A copy needs both a file behind the picture and a requested form that matches it. Mode 2
    // asks for alpha, which the 24-bit file lacks, so the file picture is rendered there too, and
    // the picture from memory is rendered even in mode 1.
    for (const Case& c : {Case{"file, 24 bits", fromFile.get(), 1, true, 24},
                          Case{"file, 32 bits with alpha", fromFile.get(), 2, false, 32},
                          Case{"memory, 24 bits", fromMemory.get(), 1, false, 24}}) {
        SCOPED_TRACE(c.name);
        PicturePtr result(c.picture->pToBitmapPicture(context.get(), &natural, c.mode, 0));
        ASSERT_TRUE(result);
        // Copies are GDI+ pictures behind a proxy; renderings are the new bitmap's snapshot.
        CPicture* inner = c.copied ? result->pGetInnermost() : result.get();
        ASSERT_NE(inner, nullptr);
        // Holds in both directions: a copy must be a GDI+ picture, and a rendering must not be
        // one.
        EXPECT_EQ(dynamic_cast<CGdiplusPicture*>(inner) != nullptr, c.copied);
        EXPECT_EQ(result->nGetWidth(), 2);
        EXPECT_EQ(result->nGetHeight(), 1);
        if (c.copied) {
            EXPECT_EQ(inner->nGetBitsPerPixel(0), c.bits);
        }
        const std::vector<uint8_t> left = PicturePixel(inner, 0, 0);
        const std::vector<uint8_t> right = PicturePixel(inner, 1, 0);
        // Three bytes are enough, since a 24-bit pixel has no alpha byte.
        ASSERT_GE(left.size(), 3u);
        ASSERT_GE(right.size(), 3u);
        // Bytes are in B, G, R order: the left pixel is red with byte 2 at 255, the right one blue
        // with byte 0 at 255.
        EXPECT_EQ(left[2], 255);
        EXPECT_EQ(left[0], 0);
        EXPECT_EQ(right[0], 255);
        EXPECT_EQ(right[2], 0);
    }
}

TEST(GdiplusPictureBitmaps, RenderedSizesAreCheckedWithoutWrapping) {
    ASSERT_TRUE(bStartGdiplusOnce());
    // An 8-bit picture always renders.
    GdiplusPicturePtr indexed(new CGdiplusPicture(nullptr));
    indexed->AddRef();
    const std::vector<uint8_t> rows{0, 1, 0, 0};
    const SIZE natural{2, 1};
    ASSERT_TRUE(indexed->bSetPixels(rows.data(), 4, &natural, 4, 0, nullptr));
    ContextPtr context = Transparent(1, 1);
    // 65536 x 65536 is 2 to the power of 32, which becomes 0 in 32-bit arithmetic and would slip
    // under a size limit. 10001 x 10000 is 100,010,000 pixels and is refused without wrapping. A
    // zero or negative side is refused as well.
    for (const SIZE size : {SIZE{65536, 65536}, SIZE{10001, 10000}, SIZE{0, 4}, SIZE{4, -1}}) {
        EXPECT_EQ(indexed->pToBitmapPicture(context.get(), &size, 2, 0), nullptr)
            << size.cx << "x" << size.cy;
    }
    // A missing context gives null too, even with a size that is otherwise accepted.
    EXPECT_EQ(indexed->pToBitmapPicture(nullptr, &natural, 2, 0), nullptr);
    // Another size stretches the picture over the whole new bitmap.
    const SIZE larger{4, 2};
    PicturePtr stretched(indexed->pToBitmapPicture(context.get(), &larger, 2, 0));
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->nGetWidth(), 4);
    EXPECT_EQ(stretched->nGetHeight(), 2);
    // Full alpha at each position shows that no strip of the larger bitmap was left clear.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            const std::vector<uint8_t> pixel = PicturePixel(stretched.get(), x, y);
            ASSERT_EQ(pixel.size(), 4u);
            EXPECT_EQ(pixel[3], 255) << x << "," << y;
        }
}

TEST(GdiplusPictureDrawing, PlacementCorrectionsShiftByOnePixel) {
    ASSERT_TRUE(bStartGdiplusOnce());
    // Column k has red 10 x (k + 1); drawn 1:1 at x = 2 with the context's corrections on.
    struct Case {
        int32_t size;
        bool corrected;
        int32_t firstColumnAt;  // where column 0 lands
        int32_t columnAtTwo;    // the source column drawn at x = 2 + 1
    };
    for (const Case& c : {Case{16, true, 1, 2}, Case{18, true, 2, 1}, Case{15, true, 2, 0},
                          Case{16, false, 2, 1}, Case{15, false, 2, 1}}) {
        SCOPED_TRACE(std::to_string(c.size) + (c.corrected ? " corrected" : ""));
        std::vector<ARGB> pixels;
        // Filled row by row, with the red value naming the column. The widest picture ends at 10 x
        // 18 = 180, so the value still fits a byte.
        for (int32_t y = 0; y < c.size; ++y)
            for (int32_t x = 0; x < c.size; ++x)
                pixels.push_back(0xFF000000u | ARGB(10 * (x + 1)) << 16);
        GdiplusPicturePtr picture = Picture(c.size, c.size, PixelFormat24bppRGB, pixels);
        // Four columns wider than the picture, which leaves room on both sides of a start at x = 2
        // for a shift by one.
        ContextPtr context = Transparent(c.size + 4, c.size);
        // The corrections are switched through the concrete GDI+ context, so the cast has to
        // succeed first.
        auto* gdiplus = dynamic_cast<CDrawContextGdiPlus*>(context.get());
        ASSERT_NE(gdiplus, nullptr);
        gdiplus->SetPlacementCorrections(c.corrected);
        IPreparedBitmap* prepared = picture->pCreatePreparedBitmap(context.get(), nullptr);
        ASSERT_NE(prepared, nullptr);
        STPreparedDrawOptions options;
        options.nInterpolation = 0;
        // The last two values are width and height, not right and bottom, so this is a 1:1
        // placement with nothing to scale.
        const CDblRect destination{2, 0, double(c.size), double(c.size)};
        prepared->Draw(context.get(), &destination, &options);
        prepared->Release();
        // Stays -1 when nothing at all was drawn, so a blank target fails the comparison. Row 5
        // lies inside even the smallest picture, away from its top edge.
        int32_t first = -1;
        for (int32_t x = 0; x < c.size + 4 && first < 0; ++x)
            if (At(context.get(), x, 5).nAlpha != 0) first = x;
        EXPECT_EQ(first, c.firstColumnAt);
        // With size 16 corrected, column 2 is expected here, so red is 10 x 3 = 30; without a
        // correction it is column 1 and 20.
        EXPECT_EQ(At(context.get(), 3, 5).nRed, 10 * (c.columnAtTwo + 1));
    }
}

TEST(GdiplusPictureDrawing, DrawInRectPutsThePixelsAsTheyAreClippedToTheRectangle) {
    ASSERT_TRUE(bStartGdiplusOnce());
    constexpr ARGB kMagenta = 0xFFFF00FF, kRed = 0xFFFF0000;
    GdiplusPicturePtr picture = Picture(2, 1, PixelFormat24bppRGB, {kMagenta, kRed});
    {
        // No rectangle: at (0, 0), magenta kept (no colour key).
        ContextPtr context = Transparent(3, 1);
        picture->DrawInRect(context.get(), nullptr, 0);
        EXPECT_EQ(At(context.get(), 0).nAlpha, 255);
        EXPECT_EQ(At(context.get(), 0).nBlue, 255);
        EXPECT_EQ(At(context.get(), 0).nGreen, 0);
        EXPECT_EQ(At(context.get(), 1).nRed, 255);
        // The target is one pixel wider than the picture, so a clear pixel here shows that nothing
        // was stretched to fill it.
        EXPECT_EQ(At(context.get(), 2).nAlpha, 0);
    }
    {
        // Natural size at the rectangle's corner, clipped to it: the red pixel falls outside.
        ContextPtr context = Transparent(3, 1);
        // One pixel wide, starting at x = 1. The two-pixel picture would reach x = 2, and the clip
        // cuts that part off.
        const CDblRect rect{1, 0, 1, 1};
        picture->DrawInRect(context.get(), &rect, 0);
        EXPECT_EQ(At(context.get(), 0).nAlpha, 0);
        EXPECT_EQ(At(context.get(), 1).nAlpha, 255);
        // Blue marks the magenta pixel, so it is the picture's left end that sits at the corner
        // and not a squeezed mix of both pixels.
        EXPECT_EQ(At(context.get(), 1).nBlue, 255);
        EXPECT_EQ(At(context.get(), 2).nAlpha, 0);
    }
    {
        // High quality: stretched over the rectangle, smoothed between the two colours.
        ContextPtr context = Transparent(16, 1);
        const CDblRect rect{0, 0, 16, 1};
        // The last argument selects the smooth, stretching way; with 0, as in the blocks above,
        // the picture keeps its natural size.
        picture->DrawInRect(context.get(), &rect, 1);
        EXPECT_EQ(At(context.get(), 0).nBlue, 255);
        EXPECT_EQ(At(context.get(), 15).nBlue, 0);
        EXPECT_EQ(At(context.get(), 15).nRed, 255);
        // Magenta and red differ only in blue, so that channel alone shows the blend. Here x = 8
        // is just past the middle of 16, and a value away from both 0 and 255 means the two
        // colours were mixed.
        const int middle = At(context.get(), 8).nBlue;
        EXPECT_GT(middle, 8);
        EXPECT_LT(middle, 247);
    }
}
