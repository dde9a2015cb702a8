/*
 * Checks how a 32-bit colour value becomes a COLORREF. Plain colours pass through, known system
 * codes go by way of an index to GetSysColor, and the sentinels resolve to 0xFFFFFFFF. The
 * transparency check, the tolerant comparison and the brush colour are tested on the same kinds of
 * value. The palette flag is global state, so the test that sets it does so through a scope
 * object.
 */
#include <gtest/gtest.h>

#include "draw/model/colour.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/system_colours.h"

namespace {

// Restores the palette flag that a test sets.
class PaletteFlagScope {
public:
    // Keeps the flag it finds rather than assuming 0, so scopes can nest: the inner scope of 0 in
    // BrushColourResolution gives kPaletteRgbFlag back when it ends.
    explicit PaletteFlagScope(uint32_t flag) : m_nSaved(gPaletteColourFlag) {
        gPaletteColourFlag = flag;
    }
    ~PaletteFlagScope() { gPaletteColourFlag = m_nSaved; }

private:
    uint32_t m_nSaved;
};

TEST(ColourValue, DefaultIsNotGivenAndDefaultColourIsBlack) {
    EXPECT_EQ(ColourValue().nValue, 0xFBADC0DEu);
    EXPECT_EQ(gDefaultColour.nValue, 0x000000u);
    EXPECT_EQ(gPaletteColourFlag, 0u);
}

TEST(ColourValue, SystemCodesResolveThroughGetSysColor) {
    const struct {
        uint32_t code;
        int index;
    } cases[] = {
        {0xF1000000, 20}, {0xF1800000, 20}, {0xF2000000, 15}, {0xF3000000, 16},
        {0xF3800000, 21}, {0xF4000000, 18}, {0xF4800000, 5},  {0xF5000000, 13},
        {0xF5800000, 14}, {0xF6000000, 8},  {0xF6800000, 0},  {0xF7000000, 7},
        {0xF7000001, 4},  {0xF7800000, 12}, {0xF7900001, 24}, {0xF7900002, 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        EXPECT_EQ(nSystemColourIndex(c.code), c.index);
        const ColourValue colour(c.code);
        EXPECT_EQ(nResolveColour(&colour), GetSysColor(c.index));
    }
    // The classic scheme: window white, button face grey, tooltip background pale yellow.
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC8D0D4u);
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), 0xE1FFFFu);
    // An index outside the system colours answers 0, which is also the value of black, so 0 alone
    // does not tell a failure.
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(31), 0u);
}

TEST(ColourValue, SentinelsAndUnknownCodes) {
    // Resolving to none and being transparent are separate answers: 0xFBADC0DE and 0xFF000001
    // resolve to 0xFFFFFFFF yet are not transparent. A system-like code without an index, such as
    // 0xF2800000, comes back unchanged.
    const struct {
        uint32_t value;
        COLORREF resolved;
        bool transparent;
    } cases[] = {
        {0xFBADC0DE, 0xFFFFFFFF, false}, {0xFF000000, 0xFFFFFFFF, true},
        {0xFF000001, 0xFFFFFFFF, false}, {0xFFFFFFFF, 0xFFFFFFFF, true},
        {0xF2800000, 0xF2800000, false}, {0xF7900003, 0xF7900003, false},
        {0x00123456, 0x00123456, false}, {0x000000, 0x000000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.value);
        const ColourValue colour(c.value);
        EXPECT_EQ(nResolveColour(&colour), c.resolved);
        EXPECT_EQ(bIsTransparentColour(&colour), c.transparent);
    }
    EXPECT_EQ(nSystemColourIndex(0xF2800000), -1);
    EXPECT_EQ(nResolveColour(nullptr), 0xFFFFFFFFu);
    EXPECT_FALSE(bIsTransparentColour(nullptr));
}

TEST(ColourValue, NearlyEqualsWithinThreePerChannel) {
    const ColourValue c(0x102030);
    EXPECT_TRUE(bColourNearlyEquals(&c, 0x102030));
    // Blue and red lie 3 above and green 2 above; the next value lies exactly 3 below in each
    // channel.
    EXPECT_TRUE(bColourNearlyEquals(&c, 0x132233));
    EXPECT_TRUE(bColourNearlyEquals(&c, 0x0D1D2D));
    EXPECT_FALSE(bColourNearlyEquals(&c, 0x142030));  // blue differs by 4
    EXPECT_FALSE(bColourNearlyEquals(&c, 0x102034));  // red
    EXPECT_FALSE(bColourNearlyEquals(&c, 0x101C30));  // green
    const ColourValue window(0xF4800000);
    // The system code is resolved before the comparison: white against 0xFDFEFF differs by 2, 1
    // and 0.
    EXPECT_TRUE(bColourNearlyEquals(&window, 0xFDFEFF));
}

TEST(ColourValue, BrushColourResolution) {
    PaletteFlagScope palette(kPaletteRgbFlag);
    COLORREF out = 0x12345678;
    const ColourValue red(0x0000FF);
    ASSERT_TRUE(bResolveBrushColour(&red, &out));
    // The flag 0x02000000 is combined with the plain colour 0x0000FF.
    EXPECT_EQ(out, 0x020000FFu);
    // A system colour gets no palette flag.
    const ColourValue face(0xF2000000);
    ASSERT_TRUE(bResolveBrushColour(&face, &out));
    EXPECT_EQ(out, GetSysColor(COLOR_BTNFACE));
    {
        PaletteFlagScope noPalette(0);
        ASSERT_TRUE(bResolveBrushColour(&red, &out));
        EXPECT_EQ(out, 0x0000FFu);
    }
    // Every colour that resolves to none gives the null brush, not a brush of 0xFFFFFFFF.
    for (const uint32_t none : {0xFF000000u, 0xFFFFFFFFu, 0xFF000001u, 0xFBADC0DEu}) {
        SCOPED_TRACE(testing::Message() << std::hex << none);
        const ColourValue colour(none);
        // Set again for each value, so the check below proves that a false answer leaves the
        // output unwritten.
        out = 0x12345678;
        EXPECT_FALSE(bResolveBrushColour(&colour, &out));
        EXPECT_EQ(out, 0x12345678u);
    }
    EXPECT_FALSE(bResolveBrushColour(nullptr, &out));
}

}  // namespace
