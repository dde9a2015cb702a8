// What the facade answers about the placement of a display mode: the rectangle the frame
// fills (the drawing's own placement) and whether an area is covered.
#include <gtest/gtest.h>

#include "display_test_support.h"
#include "image/image_facade.h"

namespace {

// Checks the facade's placement answers against fixed rectangles, against pixels really drawn, and
// against a clip, then checks the separate question of covering an area. Each test gives an image
// its draw parameters and, for placement, a display rectangle before asking through the facade.
// Nothing has to be drawn first, since the answer comes from the current settings. Rectangles
// exclude their right and bottom edges, and each facade obtained is released after its last
// question.
struct STQueryCase {
    const char* name;
    int32_t frameWidth, frameHeight;
    uint32_t flags;
    RECT display;
    RECT expected;
    double zoom = 1.0;
};

TEST(DisplayRectForMode, FollowsTheDrawing) {
    // Placement is computed first and then cut to the display: 400 x 10 centred in 300 x 300
    // starts at top 145 and is cut to the full width. Halves round down: 25 high at a zoom of 1.5
    // is 37.5 and ends at 37, and centring 25 in 100 leaves 75, so top is 37 and bottom 62.
    const STQueryCase cases[] = {
        {"natural", 50, 25, 1, {10, 10, 110, 110}, {10, 10, 60, 35}},
        {"natural larger than the display", 200, 50, 1, {0, 0, 100, 100}, {0, 0, 100, 50}},
        {"natural right and bottom", 50, 25, 1 | 0xA0000, {0, 0, 100, 100}, {50, 75, 100, 100}},
        {"natural scaled", 50, 25, 1, {0, 0, 100, 100}, {0, 0, 100, 50}, 2.0},
        {"centred", 100, 50, 2, {0, 0, 300, 300}, {100, 125, 200, 175}},
        {"centred larger than the display", 400, 10, 2, {0, 0, 300, 300}, {0, 145, 300, 155}},
        {"stretched", 10, 10, 3, {5, 5, 50, 60}, {5, 5, 50, 60}},
        {"tiled", 10, 10, 4, {5, 5, 50, 60}, {5, 5, 50, 60}},
        {"fit", 200, 100, 5, {0, 0, 100, 100}, {0, 0, 100, 50}},
        {"fit centred", 200, 100, 6, {0, 0, 100, 100}, {0, 25, 100, 75}},
        {"fill", 200, 100, 7, {0, 0, 100, 100}, {0, 0, 100, 100}},
        {"fit never above the zoom, shrinking", 200, 100, 9, {0, 0, 100, 100}, {0, 0, 100, 50}},
        {"fit never above the zoom", 50, 25, 9, {0, 0, 100, 100}, {0, 0, 50, 25}},
        {"fit never above a zoom of 1.5", 50, 25, 9, {0, 0, 100, 100}, {0, 0, 75, 37}, 1.5},
        {"fit centred never above the zoom", 50, 25, 10, {0, 0, 100, 100}, {25, 37, 75, 62}},
        {"fill centred never above the zoom", 50, 25, 23, {0, 0, 100, 100}, {25, 37, 75, 62}},
    };
    for (const STQueryCase& c : cases) {
        // Rows are padded to 4 bytes, so width times 3 would be too small: 50 pixels need 152
        // bytes, not 150. The pixels stay zero because only the geometry is asked for.
        const size_t bytes = static_cast<size_t>(nDibStride(c.frameWidth, 24, 1)) * c.frameHeight;
        ImagePtr image = MakeImage(
            pMakeDib(c.frameWidth, c.frameHeight, 24, {}, std::vector<uint8_t>(bytes), 0));
        STDisplayParams params;
        params.p->SetDisplayFlags(c.flags);
        params.p->bSetScale(c.zoom, c.zoom);
        image->SetDrawParameters(params.p);
        image->bSetDisplayRect(&c.display);
        IImageFacade* facade = image->pGetInterface();
        RECT answer = {};
        EXPECT_TRUE(facade->bGetDisplayRectForMode(&answer)) << c.name;
        EXPECT_EQ(answer.left, c.expected.left) << c.name;
        EXPECT_EQ(answer.top, c.expected.top) << c.name;
        EXPECT_EQ(answer.right, c.expected.right) << c.name;
        EXPECT_EQ(answer.bottom, c.expected.bottom) << c.name;
        facade->Release();
    }
}

TEST(DisplayRectForMode, AgreesWithThePixelsDrawn) {
    // A white 2 x 1 frame in a 6 x 4 display: the query's box is exactly the white pixels.
    for (uint32_t mode : {1u, 2u, 5u, 6u, 7u, 8u, 9u, 10u, 23u}) {
        // One colour throughout, so the white area marks the extent however the picture is scaled
        // or cut. Mode 5 grows 2 x 1 by 3 to 6 x 3; mode 7 grows it by 4 to 8 x 4 and cuts it to 6
        // x 4.
        ImagePtr image = LetterImage({"WW"});
        STDisplayParams params;
        params.p->SetDisplayFlags(mode);
        image->SetDrawParameters(params.p);
        const RECT display = {0, 0, 6, 4};
        image->bSetDisplayRect(&display);
        CLetterTarget target(6, 4);
        image->Draw(target.hDc());
        IImageFacade* facade = image->pGetInterface();
        RECT box = {};
        ASSERT_TRUE(facade->bGetDisplayRectForMode(&box)) << mode;
        facade->Release();
        const auto rows = target.Rows();
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                const bool inside =
                    x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                // Fails both for a white pixel outside the box and for a background pixel inside
                // it, so the box can be neither too small nor too large.
                EXPECT_EQ(rows[y][x] == 'W', inside) << "mode " << mode << " at " << x << "," << y;
            }
        }
    }
}

TEST(DisplayRectForMode, ClipCutsAndEmptyAnswersFalse) {
    ImagePtr image = LetterImage({"WW"});
    STDisplayParams params;
    params.p->SetDisplayFlags(CDrawParams::kModeStretched);
    image->SetDrawParameters(params.p);
    const RECT display = {0, 0, 10, 10};
    image->bSetDisplayRect(&display);
    // Display and clip overlap in {5, 0, 10, 4}: the clip sets left and bottom, the display sets
    // right.
    image->SetClipRect({5, 0, 20, 4});
    IImageFacade* facade = image->pGetInterface();
    RECT answer = {};
    EXPECT_TRUE(facade->bGetDisplayRectForMode(&answer));
    EXPECT_EQ(answer.left, 5);
    EXPECT_EQ(answer.right, 10);
    EXPECT_EQ(answer.bottom, 4);
    // This clip misses the display completely. The facade obtained earlier must answer for the new
    // clip, not for the one set when it was handed out.
    image->SetClipRect({20, 20, 30, 30});
    EXPECT_FALSE(facade->bGetDisplayRectForMode(&answer));
    EXPECT_FALSE(facade->bGetDisplayRectForMode(nullptr));
    facade->Release();
}

TEST(CoversArea, ByMode) {
    struct STCase {
        uint32_t mode;
        // Height comes before width, as in bCoversArea; swapping them would turn the 20 x 40 case
        // false.
        int32_t height, width;
        bool expected;
    };
    // Modes 1 and 2 compare the area with the 40 x 20 frame, and an exact fit counts as covered.
    // The fitting modes 5, 10 and 23 answer false even for a single pixel. Mode 11 answers true
    // although drawing with it leaves the target untouched.
    const STCase cases[] = {
        {0, 100, 100, true}, {3, 100, 100, true}, {4, 100, 100, true}, {11, 1, 1, true},
        {24, 1, 1, true},    {1, 20, 40, true},   {1, 21, 40, false},  {2, 20, 41, false},
        {5, 1, 1, false},    {10, 1, 1, false},   {23, 1, 1, false},
    };
    for (const STCase& c : cases) {
        ImagePtr image = LetterImage({std::string(40, 'W')});
        // The bitmap has just one row, so the 20 rows come from this rectangle; the answer must
        // follow the frame and not the bitmap's height.
        image->SetFrameSourceRect({0, 0, 40, 20});
        STDisplayParams params;
        params.p->SetDisplayFlags(c.mode);
        image->SetDrawParameters(params.p);
        IImageFacade* facade = image->pGetInterface();
        EXPECT_EQ(facade->bCoversArea(c.height, c.width), c.expected) << c.mode;
        facade->Release();
    }
    // Without draw parameters the answer is true, even for an area larger than the 1 x 1 picture.
    ImagePtr bare = LetterImage({"W"});
    IImageFacade* facade = bare->pGetInterface();
    EXPECT_TRUE(facade->bCoversArea(5, 5));
    facade->Release();
}

}  // namespace
