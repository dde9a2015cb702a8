/*
 * Checks which brush handle a colour value turns into. The table-driven cases set the global
 * palette flag, build a brush and compare it with the stock null brush or, through GetObjectW,
 * with a solid brush of the expected COLORREF. Two stand-alone tests cover a system colour and a
 * null pointer.
 */
#include <gtest/gtest.h>

#include "draw/colour_brush.h"
#include "platform/win32/user_colours.h"

namespace {

// What brush a colour gives: the stock null brush, or a solid brush of a colour.
struct BrushCase {
    uint32_t colour;
    uint32_t paletteFlag;
    bool nullBrush;
    COLORREF solid;
};

class ColourBrush : public ::testing::TestWithParam<BrushCase> {
protected:
    // Runs even after an ASSERT has ended the test body, so a flag of 0x02000000 cannot leak into
    // later cases.
    void TearDown() override { gPaletteColourFlag = 0; }
};

TEST_P(ColourBrush, GivesTheNullBrushOrASolidOne) {
    const BrushCase& c = GetParam();
    gPaletteColourFlag = c.paletteFlag;
    ColourValue colour(c.colour);
    HBRUSH brush = hCreateColourBrush(&colour);
    ASSERT_NE(brush, nullptr);
    if (c.nullBrush) {
        EXPECT_EQ(brush, GetStockObject(NULL_BRUSH));
        return;
    }
    LOGBRUSH logBrush{};
    ASSERT_EQ(GetObjectW(brush, sizeof(logBrush), &logBrush), static_cast<int>(sizeof(logBrush)));
    EXPECT_EQ(logBrush.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(logBrush.lbColor, c.solid);
    // Only a solid brush is deleted; the null-brush cases have returned by now because that handle
    // is a shared stock object.
    EXPECT_TRUE(DeleteObject(brush));
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourBrush,
                         ::testing::Values(BrushCase{0xFF000000, 0, true, 0},
                                           BrushCase{0xFFFFFFFF, 0, true, 0},
                                           BrushCase{0xFF000001, 0, true, 0},
                                           BrushCase{0xFBADC0DE, 0, true, 0},
                                           BrushCase{0x0000FF, 0, false, 0x0000FF},
                                           BrushCase{0x0000FF, 0x02000000, false, 0x020000FF}));

TEST(ColourBrushSystem, SystemColourResolvesAndTakesNoPaletteFlag) {
    gPaletteColourFlag = 0x02000000;
    ColourValue buttonFace(0xF2000000);
    HBRUSH brush = hCreateColourBrush(&buttonFace);
    // Reset before the first ASSERT, which would leave the function at once; no fixture cleans up
    // here.
    gPaletteColourFlag = 0;
    LOGBRUSH logBrush{};
    ASSERT_EQ(GetObjectW(brush, sizeof(logBrush), &logBrush), static_cast<int>(sizeof(logBrush)));
    EXPECT_EQ(logBrush.lbColor, GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST(ColourBrushNull, NotGivenPointerGivesTheNullBrush) {
    EXPECT_EQ(hCreateColourBrush(nullptr), GetStockObject(NULL_BRUSH));
}

}  // namespace
