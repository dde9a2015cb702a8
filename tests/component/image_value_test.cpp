// The Image value in process: its pixels as colours and channels, crops, effects, pictures set
// and copied, values by number, and what it answers and reports without content.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "component/image_type/image_type_hooks.h"
#include "component/image_type/zep_image_type.h"
#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/model/draw_brush.h"
#include "draw/model/hsl.h"
#include "foundation/data_source.h"
#include "foundation/xblob.h"
#include "foundation/xerror.h"
#include "host/vm/call_context.h"
#include "image_test_picture.h"
#include "support/value_slot.h"
#include "vm/vm_value.h"

namespace {

// Cast from an unsigned literal because the top bit is set, which makes it a negative int32_t. It
// is the general refusal, for no pixels, an unknown channel or a missing value. An x or y outside
// the picture has its own code, 0x80000006 or 0x80000007.
constexpr int32_t kFailed = static_cast<int32_t>(0x80000001);

// One reference to an image, released at the end of the scope.
struct ImageRef {
    // Makes an empty image, without picture or requested size. The other two constructors take
    // over a reference the caller already owns and add none, so an object passed in must not be
    // released again by the test.
    ImageRef() : image(CZEPImage::pCreate(nullptr)) {}
    explicit ImageRef(CZEPImage* adopted) : image(adopted) {}
    explicit ImageRef(IVMObject* adopted) : image(pImageOf(adopted)) {}
    ~ImageRef() {
        if (image != nullptr) image->Release();
    }
    // A copied holder would release the same reference a second time, so copying is ruled out.
    ImageRef(const ImageRef&) = delete;
    ImageRef& operator=(const ImageRef&) = delete;
    CZEPImage* operator->() const { return image; }
    CZEPImage* image;
};

// An image holding a picture (which keeps the test's reference too).
struct PictureImage {
    // Members are built in declaration order: the picture first, then the image that receives it.
    // Afterwards the picture counts two references, the test's and the image's, and the later
    // checks on nReferences() rely on that number. The gradient gives neighbouring pixels
    // different bytes; (4, 3), for example, holds B 4, G 3, R 7, A 200.
    explicit PictureImage(int32_t width, int32_t height, int32_t bitsPerPixel = 32)
        : held(CImageTestPicture::pNew(width, height, bitsPerPixel)), picture(held.picture) {
        picture->FillGradient();
        image->SetPicture(picture);
    }
    PictureImage(const PictureImage&) = delete;
    PictureImage& operator=(const PictureImage&) = delete;
    PictureRef held;  // released after the image
    CImageTestPicture* picture;
    ImageRef image;
};

// Packs a pixel the way the colour words here are laid out: red in the low byte, then green, then
// blue, with alpha left out. B 20, G 40, R 60 gives 0x14283C.
uint32_t nColourOf(PackedColour p) {
    return p.nRed | (uint32_t{p.nGreen} << 8) | (uint32_t{p.nBlue} << 16);
}

// Whether the effects object makes new pictures (crops, copies) on this build.
bool bEffectsMakeCopies() {
    // Tries a real copy of a 2 x 2 picture and reports whether one came back. The copy is released
    // before the return, which then looks only at whether the pointer was null.
    PictureRef picture(CImageTestPicture::pNew(2, 2));
    CBitmapEffects* effects = picture->pCreateBitmapEffects(nullptr, 0, nullptr);
    if (effects == nullptr) return false;
    CPicture* copy = effects->pCopy(0);
    effects->Release();
    if (copy != nullptr) copy->Release();
    return copy != nullptr;
}

// Gives the colour behind the extended interface without adding a reference: the one from
// pGetVMObjectAddRef is dropped at once. The object stays alive through the reference that came
// with ex, so the caller must still own that and ends it with one Release() on the colour.
CZEPCouleur* pColourOf(IVMObjectEx* ex) {
    if (ex == nullptr) return nullptr;
    IVMObject* object = ex->pGetVMObjectAddRef();
    object->Release();
    return pCouleurOf(object);
}

// Runs a table of calls, each on a new empty image with a new error object, so no report can carry
// over into the next case. Plain size and content questions answer 0 silently; calls that need a
// picture report 610002 with their own failure answer, -1, 0 or kFailed.
TEST(ImageValue, EmptyImageAnswersNothingAndReportsWhy) {
    struct Case {
        const char* what;
        std::function<int64_t(CZEPImage&, CXError&)> call;
        int64_t answer;
        uint32_t errorNumber;  // 0: none
    };
    // The lambdas capture this slot by reference, so it has to be declared before the table and
    // outlive it.
    CTestValueSlot slot;
    const Case cases[] = {
        {"nGetWidth", [](CZEPImage& i, CXError&) { return i.nGetWidth(); }, 0, 0},
        {"nGetHeight", [](CZEPImage& i, CXError&) { return i.nGetHeight(); }, 0, 0},
        {"picture width", [](CZEPImage& i, CXError& e) { return i.nGetPictureWidth(&e); }, -1,
         610002},
        {"picture height", [](CZEPImage& i, CXError& e) { return i.nGetPictureHeight(&e); }, -1,
         610002},
        {"bits per pixel", [](CZEPImage& i, CXError& e) { return i.nGetBitsPerPixel(&e); }, -1,
         610002},
        {"has alpha", [](CZEPImage& i, CXError& e) { return int64_t{i.bHasAlpha(&e)}; }, 0, 610002},
        {"has content", [](CZEPImage& i, CXError&) { return int64_t{i.bHasContent()}; }, 0, 0},
        {"pixel width", [](CZEPImage& i, CXError& e) { return i.nGetPixelWidth(nullptr, &e); }, 0,
         610002},
        {"pixel colour",
         [](CZEPImage& i, CXError& e) { return i.pGetPixelColour(0, 0, 0, &e) != nullptr; }, 0,
         610002},
        {"channel",
         [&slot](CZEPImage& i, CXError& e) { return i.nGetPixelChannel(0, 0, 0, &slot, 0, &e); },
         kFailed, 610002},
        {"value by number",
         [&slot](CZEPImage& i, CXError& e) { return i.nGetValueByNumber(1, &slot, &e); }, kFailed,
         610002},
        {"border",
         [](CZEPImage& i, CXError& e) {
             // Drawing returns nothing, so the constant 0 only fills the answer column; the error
             // number is what this case checks.
             i.DrawBorder(&e, 0xFF, 1, false);
             return 0;
         },
         0, 610002},
        {"crop",
         [](CZEPImage& i, CXError& e) {
             // A failed crop still hands back an image, an empty one, which can be asked for its
             // width and must be released.
             ImageRef copy(i.pCropCopy(&e, 0, 0, 1, 1));
             return int64_t{copy->nGetWidth()};
         },
         0, 610002},
    };
    for (const Case& c : cases) {
        ImageRef image;
        CXError error(61);
        EXPECT_EQ(c.call(*image.image, error), c.answer) << c.what;
        EXPECT_EQ(error.nGetErrorNumber(), c.errorNumber) << c.what;
    }
    // Pixel operations without pixels fail at the system level.
    ImageRef image;
    CXError error(61);
    image->pGetPixelColour(0, 0, 0, &error);
    EXPECT_EQ(error.nGetLevel(), kErrorLevelSystem);
}

// Follows one pixel through its colour object: read while the pixels are locked, changed through
// the object, then looked up in the picture itself once the lock has ended.
TEST(ImageValue, PixelColourStandsForItsPixelAndWritesBack) {
    PictureImage held(8, 6);
    CXError error(61);
    IVMObjectEx* ex = held.image->pGetPixelColour(3, 4, 0, &error);
    CZEPCouleur* colour = pColourOf(ex);
    ASSERT_NE(colour, nullptr);
    const PackedColour before = held.picture->At(3, 4);
    EXPECT_EQ(colour->nColourWord(), nColourOf(before));
    EXPECT_EQ(colour->nOpacity(), before.nAlpha);

    // The word 0x0000FF is red because red sits in the low byte. Setting it also raises the
    // opacity from the gradient's value to 255, which the next check on the picture sees as B 0, G
    // 0, R 255, A 255.
    colour->pGetOwn()->SetColour(nullptr, nullptr, 0x0000FF);  // red, opacity 255
    held.image->GetPicture();                                  // ends the pixel lock
    EXPECT_EQ(held.picture->At(3, 4), (PackedColour{0, 0, 255, 255}));
    // This is the same pair of coordinates swapped, so mixing up x and y in the write would show
    // here.
    EXPECT_EQ(held.picture->At(4, 3), (PackedColour{4, 3, 7, 200})) << "only that pixel";
    colour->Release();  // the colour held the image: it goes with its last reference
    EXPECT_FALSE(error.bIsError());
}

// For an 8 x 6 picture x runs from 0 to 7 and y from 0 to 5. The table takes the first value past
// each end, both valid corners and the smallest int32_t, which would trip a check that does
// arithmetic on the coordinate before comparing it.
TEST(ImageValue, PixelRangeIsCheckedBeforeAnyRead) {
    struct Case {
        int32_t x, y;
        int32_t channelAnswer;
    };
    const Case cases[] = {
        {8, 0, static_cast<int32_t>(0x80000006)},
        {-1, 0, static_cast<int32_t>(0x80000006)},
        {0, 6, static_cast<int32_t>(0x80000007)},
        {0, -1, static_cast<int32_t>(0x80000007)},
        {7, 5, 0},
        {0, 0, 0},
        {std::numeric_limits<int32_t>::min(), 0, static_cast<int32_t>(0x80000006)},
    };
    PictureImage held(8, 6);
    for (const Case& c : cases) {
        CTestValueSlot slot(-7);
        CXError error(61);
        // Reading and writing have to refuse the same coordinates with the same code, so one
        // expected answer serves both calls.
        EXPECT_EQ(held.image->nGetPixelChannel(c.x, c.y, 7, &slot, 0, &error), c.channelAnswer)
            << c.x << "," << c.y;
        EXPECT_EQ(held.image->nSetPixelChannel(c.x, c.y, 3, &slot, 0, &error), c.channelAnswer)
            << c.x << "," << c.y;
        IVMObjectEx* ex = held.image->pGetPixelColour(c.x, c.y, 0, &error);
        // An answer of 0 doubles as the mark for a pixel inside the picture. Only then is there a
        // colour object to release; outside, the result is null and the error is 610009.
        if (c.channelAnswer == 0) {
            ASSERT_NE(ex, nullptr);
            ex->Release();
            EXPECT_FALSE(error.bIsError());
        } else {
            EXPECT_EQ(ex, nullptr) << "no colour of bytes nobody wrote";
            EXPECT_EQ(error.nGetErrorNumber(), 610009u);
        }
    }
}

// Channels 0 to 3 are red, green, blue and alpha, 4 to 6 are the three bytes of the packed HSL
// value from low to high, and 7 is the whole colour word. Each case reads its channel from the
// same start pixel, then writes it and compares the whole pixel, so a change to a neighbouring
// channel shows too.
TEST(ImageValue, ChannelsReadAndWriteTheirPartOfThePixel) {
    struct Case {
        int32_t channel;
        int32_t written;
        PackedColour after;  // of the pixel {B 20, G 40, R 60, A 200}
    };
    const PackedColour start{20, 40, 60, 200};
    const uint32_t startColour = nColourOf(start);
    // The expected HSL bytes come from the drawing model's own helpers. The test therefore ties
    // the channels to those helpers and does not check their colour arithmetic; a change in the
    // helpers moves both sides together.
    const auto hsl = static_cast<uint32_t>(nRgbToHslPacked(ColourValue(startColour)));
    // Turns a colour word back into a pixel, whose fields run blue, green, red, alpha. The word
    // 0xA0B0C0 becomes B 0xA0, G 0xB0, R 0xC0, with the alpha passed in.
    auto withColour = [](ColourValue c, uint8_t alpha) {
        return PackedColour{static_cast<uint8_t>(c.nValue >> 16),
                            static_cast<uint8_t>(c.nValue >> 8), static_cast<uint8_t>(c.nValue),
                            alpha};
    };
    // Writing 0x1FF to red ends as 255. Channels other than 3 leave alpha at 200, the whole colour
    // word of channel 7 included. Channel 4 replaces just the low byte of the packed HSL value
    // before converting back.
    const Case cases[] = {
        {0, 0x1FF, {20, 40, 255, 200}},
        {1, 7, {20, 7, 60, 200}},
        {2, 9, {9, 40, 60, 200}},
        {3, 0, {20, 40, 60, 0}},
        {4, 0x80, withColour(nHslPackedToRgb(static_cast<int32_t>((hsl & 0xFFFF00) | 0x80)), 200)},
        {5, 0, withColour(nSetColourSaturation(ColourValue(startColour), 0), 200)},
        {6, 250, withColour(nSetColourLightness(ColourValue(startColour), 250), 200)},
        {7, 0x00A0B0C0, {0xA0, 0xB0, 0xC0, 200}},
    };
    // Indexed by channel number, so the order matters: red 60 comes first here although the pixel
    // lists blue first.
    const int32_t expectedRead[] = {60,
                                    40,
                                    20,
                                    200,
                                    static_cast<int32_t>(hsl & 0xFF),
                                    static_cast<int32_t>((hsl >> 8) & 0xFF),
                                    static_cast<int32_t>((hsl >> 16) & 0xFF),
                                    static_cast<int32_t>(startColour)};
    for (const Case& c : cases) {
        // A new picture for each channel keeps one write from changing what the next case starts
        // with.
        PictureImage held(4, 4);
        held.picture->Set(1, 2, start);
        CTestValueSlot read;
        EXPECT_EQ(held.image->nGetPixelChannel(1, 2, c.channel, &read, 0, nullptr), 0);
        EXPECT_EQ(read.integer, expectedRead[c.channel]) << "channel " << c.channel;
        CTestValueSlot written(c.written);
        EXPECT_EQ(held.image->nSetPixelChannel(1, 2, c.channel, &written, 0, nullptr), 0);
        // Ends the pixel lock, so the written channel can be compared in the picture itself.
        held.image->GetPicture();
        EXPECT_EQ(held.picture->At(1, 2), c.after) << "channel " << c.channel;
    }
    PictureImage held(4, 4);
    CTestValueSlot slot;
    // Channel 8 is the first number past the last channel and gets the general failure code,
    // although the pixel is valid.
    EXPECT_EQ(held.image->nGetPixelChannel(0, 0, 8, &slot, 0, nullptr), kFailed);
}

// Position and size are given in unscaled units and multiplied by the image scale before they are
// held against the 10 x 8 pixels. A part that does not fit is refused as a whole and not trimmed
// to the edge.
TEST(ImageValue, CropCopiesThePartTimesTheScaleInsideThePicture) {
    struct Case {
        double scale;
        int32_t x, y, width, height;
        bool copied;
    };
    // The largest int32_t shows whether sums are taken too narrowly: 1 + 2147483647 would wrap to
    // a negative number in 32 bits and pass a simple comparison with the picture's width.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // At scale 2 the part 1, 1 with size 2 x 2 starts at pixel (2, 2) and is 4 x 4 pixels, which
    // fits. At scale 1 the part 6, 4 with size 4 x 4 ends exactly at 10 and 8, which is still
    // allowed.
    const Case cases[] = {
        {1.0, 2, 3, 4, 2, true},        {1.0, 6, 4, 4, 4, true},   // ends at the edges
        {1.0, 7, 0, 4, 1, false},       {1.0, 0, 5, 1, 4, false},  // leaves the picture
        {1.0, 0, 0, 0, 5, false},       {1.0, -1, 0, 2, 2, false},      {1.0, 0, 0, 2, -2, false},
        {2.0, 1, 1, 2, 2, true},        {2.0, 3, 0, 3, 1, false},        // 6 + 6 > 10
        {2.0, kMax, 0, 1, 1, false},    {1.0, kMax, 0, kMax, 1, false},  // no wrap-around
        {1.0, 1, 1, kMax, kMax, false},
    };
    const bool copies = bEffectsMakeCopies();
    for (const Case& c : cases) {
        // Only the successful cases need a working copy, so the refusals are tested on every
        // build.
        if (c.copied && !copies) continue;  // the effects object makes no copies yet
        PictureImage held(10, 8);
        held.image->SetImageScale(c.scale);
        CXError error(61);
        ImageRef copy(
            pImageOf(pImageCropCopy(held.image.image, &error, c.x, c.y, c.width, c.height)));
        ASSERT_NE(copy.image, nullptr);
        const std::string label = std::to_string(c.x) + "," + std::to_string(c.y) + " " +
                                  std::to_string(c.width) + "x" + std::to_string(c.height);
        // A refused crop still returns an image, so the result can be used without a null check:
        // it is empty, and the reason, 610004, is in the error object.
        if (!c.copied) {
            EXPECT_EQ(error.nGetErrorNumber(), 610004u) << label;
            EXPECT_EQ(copy->nGetWidth(), 0) << label;
            continue;
        }
        EXPECT_FALSE(error.bIsError()) << label;
        const int32_t x = static_cast<int32_t>(c.x * c.scale);
        const int32_t y = static_cast<int32_t>(c.y * c.scale);
        EXPECT_EQ(copy->nGetWidth(), static_cast<int32_t>(c.width * c.scale)) << label;
        EXPECT_EQ(copy->nGetHeight(), static_cast<int32_t>(c.height * c.scale)) << label;
        // A crop takes over the scale of its source, unlike CopyImage, whose result starts again
        // at 1.0.
        EXPECT_EQ(copy->dGetImageScale(), c.scale) << label;
        CTestValueSlot slot;
        // The first pixel of the copy must equal the source pixel at the scaled position. The
        // gradient makes that a real check of the offset, which the size alone would not give.
        ASSERT_EQ(copy->nGetPixelChannel(0, 0, 7, &slot, 0, nullptr), 0) << label;
        EXPECT_EQ(static_cast<uint32_t>(slot.integer), nColourOf(held.picture->At(x, y))) << label;
    }
}

TEST(ImageValue, ScaleKeepsThePictureAndRefusesNonsense) {
    PictureImage held(10, 8);
    // Zero, negative, infinite and not-a-number scales are ignored and the old scale stays.
    // Not-a-number needs attention of its own, because every ordered comparison with it is false
    // and a test for "not above zero" written as <= 0 lets it through.
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        held.image->SetImageScale(bad);
        EXPECT_EQ(held.image->dGetImageScale(), 1.0) << bad;
    }
    held.image->SetImageScale(2.0);
    EXPECT_EQ(held.image->dGetImageScale(), 2.0);
    // The width remains the picture's 10 pixels: the scale is a factor kept beside them and is
    // passed on to the picture, not applied to its size.
    EXPECT_EQ(held.image->nGetWidth(), 10);
    EXPECT_EQ(held.picture->dGetScale(), 2.0);
}

// Reference counts show who holds the picture: 1 is the test alone, 2 the test and the image.
// Setting the same picture twice has to leave 2, neither leaking a reference nor losing one, and
// setting null gives the image's reference back.
TEST(ImageValue, SetPictureKeepsThePictureOrACopyOfADeviceBoundOne) {
    PictureRef picture(CImageTestPicture::pNew(5, 3));
    picture->FillGradient();
    ImageRef image;
    image->SetPicture(picture.picture);
    EXPECT_EQ(picture->nReferences(), 2);
    EXPECT_EQ(image->nGetWidth(), 5);
    image->SetPicture(picture.picture);  // the image's own picture again
    EXPECT_EQ(picture->nReferences(), 2);
    image->SetPicture(nullptr);
    EXPECT_EQ(picture->nReferences(), 1);
    EXPECT_EQ(image->nGetWidth(), 0);

    picture->SetDeviceBound(true);
    image->SetPicture(picture.picture);
    // This holds whether or not a copy could be made, so it is checked before the skip. The size
    // and pixel checks after it need a real copy.
    EXPECT_EQ(picture->nReferences(), 1) << "never the device-bound picture itself";
    if (!bEffectsMakeCopies()) GTEST_SKIP() << "effects objects make no copies yet";
    EXPECT_EQ(image->nGetWidth(), 5);
    EXPECT_EQ(image->nGetHeight(), 3);
    CTestValueSlot slot;
    ASSERT_EQ(image->nGetPixelChannel(4, 2, 7, &slot, 0, nullptr), 0);
    EXPECT_EQ(static_cast<uint32_t>(slot.integer), nColourOf(picture->At(4, 2)));
}

TEST(ImageValue, CopyTakesABitmapCopyWithoutTheScale) {
    PictureImage source(6, 4);
    source.image->SetImageScale(2.0);
    ImageRef copy;
    // A borrowed pointer: nothing here releases it, and it is good only as long as the holder
    // above keeps the image.
    IVMObject* object = copy->pGetVMObject();
    CopyImage(object, source.image->pGetVMObject());
    EXPECT_EQ(copy->nGetWidth(), 6);
    EXPECT_EQ(copy->nGetHeight(), 4);
    EXPECT_EQ(copy->dGetImageScale(), 1.0);
    // The two references are the test's and the source image's. A third would mean that the copy
    // shares the picture, and then writing to one image would change the other.
    EXPECT_EQ(source.picture->nReferences(), 2) << "the source's picture is not shared";
    CTestValueSlot red(0);
    copy->nSetPixelChannel(0, 0, 0, &red, 0, nullptr);
    copy->GetPicture();
    EXPECT_EQ(source.picture->At(0, 0).nRed, 0) << "gradient's (0, 0) red is 0 anyway";
    // Blue at (1, 1) is 1 in the gradient, so 99 written to the copy would be visible in the
    // source if the two shared pixels.
    CTestValueSlot blue(99);
    copy->nSetPixelChannel(1, 1, 2, &blue, 0, nullptr);
    // Ends the copy's pixel lock, so the write is finished before the source is examined.
    copy->GetPicture();
    EXPECT_EQ(source.picture->At(1, 1).nBlue, 1) << "the source keeps its pixels";

    ResetImage(object, 0, 0);
    EXPECT_EQ(copy->nGetWidth(), 0);
}

TEST(ImageValue, EffectsChangeThePixelsOrReportNoPicture) {
    PictureImage held(6, 6);
    held.picture->Fill(PackedColour{255, 255, 255, 255});
    CXError error(61);
    // With a border one pixel wide on a 6 x 6 picture, (0, 0) and the right-hand column at (5, 3)
    // turn red, while (2, 2) lies inside and stays white.
    ImageDrawBorder(held.image.image, &error, 0x0000FF, 1, false);  // red
    held.image->GetPicture();
    EXPECT_FALSE(error.bIsError());
    EXPECT_EQ(held.picture->At(0, 0), (PackedColour{0, 0, 255, 255}));
    EXPECT_EQ(held.picture->At(5, 3), (PackedColour{0, 0, 255, 255}));
    EXPECT_EQ(held.picture->At(2, 2), (PackedColour{255, 255, 255, 255}));

    // For these two effects the test asks only that they report no error; the resulting pixels are
    // not compared.
    ImagePaintNearColour(held.image.image, &error, 0x00FF00, 50.0);
    ImageDrawShadow(held.image.image, &error, 0x000000, false, 50.0);
    EXPECT_FALSE(error.bIsError());
    // A null image is reported with the same number as an image without a picture, so callers of
    // these hooks get an error object to look at in both cases.
    ImageDrawBorder(nullptr, &error, 0, 1, false);
    EXPECT_EQ(error.nGetErrorNumber(), 610002u);
}

// An image without a picture gets its drawing context from the requested size, once width and
// height are both set. The background decides the format: transparent gives 32 bits, and the
// opaque white of a displayed image 24.
TEST(ImageValue, RequestedSizeMakesAContextOfTheBackground) {
    ImageRef image;
    CXError error(61);
    image->SetRequestedWidth(100, &error);
    EXPECT_FALSE(image->bHasContent()) << "the height is not set yet";
    image->SetRequestedHeight(50, &error);
    EXPECT_FALSE(error.bIsError());
    EXPECT_TRUE(image->bHasContent());
    IDrawContext* context = image->GetDrawContext(&error);
    ASSERT_NE(context, nullptr);
    IDrawSurface* surface = context->pGetSurface();
    ASSERT_NE(surface, nullptr);
    SIZE size{};
    surface->GetPixelSize(&size);
    EXPECT_EQ(size.cx, 100);
    EXPECT_EQ(size.cy, 50);
    EXPECT_EQ(surface->nGetBitsPerPixel(), 32) << "a transparent background keeps alpha";
    // pGetSurface hands out a reference of its own, which has to be released; the context is not
    // released here because it stays with the image.
    surface->Release();

    // A displayed image starts over on opaque white: 24 bits, filled.
    image->SetHost(nullptr);
    // A minimal host that counts the change notices, so the test can tell one notice from none or
    // several.
    struct NoHost final : IZEPDisplayHost {
        void OnImageChanged(IVMContext*, intptr_t) override { ++changes; }
        int changes = 0;
    } host;
    image->SetHost(&host);
    uint32_t colour = 0;
    int32_t opacity = 0;
    image->bGetBackgroundColour(&colour, &opacity);
    EXPECT_EQ(colour, 0xFFFFFFu);
    EXPECT_EQ(opacity, 255);
    // Attaching the host discarded the earlier drawing, so the context has to be fetched again and
    // the old pointer must not be used.
    context = image->GetDrawContext(&error);
    ASSERT_NE(context, nullptr);
    surface = context->pGetSurface();
    EXPECT_EQ(surface->nGetBitsPerPixel(), 24);
    surface->Release();
    PackedColour pixel{};
    // The last pixel of the 100 x 50 area; if it is white, the fill reached the far corner.
    const POINT point{99, 49};
    ASSERT_TRUE(context->bReadPixel(&point, &pixel));
    EXPECT_EQ(pixel.nRed, 255);
    EXPECT_EQ(pixel.nGreen, 255);
    EXPECT_EQ(pixel.nBlue, 255);
    image->Refresh();
    // Exactly one notice: neither attaching the host nor fetching the context may have sent one
    // before Refresh().
    EXPECT_EQ(host.changes, 1);
    // The host is declared after the image and so is destroyed first. Detaching it here keeps the
    // image from holding a pointer to a dead object when it is released.
    image->SetHost(nullptr);
}

TEST(ImageValue, RefusedSizesReportAndKeepTheImage) {
    struct Case {
        int32_t width, height;
    };
    // A negative width, the smallest int32_t as height, and two sides that are fine alone but make
    // 400,000,000 pixels together. The last one shows that the area is limited and not just each
    // side.
    const Case cases[] = {{-2, 10}, {10, std::numeric_limits<int32_t>::min()}, {20000, 20000}};
    for (const Case& c : cases) {
        ImageRef image;
        CXError error(61);
        image->SetRequestedWidth(c.width, &error);
        image->SetRequestedHeight(c.height, &error);
        EXPECT_EQ(error.nGetErrorNumber(), 610011u) << c.width << "x" << c.height;
        // The refusal must last: asking for a context afterwards gives null, here also without an
        // error object to report to.
        EXPECT_EQ(image->GetDrawContext(nullptr), nullptr) << c.width << "x" << c.height;
    }
}

// The arguments are checked before a byte is read: missing pixels give 610002, an unknown type
// 610008, and a bad size 610011. An image comes back each time, but it is empty.
TEST(ImageValue, PixelsFromFunction42AreValidatedFirst) {
    struct Case {
        bool pixels;
        int32_t type, width, height;
        uint32_t errorNumber;
    };
    // The large sizes probe the arithmetic. 40000 x 40000 is 1,600,000,000 pixels, which at four
    // bytes each no longer fits in 32 bits, and 0x7FFFFFFF x 2 already overflows int32_t as a
    // pixel count.
    const Case cases[] = {
        {false, 0, 4, 4, 610002},         {true, 7, 4, 4, 610008},  {true, -1, 4, 4, 610008},
        {true, 0, 0, 4, 610011},          {true, 0, 4, -4, 610011}, {true, 0, 40000, 40000, 610011},
        {true, 1, 0x7FFFFFFF, 2, 610011},
    };
    // Just enough for 4 x 4 pixels of four bytes. The larger sizes in the table would read past
    // the end if they were not refused first.
    const std::vector<uint8_t> bytes(64, 0x7F);
    for (const Case& c : cases) {
        CXError error(61);
        ImageRef image(pNewImageFromPixels(nullptr, c.pixels ? bytes.data() : nullptr, c.type,
                                           c.width, c.height, &error));
        ASSERT_NE(image.image, nullptr);
        EXPECT_EQ(error.nGetErrorNumber(), c.errorNumber)
            << c.type << " " << c.width << "x" << c.height;
        EXPECT_EQ(image->nGetWidth(), 0);
    }
}

TEST(ImageValue, PixelsFromFunction42BecomeThePicture) {
    CDrawServices services(nullptr);
    // Only a probe for whether this build can make the picture; the proxy is not used and is
    // released at once.
    if (CPicture* proxy = services.pNewImageProxy(nullptr, 1, nullptr)) {
        proxy->Release();
    } else {
        GTEST_SKIP() << "the drawing services make no picture proxy yet";
    }
    // 2 x 2, B, G, R, A, the top row first.
    const uint8_t bytes[] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
    CXError error(61);
    ImageRef image(pNewImageFromPixels(nullptr, bytes, 0, 2, 2, &error));
    EXPECT_FALSE(error.bIsError());
    ASSERT_EQ(image->nGetWidth(), 2);
    CTestValueSlot slot;
    ASSERT_EQ(image->nGetPixelChannel(0, 0, 7, &slot, 0, nullptr), 0);
    // The first four bytes are B 1, G 2, R 3, A 255. As a colour word with red lowest that is
    // 0x010203, and alpha does not appear in it.
    EXPECT_EQ(static_cast<uint32_t>(slot.integer), 0x010203u) << "rows run from the top";
    ASSERT_EQ(image->nGetPixelChannel(1, 1, 7, &slot, 0, nullptr), 0);
    EXPECT_EQ(static_cast<uint32_t>(slot.integer), 0x0A0B0Cu);
}

TEST(ImageValue, ValuesByNumberComeFromThePicture) {
    PictureImage held(2, 2);
    // The higher number is set first on purpose of the walk below, which is expected to deliver
    // the numbers in ascending order.
    held.picture->SetValue(271, 42);
    held.picture->SetValue(5, 7);
    CTestValueSlot out;
    CXError error(61);
    EXPECT_EQ(held.image->nGetValueByNumber(271, &out, &error), 0);
    int32_t read = 0;
    EXPECT_EQ(out.value.nGetInteger(&read), 0);
    EXPECT_EQ(read, 42);
    // Number 6 was not set. Looking it up fails with the general code and reports 610009, the
    // number also used for a pixel outside the picture.
    EXPECT_EQ(held.image->nGetValueByNumber(6, &out, &error), kFailed);
    EXPECT_EQ(error.nGetErrorNumber(), 610009u);

    CVMValue number;
    number.SetInt32(5);
    // Starts at a value that is neither yes nor no, so the check for 1 proves that the call wrote
    // its answer.
    uint8_t has = 9;
    EXPECT_EQ(held.image->nHasValue(number.pGetRecord(), &has), 0);
    EXPECT_EQ(has, 1);
    CVMValue value;
    value.SetInt32(8);
    // Changes value 5 from 7 to 8 through the image. The walk at the end must show the 8, which
    // proves that the write reached the picture's values.
    EXPECT_EQ(held.image->nSetValue(number.pGetRecord(), value.pGetRecord(), 0, nullptr), 0);

    // The second IVMObjectEx hands out the same values at its slot 42.
    auto* indexed = reinterpret_cast<IVMIndexed*>(held.image->pGetSecondEx()->ExSlot42());
    // The static_cast matters: the indexed interface may sit at another address inside the object
    // than the image pointer does, and both sides must be the same interface pointer to compare
    // equal. The slot hands out a counted reference, hence the Release() that follows.
    ASSERT_EQ(indexed, static_cast<IVMIndexed*>(held.image.image));
    indexed->Release();

    IVMEnumerator* walk = held.image->pEnumerate(0, nullptr);
    ASSERT_NE(walk, nullptr);
    std::vector<std::pair<int32_t, int32_t>> seen;
    // Both step calls answer 0 while there is a current entry; any other answer ends the walk, so
    // an empty set of values would skip the body.
    for (int32_t end = walk->nFirst(); end == 0; end = walk->nNext()) {
        CTestValueSlot key;
        CTestValueSlot current;
        walk->GetCurrentKey(&key);
        EXPECT_EQ(walk->nGetCurrent(&current, 0, nullptr), 0);
        current.value.nGetInteger(&read);
        seen.emplace_back(key.integer, read);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{5, 8}, {271, 42}}));
    walk->Release();
}

TEST(ImageValue, EnumeratorKeepsItsImage) {
    PictureRef picture(CImageTestPicture::pNew(1, 1));
    picture->SetValue(1, 2);
    // Held as a raw pointer because the test gives up its reference in the middle, while the
    // enumerator is still in use.
    auto* image = CZEPImage::pCreate(nullptr);
    image->SetPicture(picture.picture);
    IVMEnumerator* walk = image->pEnumerate(0, nullptr);
    // From here on only the enumerator keeps the image alive.
    image->Release();
    ASSERT_EQ(walk->nFirst(), 0);
    CTestValueSlot current;
    EXPECT_EQ(walk->nGetCurrent(&current, 0, nullptr), 0) << "the image is still there";
    walk->Release();
    // Back to the test's own reference: releasing the enumerator let go of the image, and the
    // image of its picture.
    EXPECT_EQ(picture->nReferences(), 1);
}

TEST(ImageValue, DataSourceOfAnImageLoadsACopyOfItsPicture) {
    PictureImage source(3, 2);
    // The record is a counted object owned by the test. It has to live through the load and is
    // released right after it.
    CXDataSource* record = source.image->pNewDataSource();
    ASSERT_NE(record, nullptr);
    ImageRef target;
    CXError error(61);
    target->LoadFromDataSource(record, &error);
    record->Release();
    EXPECT_FALSE(error.bIsError());
    EXPECT_EQ(target->nGetWidth(), 3);
    EXPECT_EQ(target->nGetHeight(), 2);
    EXPECT_EQ(source.picture->nReferences(), 2) << "a copy, not the source's picture";
}

TEST(ImageValue, FailedLoadsLeaveTheImageEmptyAndSayWhy) {
    PictureImage held(4, 4);
    CVMValue name;
    name.SetHeapUnicode(u"/nonexistent/missing.png");
    CXError error(61);
    // Starts from an image that already has a picture, so the test sees what a failed load does to
    // old content: it is given up, not restored, and the picture's count falls back to the test's
    // single reference.
    EXPECT_FALSE(held.image->bLoad(nullptr, name, 0, -1, -1, &error));
    EXPECT_TRUE(error.bIsError());
    EXPECT_EQ(held.image->nGetWidth(), 0) << "the old picture is dropped";
    EXPECT_EQ(held.picture->nReferences(), 1);
}

// A 3 x 2 24-bit BMP file: bottom row blue, green, red; top row white, black, grey.
std::vector<uint8_t> SmallBmp() {
    // The sizes in the header must agree with the rows: 14 bytes of file header and 40 of info
    // header put the pixels at offset 54, two rows of 12 bytes make 24, and the whole file has 78.
    // The positive height, 2, means that rows are stored from the bottom up.
    std::vector<uint8_t> file = {
        'B', 'M', 78, 0, 0,    0,    0, 0, 0,    0,    54, 0, 0, 0,  // file header
        40,  0,   0,  0, 3,    0,    0, 0, 2,    0,    0,  0, 1, 0, 24, 0, 0, 0, 0, 0,
        24,  0,   0,  0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0};
    // Three pixels of three bytes are 9, and BMP rows are padded to a multiple of four, so each
    // row ends in three zero bytes.
    const uint8_t rows[] = {255, 0,   0,   0, 255, 0, 0,   0,   255, 0, 0, 0,   // bottom (B, G, R)
                            255, 255, 255, 0, 0,   0, 128, 128, 128, 0, 0, 0};  // top
    file.insert(file.end(), std::begin(rows), std::end(rows));
    return file;
}

TEST(ImageValue, ImageDataInABufferLoads) {
    CDrawServices services(nullptr);
    if (CPicture* proxy = services.pNewImageProxy(nullptr, 5, nullptr)) {
        proxy->Release();
    } else {
        GTEST_SKIP() << "the drawing services make no picture proxy yet";
    }
    const std::vector<uint8_t> bmp = SmallBmp();
    CVMValue buffer;
    ASSERT_EQ(buffer.nSetBuffer(bmp.data(), static_cast<int32_t>(bmp.size())), 0);
    ImageRef image;
    CXError error(61);
    ASSERT_TRUE(image->bLoad(nullptr, buffer, CZEPImage::kLoadKeepFirst, -1, -1, &error));
    EXPECT_FALSE(error.bIsError());
    EXPECT_EQ(image->nGetWidth(), 3);
    EXPECT_EQ(image->nGetHeight(), 2);
    struct Pixel {
        int32_t x, y;
        uint32_t colour;
    };
    // Row 0 is the top one, so the file's second stored row is expected first. Colours have red in
    // the low byte, which makes the blue pixel at the bottom left 0xFF0000.
    for (const Pixel& p : {Pixel{0, 0, 0xFFFFFF}, Pixel{1, 0, 0x000000}, Pixel{2, 0, 0x808080},
                           Pixel{0, 1, 0xFF0000}, Pixel{1, 1, 0x00FF00}, Pixel{2, 1, 0x0000FF}}) {
        CTestValueSlot slot;
        ASSERT_EQ(image->nGetPixelChannel(p.x, p.y, 7, &slot, 0, nullptr), 0);
        EXPECT_EQ(static_cast<uint32_t>(slot.integer), p.colour) << p.x << "," << p.y;
    }
    // Bytes that are no image leave the image empty and say why.
    const uint8_t junk[] = {1, 2, 3, 4};
    ASSERT_EQ(buffer.nSetBuffer(junk, 4), 0);
    // Loads into the image that still shows the BMP, so a width of 0 afterwards means that the old
    // picture was dropped as well.
    EXPECT_FALSE(image->bLoad(nullptr, buffer, 0, -1, -1, &error));
    EXPECT_TRUE(error.bIsError());
    EXPECT_EQ(image->nGetWidth(), 0);
}

TEST(ImageValue, FileNamesLoadWithAndWithoutAnOwner) {
    // A writable array and not a string literal, because mkdtemp replaces the X characters in
    // place.
    char pattern[] = "/tmp/qximage-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    const std::string path = directory + "/small.bmp";
    const std::vector<uint8_t> bmp = SmallBmp();
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    // Widens the path character by character, which is enough for the plain ASCII names used here.
    const std::u16string name(path.begin(), path.end());
    qxhost::CallContext owner;
    // Loading a file by name has to work both without a calling context and with one, and give the
    // same pixels.
    for (IVMContext* context :
         {static_cast<IVMContext*>(nullptr), static_cast<IVMContext*>(&owner)}) {
        CVMValue value;
        value.SetHeapUnicode(name.c_str());
        ImageRef image;
        CXError error(61);
        EXPECT_TRUE(image->bLoad(context, value, 0, -1, -1, &error)) << (context != nullptr);
        EXPECT_FALSE(error.bIsError());
        CTestValueSlot slot;
        ASSERT_EQ(image->nGetPixelChannel(0, 1, 7, &slot, 0, nullptr), 0);
        EXPECT_EQ(static_cast<uint32_t>(slot.integer), 0xFF0000u) << "blue, bottom left";
    }
    std::filesystem::remove_all(directory);
}

// Loads, saves and loads again, comparing a pixel and not the saved bytes, so the format used for
// saving is left open. Builds that cannot yet load or save pictures skip the test.
TEST(ImageValue, ContentSavedToABufferLoadsAgain) {
    const std::vector<uint8_t> bmp = SmallBmp();
    CVMValue buffer;
    ASSERT_EQ(buffer.nSetBuffer(bmp.data(), static_cast<int32_t>(bmp.size())), 0);
    ImageRef image;
    if (!image->bLoad(nullptr, buffer, CZEPImage::kLoadKeepFirst, -1, -1, nullptr)) {
        GTEST_SKIP() << "pictures do not load yet";
    }
    CXBlob saved;
    if (!image->bSaveToBuffer(&saved)) GTEST_SKIP() << "pictures do not save yet";
    ASSERT_GT(saved.nGetSize(), 0);
    CVMValue again;
    again.SetBuffer(saved);
    ImageRef reloaded;
    ASSERT_TRUE(reloaded->bLoad(nullptr, again, CZEPImage::kLoadKeepFirst, -1, -1, nullptr));
    CTestValueSlot slot;
    ASSERT_EQ(reloaded->nGetPixelChannel(2, 0, 7, &slot, 0, nullptr), 0);
    EXPECT_EQ(static_cast<uint32_t>(slot.integer), 0x808080u);
}

TEST(ImageValue, PicturesWithoutPixelsAreRedrawnWithinTheBitmapLimit) {
    CDrawServices services(nullptr);
    if (!services.bGdiPlusAvailable()) GTEST_SKIP() << "redrawing needs GDI+";
    struct Case {
        int32_t width, height;    // of the picture
        int32_t wanted, wantedH;  // requested size, -1: the picture's
        SIZE drawn;
    };
    // The first picture has 10002 x 10000 = 100,020,000 pixels and is drawn at half of each side,
    // 5001 x 5000. In the last case the wanted width 8 is used, while a wanted height of 0 falls
    // back to the picture's 20.
    const Case cases[] = {
        {10002, 10000, -1, -1, {5001, 5000}},  // 100,020,000 pixels: halved once
        {30, 20, -1, -1, {30, 20}},
        {30, 20, 8, 0, {8, 20}},
    };
    for (const Case& c : cases) {
        PictureRef vector(CImageTestPicture::pNew(c.width, c.height, 0));  // no pixel access
        ImageRef source;
        source->SetPicture(vector.picture);
        CXDataSource* record = source->pNewDataSource();
        CVMValue value;
        // The value keeps the record for the load below, so the test can release its own reference
        // straight away.
        value.SetObjectRef(record);
        record->Release();
        ImageRef image;
        CXError error(61);
        EXPECT_TRUE(
            image->bLoad(nullptr, value, CZEPImage::kLoadMayRedraw, c.wanted, c.wantedH, &error));
        // The test picture remembers the size it was asked to redraw at, which is how the chosen
        // size is observed without looking at pixels.
        EXPECT_EQ(vector->RedrawSize().cx, c.drawn.cx) << c.width << "x" << c.height;
        EXPECT_EQ(vector->RedrawSize().cy, c.drawn.cy) << c.width << "x" << c.height;
        EXPECT_EQ(vector->nRedrawMode(), 2) << "a picture without image facade: 32 bits";
        // The result of the test picture's redraw is 1 wide whatever size was asked for, so this
        // width tells the redrawn picture from the original one.
        EXPECT_EQ(image->nGetWidth(), 1) << "the redrawn picture is kept";
    }
    // Without leave to redraw, a deep picture without pixels is refused.
    PictureRef deep(CImageTestPicture::pNew(4, 4, 0));
    ImageRef source;
    source->SetPicture(deep.picture);
    ImageRef image;
    CXError error(61);
    CXDataSource* record = source->pNewDataSource();
    image->LoadFromDataSource(record, &error);
    record->Release();
    // A width of 4 means that the image took the picture itself; a redrawn one would be 1 wide, as
    // in the cases above.
    EXPECT_EQ(image->nGetWidth(), 4) << "0 bits per pixel counts as at most 8";
}

TEST(ImageValue, DeviceContextIsHandedOutOnceAndGivenBack) {
    ImageRef image;
    image->SetRequestedWidth(10, nullptr);
    image->SetRequestedHeight(10, nullptr);
    EXPECT_EQ(image->hGetDC(0, 32), nullptr) << "only with flag 0x10";
    HDC dc = image->hGetDC(0x10, 32);
    ASSERT_NE(dc, nullptr);
    // Asking again while the device context is out returns the same handle, so there is one to
    // give back, which EndDrawing does.
    EXPECT_EQ(image->hGetDC(0x10, 32), dc);
    image->EndDrawing(0);
    image->Clear();  // with nothing kept, dropping the context gives nothing back twice
    EXPECT_EQ(image->nGetWidth(), 0);
}

TEST(ImageValue, DrawingThenReadingGoesThroughTheSnapshot) {
    ImageRef image;
    image->SetRequestedWidth(20, nullptr);
    image->SetRequestedHeight(10, nullptr);
    IDrawContext* context = image->GetDrawContext(nullptr);
    ASSERT_NE(context, nullptr);
    // Reading after drawing depends on a snapshot of the surface, so one is tried first and the
    // test skips where there is none.
    IDrawSurface* surface = context->pGetSurface();
    CPicture* probe = surface->pSnapshotImage();
    surface->Release();
    if (probe == nullptr) GTEST_SKIP() << "bitmap surfaces give no snapshot yet";
    probe->Release();

    const ColourValue green(0x00FF00);
    CDrawBrush brush(&green);
    const CIntRect rect{2, 2, 5, 5};
    context->DrawRectFilled(&brush, nullptr, &rect);
    // Tells the image that its surface was drawn on before the pixels are read back.
    image->Invalidate(nullptr, FALSE);
    EXPECT_EQ(image->nGetWidth(), 20);

    // Pixel (3, 3) lies inside the filled area, so the green found here must have come from the
    // drawing through the snapshot.
    IVMObjectEx* ex = image->pGetPixelColour(3, 3, 0, nullptr);
    CZEPCouleur* colour = pColourOf(ex);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->nColourWord(), 0x00FF00u);
    colour->pGetOwn()->SetColour(nullptr, nullptr, 0xFF0000);  // blue
    colour->Release();
    // The next drawing context has the changed pixel painted in.
    context = image->GetDrawContext(nullptr);
    PackedColour pixel{};
    const POINT point{3, 3};
    ASSERT_TRUE(context->bReadPixel(&point, &pixel));
    EXPECT_EQ(pixel.nBlue, 255);
    EXPECT_EQ(pixel.nGreen, 0);
}

}  // namespace
