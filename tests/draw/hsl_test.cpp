/*
 * Pins down colour conversion between RGB words, with red in the low byte, and HSL, held either as
 * three doubles or packed into one integer. The comparisons are exact, so a change in rounding or
 * truncation fails here even when the colour looks the same. Packing and unpacking have separate
 * tables because one does not fully undo the other.
 */
#include <gtest/gtest.h>

#include "draw/model/hsl.h"

namespace {

TEST(Hsl, RgbToHslExamples) {
    double hsl[3];
    RgbToHsl(0x0000FF, hsl);
    EXPECT_EQ(hsl[0], 0.0);
    EXPECT_EQ(hsl[1], 1.0);
    EXPECT_EQ(hsl[2], 0.5);
    RgbToHsl(0x808080, hsl);
    EXPECT_EQ(hsl[0], 0.0);
    EXPECT_EQ(hsl[1], 0.0);
    EXPECT_EQ(hsl[2], 128 / 255.0);
    // The high byte is ignored.
    RgbToHsl(0xFF0000FF, hsl);
    EXPECT_EQ(hsl[2], 0.5);
}

TEST(Hsl, PackedConversions) {
    // A packed value holds lightness in bits 16 to 23, saturation in bits 8 to 15 and hue in the
    // low byte, each scaled to 255. For 0x336699 lightness 0.4 gives 102 (0x66), saturation 0.5
    // gives 127.5 and so 0x7F, and hue 1/12 gives 21.25 and so 0x15.
    const struct {
        uint32_t rgb;
        int32_t packed;
    } toHsl[] =
        {
            {0x0000FF, 0x7FFF00},  // lightness 127.5 rounds down
            {0x00FF00, 0x7FFF55},   {0xFF0000, 0x7FFFAA}, {0xFFFFFF, 0xFF0000},
            {0x000000, 0x000000},   {0x808080, 0x800000}, {0x336699, 0x667F15},
            {0xAAFF0000, 0x7FFFAA},  // the high byte is ignored
        };
    for (const auto& c : toHsl) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rgb);
        EXPECT_EQ(nRgbToHslPacked(static_cast<uint32_t>(c.rgb)), c.packed);
    }
    // Unpacking truncates each channel: for 0x667F15 red works out near 152.8 and becomes 0x98,
    // one below the 0x99 that packed to this value.
    const struct {
        int32_t packed;
        uint32_t rgb;
    } toRgb[] = {
        {0x7FFF00, 0x0000FE},  // not 0x0000FF
        {0x800000, 0x808080}, {0xFF0000, 0xFFFFFF}, {0x667F15, 0x336598}, {0x000000, 0x000000},
    };
    for (const auto& c : toRgb) {
        SCOPED_TRACE(testing::Message() << std::hex << c.packed);
        EXPECT_EQ(nHslPackedToRgb(c.packed).nValue, c.rgb);
    }
}

TEST(Hsl, RoundTripsThroughDoubles) {
    double hsl[3];
    for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t grey = v | (v << 8) | (v << 16);
        RgbToHsl(grey, hsl);
        EXPECT_EQ(nHslToRgb(hsl[0], hsl[1], hsl[2]).nValue, grey) << v;
    }
    // Primaries survive the double round trip; truncation costs others a unit (yellow
    // 0x00FFFF comes back as 0x00FEFF).
    RgbToHsl(0x00FFFF, hsl);
    EXPECT_EQ(nHslToRgb(hsl[0], hsl[1], hsl[2]).nValue, 0x00FEFFu);
    for (const uint32_t c : {0x0000FFu, 0x00FF00u, 0xFF0000u}) {
        RgbToHsl(c, hsl);
        EXPECT_EQ(nHslToRgb(hsl[0], hsl[1], hsl[2]).nValue, c) << std::hex << c;
    }
}

TEST(Hsl, SetLightnessAndSaturation) {
    EXPECT_EQ(nSetColourLightness(0x0000FF, 127).nValue, 0x0000FEu);
    EXPECT_EQ(nSetColourLightness(0x3C5FD7, 255).nValue, 0xFFFFFEu);
    EXPECT_EQ(nSetColourLightness(0xE623B1, 255).nValue, 0xFEFFFEu);
    for (const uint32_t c : {0x0000FFu, 0x336699u, 0x3C5FD7u, 0xE623B1u, 0xFFFFFFu, 0x123456u}) {
        SCOPED_TRACE(testing::Message() << std::hex << c);
        EXPECT_EQ(nSetColourLightness(c, 0).nValue, 0u);
        // With no saturation all three channels equal the packed lightness, so 0x336699 turns into
        // 0x666666.
        const uint32_t l = (static_cast<uint32_t>(nRgbToHslPacked(c)) >> 16) & 0xFF;
        const ColourValue grey = nSetColourSaturation(c, 0);
        EXPECT_EQ(grey.nValue, l | (l << 8) | (l << 16));
    }
    for (const uint32_t c : {0x0000FFu, 0x336699u, 0x808080u, 0x00FF00u})
        EXPECT_EQ(nSetColourLightness(c, 255).nValue, 0xFFFFFFu) << std::hex << c;
}

TEST(Hsl, Helpers) {
    // The results agree with ceil(x - 0.5): a half goes towards minus infinity, for negative
    // values too.
    EXPECT_EQ(nRoundHalfDown(127.5), 127);
    EXPECT_EQ(nRoundHalfDown(127.5000001), 128);
    EXPECT_EQ(nRoundHalfDown(-0.5), -1);
    EXPECT_EQ(nRoundHalfDown(-0.4), 0);
    EXPECT_EQ(nRoundHalfDown(3.0), 3);
    // The four branches of a channel, and the wrap of t into 0..1.
    EXPECT_EQ(HueToChannel(0.0, 1.0, 0.1), 0.1 * 6);
    EXPECT_EQ(HueToChannel(0.0, 1.0, 0.4), 1.0);
    EXPECT_EQ(HueToChannel(0.0, 1.0, 0.6), (2.0 / 3 - 0.6) * 6);
    EXPECT_EQ(HueToChannel(0.25, 1.0, 0.9), 0.25);
    // Written as 1 - 0.9 because that double differs slightly from 0.1 and the comparison is
    // exact.
    EXPECT_EQ(HueToChannel(0.0, 1.0, -0.9), HueToChannel(0.0, 1.0, 1 - 0.9));
    EXPECT_EQ(HueToChannel(0.0, 1.0, 1.4), HueToChannel(0.0, 1.0, 1.4 - 1));
    // Inputs far outside 0..1 give a colour, never undefined behaviour.
    EXPECT_EQ(nHslToRgb(0.5, 0.0, 1e300).nValue, 0u);
}

}  // namespace
