// Pictures with per-pixel alpha drawn over a white target: decoded PNG pixels (which the
// decoder premultiplied), raw straight pixels and raw premultiplied pixels each compose once,
// alone and under a constant opacity, through both drawing operations.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "draw/model/colour.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_params.h"
#include "image/library/image_library.h"
#include "picture_test_support.h"

#include "library_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A width x 1 PNG of red at alpha 128 (R, G, B, A pixels).
Bytes HalfRedPng(int32_t width) {
    // Each packed value carries alpha 0x80 in its top byte and red 0xFF below it.
    return EncodeRgbaPng(width, 1, std::vector<uint32_t>(size_t(width), 0x80FF0000));
}

// Returns null when the picture can't be made, the PNG can't be encoded or the load fails, so
// callers assert on one result. The encoded bytes are freed on return; the picture must not need
// them after the load.
PicturePtr LoadedPng(CImageLibrary* owner, int32_t width) {
    const Bytes png = HalfRedPng(width);
    PicturePtr picture(pNewLibraryPicture(owner));
    const STMemoryBytes bytes{png.data(), png.size()};
    if (!picture || png.empty() || !picture->bLoadFromMemory(&bytes, 0, nullptr)) return nullptr;
    return picture;
}

// Raw B, G, R, A pixels of the type, width x 1.
PicturePtr RawPixels(int32_t type, const std::vector<uint8_t>& pixel, int32_t width) {
    Bytes rows;
    for (int32_t x = 0; x < width; ++x)
        rows.insert(rows.end(), pixel.begin(), pixel.end());
    // The rows are packed without padding, as one pixel's bytes are simply repeated width times.
    return MakePixelPicture(rows, type, width, 1);
}

ContextPtr WhiteContext(int32_t width) {
    ContextPtr context = MakeBitmapContext(width, 1);
    if (!context) return nullptr;
    // Filling with white makes the background known: whatever share of the picture's alpha is
    // missing shows up as green and blue.
    const ColourValue white(0xFFFFFF);
    const CDrawBrush brush(&white);
    const CIntRect all(0, 0, width, 1);
    context->DrawRectFilled(&brush, nullptr, &all);
    return context;
}

// Red over white stays 255 at any alpha, so green and blue measure the alpha used and red checks
// the colour. Were half-transparent red multiplied by its alpha twice, red would be about 64 + 127
// = 191 and fail.
void ExpectRow(IDrawContext* context, int32_t width, int expectedGreenBlue) {
    for (int32_t x = 0; x < width; ++x) {
        const COLORREF colour = PixelAt(context, x, 0);
        EXPECT_EQ(GetRValue(colour), 255) << "x " << x;
        EXPECT_NEAR(GetGValue(colour), expectedGreenBlue, 1) << "x " << x;
        EXPECT_NEAR(GetBValue(colour), expectedGreenBlue, 1) << "x " << x;
    }
}

TEST(PictureAlphaDrawing, EachKindOfPixelsComposesOnce) {
    CImageLibrary owner;
    struct Source {
        std::string name;
        int32_t width;
        // A function rather than a picture, so each picture is made inside the loop, where a
        // failure can be reported with the source's name.
        std::function<PicturePtr()> make;
    };
    // Width 4 takes the decoder's four-pixel premultiplication, width 1 its exact one.
    const Source sources[] = {
        {"decoded PNG", 1, [&] { return LoadedPng(&owner, 1); }},
        {"decoded PNG, four pixels", 4, [&] { return LoadedPng(&owner, 4); }},
        {"raw straight pixels", 2,
         [] {
             return RawPixels(0, {0, 0, 255, 128}, 2);
         }},
        {"raw premultiplied pixels", 2,
         [] {
             // The same colour as the straight pixels above, with the alpha already multiplied in:
             // 255 x 128 / 255 = 128. Both types must therefore give the same result.
             return RawPixels(6, {0, 0, 128, 128}, 2);
         }},
    };
    struct Draw {
        std::string name;
        uint8_t opacity;
        int greenBlue;  // over white: 255 x (255 - alpha x opacity / 255) / 255
    };
    // Alpha 128 alone leaves 255 - 128 = 127 of the white. With opacity 128 the alpha falls to 128
    // x 128 / 255, about 64, which leaves 191.
    const Draw draws[] = {{"opaque", 255, 127}, {"opacity 128", 128, 191}};
    for (const Source& source : sources) {
        PicturePtr picture = source.make();
        ASSERT_TRUE(picture) << source.name;
        // Checks that the alpha channel is there before drawing; a 24-bit picture would cover the
        // white and make the failures below misleading.
        ASSERT_EQ(picture->nGetBitsPerPixel(0), 32) << source.name;
        for (const Draw& draw : draws) {
            SCOPED_TRACE(source.name + ", " + draw.name);
            // Each draw needs a fresh white target, because a second one would blend over the
            // result of the first.
            ContextPtr context = WhiteContext(source.width);
            ASSERT_TRUE(context);
            CDrawParams params;
            params.SetOpacity(draw.opacity);
            const CIntRect target(0, 0, source.width, 1);
            context->PaintImageInt(picture.get(), &params, &target);
            ExpectRow(context.get(), source.width, draw.greenBlue);
        }
        // The drawing at natural size (DrawInRect) takes the same way.
        SCOPED_TRACE(source.name + ", in a rectangle");
        ContextPtr context = WhiteContext(source.width);
        ASSERT_TRUE(context);
        // No draw parameters are given here, so the expected value is that of full opacity.
        context->PaintImageInRect(picture.get(), nullptr);
        ExpectRow(context.get(), source.width, 127);
    }
}

TEST(PictureAlphaDrawing, StretchedDecodedPixelsKeepTheirColour) {
    CImageLibrary owner;
    PicturePtr picture = LoadedPng(&owner, 1);
    ContextPtr context = WhiteContext(6);
    ASSERT_TRUE(picture && context);
    const CDblRect rect{0, 0, 6, 1};
    // One pixel is stretched over six. All six must show 127, so the ends may not fade into the
    // surroundings and the alpha may not be applied again while scaling.
    context->PaintImageInRectEx(picture.get(), &rect);
    ExpectRow(context.get(), 6, 127);
}

// A transparent 32-bit ARGB GDI+ bitmap context, width x 1.
ContextPtr TransparentGdiPlusContext(int32_t width) {
    // The services object is a local that ends on return, while the context it made lives on with
    // the caller.
    CDrawServices services(nullptr);
    const SIZE size{width, 1};
    return ContextPtr(services.pCreateBitmapContext(&size, 4, 0));
}

PackedColour ReadAt(IDrawContext* context, int32_t x) {
    const POINT at{x, 0};
    PackedColour colour;
    // EXPECT is used because gtest's ASSERT macros need a function returning void. After a failed
    // read the default colour is returned and the test goes on, already marked as failed.
    EXPECT_TRUE(context->bReadPixel(&at, &colour));
    return colour;
}

TEST(PictureAlphaDrawing, OnATransparentGdiPlusBitmapPixelsKeepTheirAlpha) {
    // Over a transparent target the result's alpha is the picture's own: 128 at full opacity, and
    // 128 x 128 / 255, about 64, at opacity 128.
    const struct {
        const char* name;
        uint8_t opacity;
        int alpha;
    } draws[] = {{"opaque", 255, 128}, {"opacity 128", 128, 64}};
    for (const auto& draw : draws) {
        SCOPED_TRACE(draw.name);
        ContextPtr context = TransparentGdiPlusContext(3);
        PicturePtr picture = RawPixels(0, {0, 0, 255, 128}, 3);
        ASSERT_TRUE(context && picture);
        // The clip leaves the last pixel out.
        const CIntRect clip(0, 0, 2, 1);
        context->ClipToRect(&clip, 0);
        CDrawParams params;
        params.SetOpacity(draw.opacity);
        const CIntRect target(0, 0, 3, 1);
        context->PaintImageInt(picture.get(), &params, &target);
        for (const int32_t x : {0, 1}) {
            const PackedColour c = ReadAt(context.get(), x);
            EXPECT_NEAR(c.nAlpha, draw.alpha, 1) << x;
            // The colour must stay full red while the alpha drops. The tolerance is 2, as a colour
            // stored multiplied by a small alpha loses precision when it is divided out again.
            EXPECT_NEAR(c.nRed, 255, 2) << x;
            EXPECT_EQ(c.nGreen + c.nBlue, 0) << x;
        }
        // The target rectangle does cover this pixel, so only the clip can have kept it
        // transparent.
        EXPECT_EQ(ReadAt(context.get(), 2).nAlpha, 0) << "clipped";
    }
    // Pixels without alpha land opaque, black ones too.
    ContextPtr context = TransparentGdiPlusContext(2);
    PicturePtr opaque = MakePixelPicture({0, 0, 0, 255, 255, 255}, 1, 2, 1);
    ASSERT_TRUE(context && opaque);
    // The first pixel is black, with the same zero colour bytes as the untouched bitmap, so only
    // its alpha of 255 proves that it was drawn.
    context->PaintImageInRect(opaque.get(), nullptr);
    for (const int32_t x : {0, 1})
        EXPECT_EQ(ReadAt(context.get(), x).nAlpha, 255) << x;
    EXPECT_EQ(ReadAt(context.get(), 0).nRed, 0);
    EXPECT_EQ(ReadAt(context.get(), 1).nRed, 255);
}

}  // namespace
