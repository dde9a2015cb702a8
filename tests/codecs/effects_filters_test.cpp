// The filter primitives of the effects object: colour matrices, luminance and source alpha,
// blend and composite modes, component transfer and displacement, to the channel value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "codecs/effects/box_blur.h"
#include "codecs/effects/filter_primitives.h"
#include "draw/bitmap_effects.h"
#include "effects_test_picture.h"

namespace {

using EffectsPtr = std::unique_ptr<CBitmapEffects, EffectsRelease>;

// Hands the effects object straight to a unique_ptr, so a call such as EffectsOn(p)->bSaturate(0)
// gives the object up when that full expression ends. The tests rely on this when they read pixels
// or lock counts in the next statement. The object is built on a pointer to the picture, so the
// picture has to outlive it.
EffectsPtr EffectsOn(CTestPicture& picture) {
    return EffectsPtr(pNewBitmapEffects(&picture));
}

// One 32-bit pixel through `edit`; the edited pixel.
template <typename Edit>
PackedColour Edited(PackedColour pixel, Edit edit) {
    // A new picture for each call, so no case sees what an earlier edit left behind.
    CTestPicture picture(1, 1, 32, true);
    picture.Set(0, 0, pixel);
    // EXPECT and not ASSERT, since gtest's fatal assertions can only stand in functions that
    // return void. After a refused edit the helper therefore goes on and returns the pixel as it
    // is, and the caller's comparison fails as well.
    EXPECT_TRUE(edit(*EffectsOn(picture)));
    EXPECT_EQ(picture.nOpenLocks(), 0);
    return picture.At(0, 0);
}

// Checks the two 256-entry lookups which the later expected values go through. They are not exact
// inverses: 10 decodes to 1, and 1 encodes to 13.
TEST(EffectsFilters, LinearLightTablesRoundHalfUp) {
    const auto& toLinear = SrgbToLinearTable();
    const auto& toSrgb = LinearToSrgbTable();
    // 10 lies on the straight part of the sRGB curve: 10 / 12.92 = 0.77, which rounds to 1.
    // Truncation would give 0.
    const int decoded[][2] = {{0, 0}, {10, 1}, {50, 8}, {128, 55}, {200, 147}, {255, 255}};
    for (const auto& s : decoded)
        EXPECT_EQ(toLinear[s[0]], s[1]) << s[0];
    // Entry 1 encodes to about 12.7, so it tells rounding (13) from truncation (12). The dark end
    // is coarse: one linear step there spans about 13 sRGB steps.
    const int encoded[][2] = {{0, 0}, {1, 13}, {13, 64}, {55, 128}, {128, 188}, {255, 255}};
    for (const auto& s : encoded)
        EXPECT_EQ(toSrgb[s[0]], s[1]) << s[0];
}

// Runs a pixel through each matrix: colours are decoded by the table, multiplied, held to a byte
// and encoded again, while alpha skips the tables.
TEST(EffectsFilters, ColourMatricesInLinearLight) {
    const ColourMatrix identity = SaturateMatrix(1.0);
    struct Case {
        const char* name;
        ColourMatrix matrix;
        PackedColour in, out;  // B, G, R, A
    };
    // The matrices have four rows of five, for red, green, blue and alpha, each weighing red,
    // green, blue, alpha and a constant. Pixels are written blue first, so the first row decides
    // the third byte. Saturate 0 on pure red: about 0.213 x 255 gives 54 in linear light, which
    // encodes to 127 in all three colours. In "held", red 200 decodes to 147, doubles to 294 and
    // stays at 255.
    const Case cases[] = {
        // Dark values do not survive the trip through the tables: 10 -> 1 -> 13.
        {"identity", identity, {10, 128, 255, 77}, {13, 128, 255, 77}},
        {"saturate 0 red", SaturateMatrix(0.0), {0, 0, 255, 255}, {127, 127, 127, 255}},
        {"saturate 0 green", SaturateMatrix(0.0), {0, 255, 0, 255}, {220, 220, 220, 255}},
        {"saturate 0 blue", SaturateMatrix(0.0), {255, 0, 0, 255}, {75, 75, 75, 255}},
        {"saturate 0 grey", SaturateMatrix(0.0), {128, 128, 128, 200}, {128, 128, 128, 200}},
        {"saturate 0.5", SaturateMatrix(0.5), {40, 90, 200, 255}, {93, 108, 167, 255}},
        {"hue 90 red", HueRotateMatrix(90), {0, 0, 255, 255}, {0, 161, 0, 255}},
        {"hue 90 blue", HueRotateMatrix(90), {255, 0, 0, 255}, {106, 0, 255, 255}},
        {"hue 0", HueRotateMatrix(0), {40, 90, 200, 255}, {38, 90, 200, 255}},
        {"hue 360", HueRotateMatrix(360), {40, 90, 200, 255}, {38, 90, 200, 255}},
        // Alpha row: 0.5 x 255 constant rounds half up, without the tables.
        {"alpha constant",
         {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0.5},
         {255, 0, 255, 3},
         {255, 0, 255, 128}},
        // Sums beyond the byte are held, NaN gives 0.
        {"held",
         {2, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, NAN, 0, 0, 0, 0, 0, 1, 0},
         {200, 128, 200, 9},
         {0, 0, 255, 9}},
    };
    // Each matrix runs on its own picture, and the case name is printed with a mismatch.
    for (const Case& c : cases) {
        EXPECT_EQ(Edited(c.in, [&](CBitmapEffects& e) { return e.bColorMatrix(c.matrix.data()); }),
                  c.out)
            << c.name;
    }
    // The named forms are the matrices above.
    const PackedColour colour{40, 90, 200, 255};
    // The same input and result as the "saturate 0.5" row, so the named call and the explicit
    // matrix have to agree to the byte.
    EXPECT_EQ(Edited(colour, [](CBitmapEffects& e) { return e.bSaturate(0.5); }),
              (PackedColour{93, 108, 167, 255}));
    EXPECT_EQ(Edited(colour, [](CBitmapEffects& e) { return e.bHueRotate(90); }),
              (PackedColour{0, 147, 38, 255}));
    // Saturation 1 is no change at all, not even the round trip.
    EXPECT_EQ(
        Edited(PackedColour{10, 10, 10, 10}, [](CBitmapEffects& e) { return e.bSaturate(1); }),
        (PackedColour{10, 10, 10, 10}));
}

// Without an alpha channel a matrix is accepted only if it neither reads alpha nor changes it. The
// refused calls come first, so that a single look at the pixel covers them all.
TEST(EffectsFilters, MatricesOnPicturesWithoutAlpha) {
    CTestPicture picture(1, 1, 24, false);
    picture.Set(0, 0, PackedColour{0, 0, 255, 0});
    // The 0.5 is the alpha weight in the red row: red would depend on a channel the picture does
    // not have.
    const ColourMatrix readsAlpha = {1, 0, 0, 0.5, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    // The 0.1 is the constant of the alpha row, so this matrix would change alpha although its
    // colour rows are plain identity.
    const ColourMatrix writesAlpha = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0.1};
    EXPECT_FALSE(EffectsOn(picture)->bColorMatrix(readsAlpha.data()));
    EXPECT_FALSE(EffectsOn(picture)->bColorMatrix(writesAlpha.data()));
    EXPECT_FALSE(EffectsOn(picture)->bColorMatrix(nullptr));
    // A refusal has to come before any pixel is written, and the red pixel shows that.
    EXPECT_EQ(picture.At(0, 0), (PackedColour{0, 0, 255, 0}));
    // Saturation mixes the three colours and leaves alpha alone, so it runs on 24 bits and gives
    // the same 127 as the 32-bit case.
    EXPECT_TRUE(EffectsOn(picture)->bSaturate(0));
    EXPECT_EQ(picture.At(0, 0), (PackedColour{127, 127, 127, 0}));
    // Both of these put their whole result in alpha, so there is nowhere to store it here.
    EXPECT_FALSE(EffectsOn(picture)->bLuminanceToAlpha());
    EXPECT_FALSE(EffectsOn(picture)->bAlphaOnly());
}

// Both edits clear the colours and differ in what goes to alpha: a weighted sum of the colours, or
// the alpha that was there.
TEST(EffectsFilters, LuminanceToAlphaAndSourceAlpha) {
    struct Case {
        PackedColour in;
        uint8_t luminance;
    };
    // The weights apply to the stored bytes, not to linear light. For red 200, green 100, blue 50:
    // 0.2125 x 200 + 0.7154 x 100 + 0.0721 x 50 = 117.6, cut to 117, where rounding would give
    // 118. White with alpha 0 still gives 255, so the old alpha plays no part.
    const Case cases[] = {{{0, 0, 255, 9}, 54},  // trunc(0.2125 x 255)
                          {{255, 255, 255, 0}, 255},
                          {{50, 100, 200, 255}, 117},
                          {{0, 0, 0, 255}, 0}};
    for (const Case& c : cases) {
        // Each edit gets the untouched input, since Edited builds its own picture. Run one after
        // the other on one picture, the second would only see cleared colours.
        EXPECT_EQ(Edited(c.in, [](CBitmapEffects& e) { return e.bLuminanceToAlpha(); }),
                  (PackedColour{0, 0, 0, c.luminance}));
        EXPECT_EQ(Edited(c.in, [](CBitmapEffects& e) { return e.bAlphaOnly(); }),
                  (PackedColour{0, 0, 0, c.in.nAlpha}));
    }
}

// This picture's pixel blended with the other's in `mode`.
PackedColour Blended(PackedColour mine, PackedColour theirs, int32_t mode,
                     CArithmeticFactors factors = {}) {
    // The second picture is a local here, so it stays alive for the whole call that reads it
    // through the pointer.
    CTestPicture other(1, 1, 32, true);
    other.Set(0, 0, theirs);
    return Edited(mine, [&](CBitmapEffects& e) { return e.bBlend(&other, mode, &factors); });
}

// Every mode works on premultiplied linear values, then divides by the new alpha and encodes. In
// screen, red is 6 + 109 - 6 x 109 / 255 = 113 to the nearest whole; over alpha 228 that is 126,
// which encodes to 187.
TEST(EffectsFilters, TheBlendAndCompositeModes) {
    // Premultiplied in linear light: this (B 200, G 100, R 50, A 200) -> P = 115 25 6, a = 200;
    // the other (30, 160, 240, 128) -> Q = 5 44 109, b = 128.
    const PackedColour mine{200, 100, 50, 200};
    const PackedColour theirs{30, 160, 240, 128};
    // All modes receive these factors, and the arithmetic one shows them at work. Its alpha is 0.5
    // x 200 x 128 / 255 + 0.25 x 200 + 0.75 x 128 + 0.1 x 255 = 221.7, stored as 222.
    const CArithmeticFactors k{0.5f, 0.25f, 0.75f, 0.1f};
    // The position in this array is the mode number, so the order must follow the numbering of the
    // modes. Rounding differs between them: the exact alpha of normal and of over is 227.6, yet
    // normal stores 228 and over 227. In the alpha product, green is 25 x 255 / 100 = 63, encoded
    // as 136, while blue passes 255 and is held.
    const PackedColour expected[] = {
        {188, 108, 99, 228},   // normal
        {136, 95, 99, 228},    // multiply
        {188, 145, 187, 228},  // screen
        {137, 108, 99, 228},   // darken
        {188, 136, 187, 228},  // lighten
        {199, 96, 46, 100},    // in
        {199, 96, 38, 99},     // out
        {189, 108, 99, 227},   // over
        {178, 114, 124, 128},  // atop
        {178, 115, 125, 127},  // xor
        {136, 150, 188, 222},  // arithmetic
        {255, 136, 69, 100},   // alpha product: the colours un-premultiplied by the new alpha
        {199, 98, 46, 200},    // no mode: only the round trip through the tables
    };
    // 12 lies past the last mode. It is still accepted, because Edited expects success, and the
    // second picture leaves no trace in the result.
    for (int32_t mode = 0; mode < 13; ++mode)
        EXPECT_EQ(Blended(mine, theirs, mode, k), expected[mode]) << "mode " << mode;
}

// Factors can push a sum above 255, below 0 or to no number at all. Each has to be held before it
// becomes a byte, and colour must not exceed alpha before the division.
TEST(EffectsFilters, ArithmeticCompositeSaturatesInsteadOfWrapping) {
    // Opaque white is the same before and after decoding and premultiplying, so the sums can be
    // followed on the plain bytes.
    const PackedColour white{255, 255, 255, 255};
    // k2 = k3 = 1 on two whites: 510 held to 255.
    EXPECT_EQ(Blended(white, white, blend_modes::kArithmetic, {0, 1, 1, 0}), white);
    // k2 = 1, k3 = -1: colour 255 over alpha 55 would un-premultiply to 1182; it is held to
    // the alpha, which gives full white.
    EXPECT_EQ(Blended(white, PackedColour{0, 0, 0, 200}, blend_modes::kArithmetic, {0, 1, -1, 0}),
              (PackedColour{255, 255, 255, 55}));
    // Factors that are not numbers give 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Alpha is 0 here as well, so un-premultiplying must cope with a zero divisor and leave the
    // colours at 0.
    EXPECT_EQ(Blended(white, white, blend_modes::kArithmetic, {nan, nan, nan, nan}),
              (PackedColour{0, 0, 0, 0}));
}

// The two pictures may differ in size. Pixels with no partner are still processed and come out as
// (199, 98, 46, 200), the same round trip as with no mode, so they are not left byte for byte as
// they were.
TEST(EffectsFilters, BlendReadsTheSecondPictureOnlyWhereItLies) {
    CTestPicture picture(2, 2, 32, true);
    picture.Fill(PackedColour{200, 100, 50, 200});
    CTestPicture small(1, 1, 32, true);
    small.Set(0, 0, PackedColour{30, 160, 240, 128});
    CArithmeticFactors none{};
    // ASSERT, because the pixel checks below mean nothing if the blend was refused.
    ASSERT_TRUE(EffectsOn(picture)->bBlend(&small, blend_modes::kNormal, &none));
    EXPECT_EQ(picture.At(0, 0), (PackedColour{188, 108, 99, 228}));
    // Outside the small picture: transparent black under this one.
    for (const POINT p : {POINT{1, 0}, POINT{0, 1}, POINT{1, 1}})
        EXPECT_EQ(picture.At(p.x, p.y), (PackedColour{199, 98, 46, 200})) << p.x << "," << p.y;

    // A larger second picture is read only over this one's size.
    CTestPicture large(5, 5, 32, true);
    // The same colour as the small picture, so the overlapping pixel must again give the
    // normal-mode result.
    large.Fill(PackedColour{30, 160, 240, 128});
    CTestPicture one(1, 1, 32, true);
    one.Set(0, 0, PackedColour{200, 100, 50, 200});
    ASSERT_TRUE(EffectsOn(one)->bBlend(&large, blend_modes::kNormal, &none));
    EXPECT_EQ(one.At(0, 0), (PackedColour{188, 108, 99, 228}));

    // A 24-bit picture is refused on either side of the blend, and so is a missing second picture.
    CTestPicture rgb(1, 1, 24, false);
    EXPECT_FALSE(EffectsOn(picture)->bBlend(&rgb, blend_modes::kNormal, &none));
    EXPECT_FALSE(EffectsOn(rgb)->bBlend(&small, blend_modes::kNormal, &none));
    EXPECT_FALSE(EffectsOn(picture)->bBlend(nullptr, blend_modes::kNormal, &none));
    // Covers the refused calls too: one that has already locked a picture must unlock it before it
    // returns.
    EXPECT_EQ(rgb.nOpenLocks() + small.nOpenLocks() + picture.nOpenLocks(), 0);
}

// Checks the 256-entry table built for each kind of function, with and without linear light, and
// then one call that uses four different functions.
TEST(EffectsFilters, ComponentTransferTables) {
    const float inverse[] = {1, 0};
    const float half[] = {0.5f};
    // Two steps split the range in half: 127 x 2 / 255 is just under 1 and picks 0.2 (51), while
    // 128 passes 1 and picks 0.8 (204).
    const float steps[] = {0.2f, 0.8f};
    CTransferFunction table{};
    table.nType = CTransferFunction::kTable;
    table.nValues = 2;
    table.pValues = inverse;
    // One value makes a constant: 0.5 x 255 = 127.5 is cut to 127 for every input.
    CTransferFunction single = table;
    single.nValues = 1;
    single.pValues = half;
    CTransferFunction discrete{};
    discrete.nType = CTransferFunction::kDiscrete;
    discrete.nValues = 2;
    discrete.pValues = steps;
    // The braces zero the fields that are not set below, so each function starts from known
    // values.
    CTransferFunction linear{};
    linear.nType = CTransferFunction::kLinear;
    linear.fSlope = 0.5f;
    linear.fIntercept = 0.25f;
    CTransferFunction gamma{};
    gamma.nType = CTransferFunction::kGamma;
    gamma.fAmplitude = 1;
    gamma.fExponent = 2;
    CTransferFunction empty = table;  // no values: identity
    empty.nValues = 0;

    // 127 and 128 lie on either side of the discrete step; 0, 1, 254 and 255 show the rounding at
    // the ends.
    const int inputs[] = {0, 1, 64, 100, 127, 128, 200, 254, 255};
    struct Case {
        const char* name;
        CTransferFunction function;
        int plain[9];
        int linearRgb[9];
    };
    // Results are cut, not rounded: the linear function at 100 gives 50 + 63.75 = 113.75, stored
    // as 113. With the linear flag the input is decoded first, so 128 becomes 55, falls in the
    // lower discrete step and gives 51, which encodes to 124. The function without values stays
    // exact even then: 1 remains 1 and does not go through the tables.
    const Case cases[] = {
        {"table 1 0",
         table,
         {255, 254, 191, 155, 128, 127, 55, 0, 0},
         {255, 255, 249, 240, 230, 229, 174, 13, 0}},
        {"table 0.5",
         single,
         {127, 127, 127, 127, 127, 127, 127, 127, 127},
         {187, 187, 187, 187, 187, 187, 187, 187, 187}},
        {"discrete",
         discrete,
         {51, 51, 51, 51, 51, 204, 204, 204, 204},
         {124, 124, 124, 124, 124, 124, 231, 231, 231}},
        {"linear",
         linear,
         {63, 64, 95, 113, 127, 127, 163, 190, 191},
         {136, 136, 143, 151, 160, 161, 194, 224, 224}},
        {"gamma",
         gamma,
         {0, 0, 16, 39, 63, 64, 156, 253, 255},
         {0, 0, 0, 34, 59, 59, 155, 253, 255}},
        {"no values",
         empty,
         {0, 1, 64, 100, 127, 128, 200, 254, 255},
         {0, 1, 64, 100, 127, 128, 200, 254, 255}},
    };
    for (const Case& c : cases) {
        for (int flag = 0; flag < 2; ++flag) {
            // A copy, because the cases are const and each runs once with the flag off and once
            // with it on.
            CTransferFunction function = c.function;
            function.bLinearRgb = flag;
            const TransferTable mapped = BuildTransferTable(function);
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(mapped[inputs[i]], flag ? c.linearRgb[i] : c.plain[i])
                    << c.name << " flag " << flag << " at " << inputs[i];
        }
    }

    // Through the object: red, green, blue and alpha each their own function.
    const CTransferFunction functions[4] = {table, CTransferFunction{}, linear, gamma};
    // The functions are listed red first but the pixel blue first. Red 200 goes through the
    // falling table to 55, green 64 is kept by the default function, blue 100 goes through the
    // linear one to 113, and alpha 128 through the squaring one to 64.
    EXPECT_EQ(Edited(PackedColour{100, 64, 200, 128},
                     [&](CBitmapEffects& e) { return e.bComponentTransfer(functions); }),
              (PackedColour{113, 64, 55, 64}));
    // Refused even though three of the four functions concern colours: the set includes one for
    // alpha, which this picture lacks.
    CTestPicture rgb(1, 1, 24, false);
    EXPECT_FALSE(EffectsOn(rgb)->bComponentTransfer(functions));
}

// A 3 x 3 picture whose pixels tell where they came from.
PackedColour Tag(int32_t x, int32_t y) {
    // The offsets 10 and 20 and the full alpha keep each tag apart from transparent black, which
    // stands for a source outside the picture.
    return PackedColour{static_cast<uint8_t>(10 + x), static_cast<uint8_t>(20 + y), 99, 255};
}

// The offset is scale x map / 255 + (1 - scale) x 0.5, multiplied by the axis scale. Because the
// edit is in place, each result must come from the original pixels and not from ones already
// overwritten.
TEST(EffectsFilters, DisplacementMapShiftsByTheMappedOffsets) {
    struct Case {
        const char* name;
        uint8_t mapValue;
        double scale, xScale, yScale;
        // Values of 3 or more put each source outside this picture, so 1000 only stands for "far
        // outside".
        int32_t dx, dy;  // each pixel (x, y) from (x + dx, y + dy)
    };
    // The huge scale leads to about 5e299, far beyond an int32_t. It has to be bounded before it
    // is converted and added to a coordinate.
    const Case cases[] = {
        // (1 - scale) x 0.5 cancels a map of 0 at scale 1.
        {"zero map", 0, 1.0, 1.0, 1.0, 0, 0},
        // 128 x 255 / 255 - 127 = 1 right; storage rows run bottom-up, so one row down.
        {"uniform 128", 128, 255.0, 1.0, 1.0, 1, 1},
        {"scaled twice", 128, 255.0, 2.0, 2.0, 2, 2},
        {"huge scale", 255, 1e300, 1.0, 1.0, 1000, 1000},
    };
    for (const Case& c : cases) {
        CTestPicture picture(3, 3, 32, true);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x)
                picture.Set(x, y, Tag(x, y));
        CTestPicture map(3, 3, 32, true);
        // Blue and alpha stay 0. At scale 255, reading one of them would give -127 and not 1, so
        // the picture would come out empty.
        map.Fill(PackedColour{0, c.mapValue, c.mapValue, 0});  // green for x, red for y
        // The arguments 1 and 0 pick the map's green for x and its red for y.
        ASSERT_TRUE(EffectsOn(picture)->bDisplacementMap(&map, c.scale, 1, 0, c.xScale, c.yScale))
            << c.name;
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 3; ++x) {
                const int32_t fromX = x + c.dx;
                const int32_t fromY = y + c.dy;
                // The expected pixel comes from Tag, not from the picture, which has been
                // overwritten by now.
                const bool inside = fromX >= 0 && fromX < 3 && fromY >= 0 && fromY < 3;
                EXPECT_EQ(picture.At(x, y), (inside ? Tag(fromX, fromY) : PackedColour{0, 0, 0, 0}))
                    << c.name << " " << x << "," << y;
            }
        }
    }
}

// Non-finite numbers and a missing map are refused. All calls share one picture, so the single
// check at the end covers each of them.
TEST(EffectsFilters, DisplacementMapRefusals) {
    CTestPicture picture(2, 2, 32, true);
    picture.Fill(PackedColour{1, 2, 3, 4});
    CTestPicture map(2, 2, 32, true);
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(EffectsOn(picture)->bDisplacementMap(nullptr, 1, 0, 0, 1, 1));
    EXPECT_FALSE(EffectsOn(picture)->bDisplacementMap(&map, nan, 0, 0, 1, 1));
    EXPECT_FALSE(EffectsOn(picture)->bDisplacementMap(&map, 1, 0, 0, inf, 1));
    EXPECT_FALSE(EffectsOn(picture)->bDisplacementMap(&map, 1, 0, 0, 1, nan));
    // Scale 0 is accepted, unlike the calls above, but moves nothing: the formula leaves half a
    // pixel, less than one whole step.
    EXPECT_TRUE(EffectsOn(picture)->bDisplacementMap(&map, 0, 0, 0, 1, 1));  // scale 0
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(picture.At(x, y), (PackedColour{1, 2, 3, 4}));
    EXPECT_EQ(picture.nOpenLocks() + map.nOpenLocks(), 0);
}

// The blur is three box passes along the row, with the end pixels repeated beyond the edges.
TEST(EffectsFilters, GaussianBlurOfASpike) {
    struct Case {
        double deviation;
        std::vector<uint8_t> row;
        std::vector<int> blurred;
    };
    // Deviation 1.6 gives box 3. The spike becomes 85 85 85, then 28 56 85 56 28, then 37 56 65 56
    // 37, cutting each division; the outer 37 is (28 + 28 + 56) / 3 with the edge repeated. An
    // even box has no middle pixel, so box 2 leans one way, then the other, and the third pass is
    // 3 wide: 0 120 120 0 0, then 0 60 120 60 0, then 20 60 80 60 20.
    const Case cases[] = {
        {1.6, {0, 0, 255, 0, 0}, {37, 56, 65, 56, 37}},  // box 3
        {0.5, {0, 0, 240, 0, 0}, {20, 60, 80, 60, 20}},  // box 2, the least
        {0.0, {0, 0, 255, 0, 0}, {0, 0, 255, 0, 0}},     // no pass
        {-1.0, {0, 0, 255, 0, 0}, {0, 0, 255, 0, 0}},
        {std::nan(""), {0, 0, 255, 0, 0}, {0, 0, 255, 0, 0}},
        // Box 10000: the repeated edges outweigh the spike.
        {1e300, {0, 0, 255, 0, 0}, {0, 0, 0, 0, 0}},
        {INFINITY, {0, 0, 255, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // One row high, and the vertical deviation passed below is 0, so only the horizontal
        // passes show.
        CTestPicture picture(static_cast<int32_t>(c.row.size()), 1, 32, true);
        for (size_t x = 0; x < c.row.size(); ++x)
            picture.Set(static_cast<int32_t>(x), 0,
                        PackedColour{c.row[x], c.row[x], c.row[x], 255});
        ASSERT_TRUE(EffectsOn(picture)->bGaussianBlur(c.deviation, 0)) << c.deviation;
        for (size_t x = 0; x < c.row.size(); ++x) {
            const PackedColour p = picture.At(static_cast<int32_t>(x), 0);
            // The input is grey, so red speaks for the other colours. Alpha stays at 255 because
            // the repeated edges are opaque; edges read as transparent would lower it near the
            // ends.
            EXPECT_EQ(p.nRed, c.blurred[x]) << c.deviation << " at " << x;
            EXPECT_EQ(p.nAlpha, 255);
        }
    }
}

}  // namespace
