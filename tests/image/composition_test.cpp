// Composition of images by the image library: frames side by side or one above the other on a
// canvas of their combined size or of a given area, the key-colour or white fill, the first
// image's format for the result, and the refusals.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "draw/model/draw_params.h"
#include "image/dib_data.h"
#include "image/dib_image.h"
#include "image/image.h"
#include "image/image_facade.h"
#include "image/image_types.h"
#include "image/library/image_library.h"
#include "library_test_support.h"

namespace {

// Facades are reference-counted and handed to the caller, so the owning pointer ends with Release.
// pGetImage's result is not wrapped this way in these tests.
struct FacadeRelease {
    void operator()(IImageFacade* facade) const {
        if (facade != nullptr) facade->Release();
    }
};
using FacadePtr = std::unique_ptr<IImageFacade, FacadeRelease>;

// Colours are 0xRRGGBB and all differ, from the fill F as well, so a pixel in the wrong place
// cannot pass for the right one.
constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, K = 0x102030;
constexpr uint32_t W = 0xFFFFFF, Y = 0xFFFF00, C = 0x00FFFF;
// The fill of a 24-bit canvas.
constexpr uint32_t F = 0xFF00FF;

// Pixels run row by row from the top, nWidth * nHeight of them.
struct STPicture {
    int32_t nWidth;
    int32_t nHeight;
    std::vector<uint32_t> pixels;
};

// The sizes differ in both directions, so parts placed together leave gaps whose fill can be
// checked.
const STPicture kTwoByTwo = {2, 2, {R, G, B, K}};
const STPicture kThreeByOne = {3, 1, {W, Y, C}};
const STPicture kOneByThree = {1, 3, {K, R, G}};

// `count` pixels of row y from column x.
std::vector<uint32_t> Row(const STPixels& shown, int32_t x, int32_t y, int32_t count) {
    // Lets a test compare part of a row and leave out pixels it makes no claim about.
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back(shown.At(x + i, y));
    return out;
}

// The pixels of a 32-bit raster image as 0xAARRGGBB, top row first; empty otherwise.
std::vector<uint32_t> AlphaPixels(IImageFacade* image) {
    // Only a raster image has DIB data to read; for another kind the cast gives null and the
    // result is empty.
    auto* raster = dynamic_cast<CDibImage*>(image->pGetImage());
    const CDibData* data = raster != nullptr ? raster->pGetDibData() : nullptr;
    if (data == nullptr || data->pGetHeader() == nullptr || data->pGetBits() == nullptr) return {};
    const BITMAPINFOHEADER& h = data->pGetHeader()->bmiHeader;
    // A negative biHeight marks a DIB stored top row first, so the sign is dropped to get the row
    // count.
    const int32_t height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Rows of 32-bit pixels are already multiples of four bytes and carry no padding, so width *
    // height * 4 is the exact size needed. The 64-bit product keeps the check from overflowing.
    if (h.biBitCount != 32 || uint64_t(h.biWidth) * height * 4 > data->nGetBitsBytes()) return {};
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < height; ++y) {
        // In a bottom-up DIB the top row is stored last: with a height of 2, row 0 is read from
        // stored row 1.
        const int32_t stored = h.biHeight < 0 ? y : height - 1 - y;
        for (int32_t x = 0; x < h.biWidth; ++x) {
            uint32_t value = 0;
            // The stored bytes are blue, green, red, alpha, which a little-endian load turns into
            // 0xAARRGGBB.
            std::memcpy(&value, data->pGetBits() + (size_t(stored) * h.biWidth + x) * 4, 4);
            out.push_back(value);
        }
    }
    return out;
}

// The library is a member, so it outlives the facades that a test holds in its locals.
class Composition : public testing::Test {
protected:
    // Gives a 24-bit image, hence one without alpha. The pointer is empty if loading fails, so
    // tests assert it first.
    FacadePtr LoadBmp(const STPicture& picture) {
        const Bytes bytes = EncodeBmp24(picture.nWidth, picture.nHeight, picture.pixels);
        return FacadePtr(m_library.pLoadFromMemoryItf(u"part.bmp", bytes.data(),
                                                      uint32_t(bytes.size()), nullptr));
    }
    FacadePtr LoadPng(const STPicture& picture) {
        const Bytes bytes = EncodeRgbPng(picture.nWidth, picture.nHeight, picture.pixels);
        return FacadePtr(m_library.pLoadFromMemoryItf(u"part.png", bytes.data(),
                                                      uint32_t(bytes.size()), nullptr));
    }

    CImageLibrary m_library;
};

TEST_F(Composition, FramesArePlacedInOrderOnTheKeyColour) {
    struct Case {
        const char* what;
        int32_t vertical;
        std::vector<const STPicture*> parts;
        // Null asks for a canvas of the parts' combined size.
        const SIZE* area;
        int32_t width;
        int32_t height;
        std::vector<uint32_t> pixels;
    };
    // Side by side the three parts need 3 + 2 + 1 = 6 columns and 3 rows, so this area leaves one
    // column spare at the right.
    const SIZE wide = {7, 3};
    // Stacked, the parts need 3 columns and 3 + 2 + 1 = 6 rows, so one column and one row stay
    // free.
    const SIZE tall = {4, 7};
    // Without an area the canvas adds up the sizes along the direction of placement and takes the
    // largest across it: 2 + 3 by 2 side by side, 3 by 2 + 1 stacked. Parts start at the top or
    // left edge, and what they leave uncovered shows F.
    const Case cases[] = {
        {"two side by side",
         0,
         {&kTwoByTwo, &kThreeByOne},
         nullptr,
         5,
         2,
         {R, G, W, Y, C,  //
          B, K, F, F, F}},
        {"two one above the other",
         1,
         {&kTwoByTwo, &kThreeByOne},
         nullptr,
         3,
         3,
         {R, G, F,  //
          B, K, F,  //
          W, Y, C}},
        {"three side by side in a larger area",
         0,
         {&kThreeByOne, &kTwoByTwo, &kOneByThree},
         &wide,
         7,
         3,
         {W, Y, C, R, G, K, F,  //
          F, F, F, B, K, R, F,  //
          F, F, F, F, F, G, F}},
        {"three one above the other in a larger area",
         1,
         {&kOneByThree, &kTwoByTwo, &kThreeByOne},
         &tall,
         4,
         7,
         {K, F, F, F,  //
          R, F, F, F,  //
          G, F, F, F,  //
          R, G, F, F,  //
          B, K, F, F,  //
          W, Y, C, F,  //
          F, F, F, F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The facades are owned here, while the array beside it only borrows their pointers in the
        // same order for the call.
        std::vector<FacadePtr> held;
        std::vector<IImageFacade*> images;
        for (const STPicture* part : c.parts) {
            held.push_back(LoadBmp(*part));
            ASSERT_TRUE(held.back());
            images.push_back(held.back().get());
        }
        CDrawParamsRef* params = m_library.pNewDrawParameters();
        ASSERT_NE(params, nullptr);
        FacadePtr composed(m_library.pComposeImages(params, images.data(), int32_t(images.size()),
                                                    c.vertical, c.area));
        ASSERT_TRUE(composed);
        EXPECT_EQ(composed->nGetTypeId(), kImageTypeBmp) << "the first image's format";
        // This call gives a reference of its own, released below apart from the one that
        // pNewDrawParameters gave.
        CDrawParamsRef* kept = composed->pGetDrawParameters();
        EXPECT_EQ(kept, params) << "the result takes the given parameters";
        if (kept != nullptr) kept->Release();
        params->Release();
        RECT display{};
        composed->GetDisplayRect(&display);
        EXPECT_EQ(display.left, 0);
        EXPECT_EQ(display.top, 0);
        EXPECT_EQ(display.right, c.width);
        EXPECT_EQ(display.bottom, c.height);
        // Comparing the whole rendered canvas checks the fill as well as the placement.
        const STPixels shown = RenderFacade(composed.get());
        EXPECT_EQ(shown.nWidth, c.width);
        EXPECT_EQ(shown.nHeight, c.height);
        EXPECT_EQ(shown.pixels, c.pixels);
    }
}

TEST_F(Composition, TheCurrentFrameOfAStripIsComposed) {
    // A strip of two 2 x 1 frames; its second frame is shown.
    FacadePtr strip = LoadBmp(STPicture{4, 1, {R, G, B, K}});
    ASSERT_TRUE(strip);
    // Two frames across and one down cut the 4 x 1 strip into {R, G} and {B, K}.
    strip->pGetImage()->SetFrameCounts(2, 1);
    CDrawParamsRef* params = m_library.pNewDrawParameters();
    ASSERT_NE(params, nullptr);
    strip->SetDrawParametersFrom(params);
    params->Release();
    // Frames are numbered from 1, so 2 is the {B, K} half.
    strip->SetCurrentFrame(2);
    FacadePtr other = LoadBmp(kThreeByOne);
    ASSERT_TRUE(other);
    IImageFacade* images[] = {strip.get(), other.get()};
    // The null parameters show that a composition can be made without any.
    FacadePtr composed(m_library.pComposeImages(nullptr, images, 2, 0, nullptr));
    ASSERT_TRUE(composed);
    const STPixels shown = RenderFacade(composed.get());
    EXPECT_EQ(shown.nWidth, 5);
    // Only the strip's current frame is taken, so the width is 2 + 3 and not 4 + 3.
    EXPECT_EQ(shown.pixels, (std::vector<uint32_t>{B, K, W, Y, C}));
}

// The second image is a BMP, so the PNG type of the result can only come from the first.
TEST_F(Composition, APngFirstGivesAPng) {
    FacadePtr first = LoadPng(kTwoByTwo);
    FacadePtr second = LoadBmp(kThreeByOne);
    ASSERT_TRUE(first && second);
    IImageFacade* images[] = {first.get(), second.get()};
    FacadePtr composed(m_library.pComposeImages(nullptr, images, 2, 0, nullptr));
    ASSERT_TRUE(composed);
    EXPECT_EQ(composed->nGetTypeId(), kImageTypePng);
    const STPixels shown = RenderFacade(composed.get());
    ASSERT_EQ(shown.nWidth, 5);
    ASSERT_EQ(shown.nHeight, 2);
    EXPECT_EQ(Row(shown, 0, 0, 5), (std::vector<uint32_t>{R, G, W, Y, C}));
    // Only the two pixels the first image covers are compared; the fill under the 3 x 1 image is
    // left unchecked.
    EXPECT_EQ(Row(shown, 0, 1, 2), (std::vector<uint32_t>{B, K}));
}

TEST_F(Composition, AnImageWithAlphaGivesATransparentCanvas) {
    // Opaque red and a transparent pixel, then a 1 x 2 image without alpha.
    const Bytes png = EncodeRgbaPng(2, 1, {0xFFFF0000, 0x00000000});
    FacadePtr first(
        m_library.pLoadFromMemoryItf(u"a.png", png.data(), uint32_t(png.size()), nullptr));
    FacadePtr second = LoadBmp(STPicture{1, 2, {G, B}});
    ASSERT_TRUE(first && second);
    // The rest of the test relies on the loaded PNG having kept its alpha channel.
    ASSERT_TRUE(first->bHasAlphaChannel());
    IImageFacade* images[] = {first.get(), second.get()};
    FacadePtr composed(m_library.pComposeImages(nullptr, images, 2, 0, nullptr));
    ASSERT_TRUE(composed);
    EXPECT_EQ(composed->nGetTypeId(), kImageTypePng);
    EXPECT_TRUE(composed->bHasAlphaChannel());
    // Read from the DIB itself, because the alpha byte has to be seen as well as the colour.
    const std::vector<uint32_t> pixels = AlphaPixels(composed.get());
    // The canvas is 2 + 1 wide and 2 high, and pixel (x, y) is at y * 3 + x. The PNG covers 0 and
    // 1, the BMP column is 2 and 5, and 3 and 4 lie below the PNG.
    ASSERT_EQ(pixels.size(), 6u);
    EXPECT_EQ(pixels[0], 0xFFFF0000u) << "opaque pixels of the alpha image stay opaque";
    // Only the alpha byte is compared, as the colour of a fully transparent pixel does not show.
    EXPECT_EQ(pixels[1] >> 24, 0u) << "its transparent pixels stay transparent";
    EXPECT_EQ(pixels[2], 0xFF00FF00u) << "the image without alpha is opaque";
    EXPECT_EQ(pixels[5], 0xFF0000FFu);
    EXPECT_EQ(pixels[3] >> 24, 0u) << "the canvas around the images is transparent";
    EXPECT_EQ(pixels[4] >> 24, 0u);
}

// With no images the area alone gives the size, so a count of 0 is accepted here; without an area
// it is refused, as the next test checks.
TEST_F(Composition, NoImagesInAnAreaGiveAFilledCanvas) {
    const SIZE area = {3, 2};
    // The array pointer must not be null even for a count of 0, and C++ has no zero-length arrays,
    // so it holds one unused null.
    IImageFacade* none[1] = {nullptr};
    FacadePtr composed(m_library.pComposeImages(nullptr, none, 0, 0, &area));
    ASSERT_TRUE(composed);
    const STPixels shown = RenderFacade(composed.get());
    EXPECT_EQ(shown.nWidth, 3);
    EXPECT_EQ(shown.nHeight, 2);
    EXPECT_EQ(shown.pixels, std::vector<uint32_t>(6, F));
}

// Each case breaks one condition. The 2 x 2 part does not fit an area of 1 x 2 or of 2 x 1, since
// an area is never enlarged and parts are not cropped to it.
TEST_F(Composition, RefusalsGiveNull) {
    FacadePtr part = LoadBmp(kTwoByTwo);
    ASSERT_TRUE(part);
    IImageFacade* one[] = {part.get()};
    IImageFacade* withNull[] = {part.get(), nullptr};
    const SIZE tooNarrow = {1, 2};
    const SIZE tooLow = {2, 1};
    const SIZE empty = {0, 0};
    // About 4.6 * 10^18 pixels; at three bytes each the size would not even fit a signed 64-bit
    // integer.
    const SIZE huge = {INT32_MAX, INT32_MAX};
    struct Case {
        const char* what;
        IImageFacade** images;
        int32_t count;
        const SIZE* area;
    };
    for (const Case& c :
         {Case{"no image array", nullptr, 1, nullptr}, Case{"a negative count", one, -1, nullptr},
          Case{"a null image", withNull, 2, nullptr}, Case{"nothing to compose", one, 0, nullptr},
          Case{"an area narrower than the images", one, 1, &tooNarrow},
          Case{"an area lower than the images", one, 1, &tooLow},
          Case{"an empty area", one, 0, &empty},
          Case{"an area too large for a bitmap", one, 1, &huge}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_library.pComposeImages(nullptr, c.images, c.count, 0, c.area), nullptr);
    }
}

}  // namespace
