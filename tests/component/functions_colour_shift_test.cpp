// Functions 29 and 35 to 37: hue, saturation and lightness shifts of an Image, in place or
// into another Image.
#include <gtest/gtest.h>

#include <functional>

#include "tests/component/functions_image_support.h"
#include "tests/component/functions_test_destination.h"

namespace {

using qx_test::DrawingInstance;
using qx_test::ImageHold;
using qx_test::NewImage;
using qx_test::NewPlainImage;
using qx_test::ReadPixels;

// Runs a table of colour shifts over a three-pixel Image, first in place and then from a source
// into a target. Each table row supplies both calls and one set of expected colours, so the two
// routes must agree. The Into route must also leave its source alone and give the target the
// source's size. A second test covers Images without pixels.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(100, 100, 100);

// Doubles as the painter of the Image and as the expected content of an untouched source. The grey
// pixel has no hue or saturation, so shifts of those two must leave it as it is.
COLORREF Sample(int32_t x, int32_t) {
    return x == 0 ? kRed : x == 1 ? kGrey : kBlue;
}

// Hue and saturation go through the packed HSL of the effects object, whose 240 steps per
// channel give 254 for a full channel after a round trip.
struct ShiftCase {
    const char* name;
    std::function<bool(CDrawingComposante*, IZEPImage*)> inPlace;
    std::function<bool(CDrawingComposante*, IZEPImage*, IZEPImage*)> into;
    COLORREF expected[3];  // red, grey, blue after the shift
};

// The expected lightness values match adding 25, a tenth of 255 rounded down, to each channel with
// a cap at 255: grey goes from 100 to 125 and red's full channel stays 255. In the combined row
// the hue step turns red into (0, 254, 0), and adding 25 then gives (25, 255, 25).
const ShiftCase kShifts[] = {
    {"hue by a third of a turn",
     [](CDrawingComposante* c, IZEPImage* d) { return c->bShiftImageHue(d, 120); },
     [](CDrawingComposante* c, IZEPImage* d, IZEPImage* t) {
         return c->bShiftImageHueInto(d, 120, t);
     },
     {RGB(0, 254, 0), kGrey, RGB(254, 0, 0)}},
    {"lightness up by 10 %",
     [](CDrawingComposante* c, IZEPImage* d) { return c->bShiftImageLightness(d, 10); },
     [](CDrawingComposante* c, IZEPImage* d, IZEPImage* t) {
         return c->bShiftImageLightnessInto(d, 10, t);
     },
     {RGB(255, 25, 25), RGB(125, 125, 125), RGB(25, 25, 255)}},
    {"saturation removed",
     [](CDrawingComposante* c, IZEPImage* d) { return c->bShiftImageSaturation(d, -100); },
     [](CDrawingComposante* c, IZEPImage* d, IZEPImage* t) {
         return c->bShiftImageSaturationInto(d, -100, t);
     },
     {RGB(127, 127, 127), kGrey, RGB(127, 127, 127)}},
    {"all three at once",
     [](CDrawingComposante* c, IZEPImage* d) { return c->bShiftImageHsl(d, 120, 0, 10); },
     [](CDrawingComposante* c, IZEPImage* d, IZEPImage* t) {
         return c->bShiftImageHslInto(d, 120, 0, 10, t);
     },
     {RGB(25, 255, 25), RGB(125, 125, 125), RGB(255, 25, 25)}},
};

TEST(ColourShifts, InPlaceAndIntoATarget) {
    for (const ShiftCase& c : kShifts) {
        SCOPED_TRACE(c.name);
        DrawingInstance instance;
        ImageHold image = NewImage(3, 1, &Sample);
        ASSERT_TRUE(image);
        EXPECT_TRUE(c.inPlace(instance.Get(), image.get()));
        const auto shifted = ReadPixels(image.get());
        ASSERT_EQ(shifted.colours.size(), 3u);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(shifted.At(x, 0), c.expected[x]) << "pixel " << x;

        // A new source is needed because the first Image has already been shifted.
        ImageHold source = NewImage(3, 1, &Sample);
        // The target starts larger and plain blue, so a result of 3 by 1 shows that its content
        // was replaced and not painted over.
        ImageHold target = NewPlainImage(5, 5, kBlue);
        EXPECT_TRUE(c.into(instance.Get(), source.get(), target.get()));
        const auto unchanged = ReadPixels(source.get());
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(unchanged.At(x, 0), Sample(x, 0));
        const auto replaced = ReadPixels(target.get());
        ASSERT_EQ(replaced.width, 3);
        ASSERT_EQ(replaced.height, 1);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(replaced.At(x, 0), c.expected[x]) << "pixel " << x;
    }
}

TEST(ColourShifts, FalseWithoutPixels) {
    DrawingInstance instance;
    ImageHold empty(CZEPImage::pCreate(nullptr));
    ImageHold target = NewPlainImage(2, 2, kBlue);
    EXPECT_FALSE(instance->bShiftImageHue(empty.get(), 30));
    EXPECT_FALSE(instance->bShiftImageHsl(nullptr, 30, 0, 0));
    EXPECT_FALSE(instance->bShiftImageLightnessInto(empty.get(), 30, target.get()));
    // A refused shift must not clear or resize the target first; it keeps its blue pixels.
    EXPECT_EQ(ReadPixels(target.get()).At(1, 1), kBlue);
}

}  // namespace
