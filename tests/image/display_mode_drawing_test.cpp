// Drawing a raster image by display mode: every mode, alignment, mirroring, strips, clipping,
// on screens and bitmaps (through the device bitmap) and on other devices (from the bits),
// which must give the same pixels.
#include <gtest/gtest.h>

#include "display_test_support.h"
#include "image/rendered_bitmap_cache.h"

namespace {

using Rows = std::vector<std::string>;

// Runs display modes from a table of small letter pictures and compares the whole target
// afterwards, then covers clipping, caching, frames and scaled mappings in separate tests. Each
// entry goes through DrawCase, which copies its fields into shared draw parameters, draws once and
// reads the target back as letters. Both table tests use the same expected rows, so a change to
// one drawing path that shifts a pixel fails against the other's result too.
struct STModeCase {
    const char* name;
    Rows image;
    RECT display;
    // Display mode in the low bits, alignment from 0x10000 up: 0x80000 is right, 0xA0000 right and
    // bottom, 0x50000 centred both ways. No alignment bit leaves modes 1 and 4 at the top left of
    // the display.
    uint32_t flags;
    Rows expected;  // the 6 x 4 target afterwards; missing rows are background
    // Used for both axes. It enlarges mode 1, but in modes 9, 10 and 23 it is the upper limit of
    // the fit.
    double scale = 1.0;
    // Most tiles in a row; 0 sets no limit.
    int32_t tileColumns = 0;
    bool mirrorX = false;
    bool mirrorY = false;
    int32_t gridColumns = 1;  // frame grid of the draw parameters
    // Counts from 1: with two grid columns, frame 2 of RGBW is BW.
    int32_t frame = 1;
};

const Rows kSquare = {"RG", "BW"};

// Fit takes the smaller factor and fill the larger: RG (2 x 1) fitted into 4 x 4 grows by 2 to 4 x
// 2, while filling 2 x 2 also grows it to 4 x 2 but cuts it to two columns. Centring rounds down,
// so a 2 x 1 picture in 4 x 4 starts at row 1. Mirroring acts inside the chosen frame and before
// the cut: RGB becomes BGR and shows BG in two columns, and frame 2 of RGBW gives WB.
const STModeCase kModeCases[] = {
    {"natural at the origin", kSquare, {1, 1, 5, 4}, 1, {"------", "-RG---", "-BW---"}},
    {"natural cut by the display", kSquare, {1, 1, 2, 2}, 1, {"------", "-R----"}},
    {"natural bottom right",
     kSquare,
     {0, 0, 6, 4},
     1 | 0xA0000,
     {"------", "------", "----RG", "----BW"}},
    {"natural centred by flags",
     kSquare,
     {0, 0, 6, 4},
     1 | 0x50000,
     {"------", "--RG--", "--BW--"}},
    {"natural scaled", {"RG"}, {0, 0, 6, 4}, 1, {"RRGG--", "RRGG--"}, 2.0},
    {"centred", kSquare, {0, 0, 5, 4}, 2, {"------", "-RG---", "-BW---"}},
    {"centred larger than the display shows its middle", {"RGBW"}, {1, 0, 3, 1}, 2, {"-GB---"}},
    {"stretched", kSquare, {0, 0, 4, 4}, 3, {"RRGG--", "RRGG--", "BBWW--", "BBWW--"}},
    {"tiled", {"RG"}, {0, 0, 5, 2}, 4, {"RGRGR-", "RGRGR-"}},
    {"tiled, two columns at most", {"RG"}, {0, 0, 5, 1}, 4, {"RGRG--"}, 1.0, 2},
    {"tiled, two columns aligned right", {"RG"}, {0, 0, 5, 1}, 4 | 0x80000, {"-RGRG-"}, 1.0, 2},
    {"fit", {"RG"}, {0, 0, 4, 4}, 5, {"RRGG--", "RRGG--"}},
    {"fit centred", {"RG"}, {0, 0, 4, 4}, 6, {"------", "RRGG--", "RRGG--"}},
    {"fill", {"RG"}, {0, 0, 2, 2}, 7, {"RR----", "RR----"}},
    {"fill centred", {"RG"}, {0, 0, 2, 2}, 8, {"RG----", "RG----"}},
    {"fit never above the zoom", {"RG"}, {0, 0, 4, 4}, 9, {"RG----"}},
    {"fit up to a zoom of 2", {"RG"}, {0, 0, 4, 4}, 9, {"RRGG--", "RRGG--"}, 2.0},
    {"fit centred never above the zoom", {"RG"}, {0, 0, 4, 4}, 10, {"------", "-RG---"}},
    {"fill centred never above the zoom", {"RG"}, {0, 0, 4, 4}, 23, {"------", "-RG---"}},
    {"unknown mode draws nothing", kSquare, {0, 0, 6, 4}, 11, {}},
    {"mirrored across", kSquare, {0, 0, 6, 4}, 1, {"GR----", "WB----"}, 1.0, 0, true},
    {"mirrored upside down", kSquare, {0, 0, 6, 4}, 1, {"BW----", "RG----"}, 1.0, 0, false, true},
    {"mirrored and cut", {"RGB"}, {0, 0, 2, 1}, 1, {"BG----"}, 1.0, 0, true},
    {"mirrored stretched",
     kSquare,
     {0, 0, 4, 4},
     3,
     {"GGRR--", "GGRR--", "WWBB--", "WWBB--"},
     1.0,
     0,
     true},
    {"mirrored tiles", {"RGB"}, {0, 0, 6, 1}, 4, {"BGRBGR"}, 1.0, 0, true},
    {"second frame of a strip", {"RGBW"}, {0, 0, 6, 4}, 1, {"BW----"}, 1.0, 0, false, false, 2, 2},
    {"second frame mirrored", {"RGBW"}, {0, 0, 6, 4}, 1, {"WB----"}, 1.0, 0, true, false, 2, 2},
};

Rows Padded(Rows rows) {
    // Matches only a target 6 wide and 4 high, so a test with another target size has to check its
    // rows without this helper.
    rows.resize(4, "------");
    return rows;
}

// Draws the case's image on a fresh target, on a bitmap DC or as for a device.
Rows DrawCase(const STModeCase& c, bool forDevice) {
    ImagePtr image = LetterImage(c.image);
    STDisplayParams params;
    params.p->SetDisplayFlags(c.flags);
    params.p->bSetScale(c.scale, c.scale);
    params.p->SetTileLimits(c.tileColumns, 0);
    params.p->SetMirrorX(c.mirrorX);
    params.p->SetMirrorY(c.mirrorY);
    params.p->SetFrameGrid(c.gridColumns, 1);
    params.p->nSetCurrentFrame(c.frame);
    image->SetDrawParameters(params.p);
    image->bSetDisplayRect(&c.display);
    CLetterTarget target(6, 4);
    if (forDevice) {
        image->DrawForDevice(target.hDc());
    } else {
        image->Draw(target.hDc());
    }
    return target.Rows();
}

TEST(DisplayModeDrawing, EveryModeOnABitmap) {
    for (const STModeCase& c : kModeCases) {
        // EXPECT instead of ASSERT lets the remaining cases run after a mismatch, and the name
        // tells which entry failed.
        EXPECT_EQ(DrawCase(c, false), Padded(c.expected)) << c.name;
    }
}

TEST(DisplayModeDrawing, EveryModeFromTheBitsForADevice) {
    for (const STModeCase& c : kModeCases) {
        EXPECT_EQ(DrawCase(c, true), Padded(c.expected)) << c.name;
    }
}

// The clip must cut the finished placement, not move or resize it. Stretched to 6 x 4, red fills
// columns 0 to 2, so the clip shows RR; scaling to the clip itself would show RG. Tiles likewise
// keep counting from the display's left edge, which puts G in column 1.
TEST(DisplayModeDrawing, ClipRectangleCutsEveryMode) {
    struct STCase {
        uint32_t mode;
        Rows expected;
    };
    // The display rectangle is the whole target; the clip keeps columns 1 to 2, rows 0 to 1.
    const STCase cases[] = {
        {1, {"-G----", "-W----"}},
        {3, {"-RR---", "-RR---"}},
        {4, {"-GR---", "-WB---"}},
    };
    for (const STCase& c : cases) {
        ImagePtr image = LetterImage(kSquare);
        STDisplayParams params;
        params.p->SetDisplayFlags(c.mode);
        image->SetDrawParameters(params.p);
        const RECT display = {0, 0, 6, 4};
        image->bSetDisplayRect(&display);
        image->SetClipRect({1, 0, 3, 2});
        for (bool forDevice : {false, true}) {
            // A fresh target for each path, so pixels left by the first cannot hide a miss by the
            // second.
            CLetterTarget target(6, 4);
            forDevice ? image->DrawForDevice(target.hDc()) : image->Draw(target.hDc());
            EXPECT_EQ(target.Rows(), Padded(c.expected)) << c.mode << " " << forDevice;
        }
    }
}

TEST(DisplayModeDrawing, RoundClipLeavesTheCornersOut) {
    ImagePtr image = LetterImage({"W"});
    STDisplayParams params;
    params.p->SetDisplayFlags(CDrawParams::kModeStretched);
    image->SetDrawParameters(params.p);
    const RECT display = {0, 0, 8, 8};
    image->bSetDisplayRect(&display);
    image->SetCornerRadii(3, 3);
    CLetterTarget target(8, 8);
    image->Draw(target.hDc());
    const Rows rows = target.Rows();
    // Rows are indexed by y, then x. Radii of 3 on an 8 x 8 square leave row and column 4 on the
    // straight part of the edges, so the checks avoid the pixels along the curve, where rounding
    // decides.
    EXPECT_EQ(rows[0][0], '-');
    EXPECT_EQ(rows[7][7], '-');
    EXPECT_EQ(rows[0][4], 'W');
    EXPECT_EQ(rows[4][0], 'W');
    EXPECT_EQ(rows[4][4], 'W');
}

TEST(DisplayModeDrawing, ModeWord100BecomesNatural) {
    ImagePtr image = LetterImage(kSquare);
    STDisplayParams params;
    params.p->SetDisplayFlags(100);
    image->SetDrawParameters(params.p);
    const RECT display = {0, 0, 6, 4};
    image->bSetDisplayRect(&display);
    CLetterTarget target(6, 4);
    image->Draw(target.hDc());
    // The flags read back as natural too, so the replacement reaches the parameters and not just
    // the pixels. Mode 11 in the table differs: it draws nothing.
    EXPECT_EQ(params.p->nGetDisplayFlags(), CDrawParams::kModeNatural);
    EXPECT_EQ(target.Rows(), Padded({"RG----", "BW----"}));
}

TEST(DisplayModeDrawing, StretchedRenderingIsKeptUntilTheDisplayChanges) {
    ImagePtr image = LetterImage(kSquare);
    auto* raster = static_cast<CDibImage*>(image.get());
    STDisplayParams params;
    params.p->SetDisplayFlags(CDrawParams::kModeStretched);
    image->SetDrawParameters(params.p);
    const RECT display = {0, 0, 4, 4};
    image->bSetDisplayRect(&display);
    CLetterTarget first(6, 4);
    image->Draw(first.hDc());
    EXPECT_EQ(raster->rGetCache().nGetCount(), 1);
    CLetterTarget second(6, 4);
    image->Draw(second.hDc());
    // The second draw has the same size and source, so it must reuse the kept rendering instead of
    // adding another.
    EXPECT_EQ(raster->rGetCache().nGetCount(), 1);
    EXPECT_EQ(second.Rows(), first.Rows());
    // Mirrored renderings are not kept: the cache key cannot tell them apart.
    params.p->SetMirrorX(1);
    // The image sees the mirror flag through the shared parameters, without a new
    // SetDrawParameters call. The pixels prove that the kept unmirrored rendering is not used
    // here.
    CLetterTarget mirrored(6, 4);
    image->Draw(mirrored.hDc());
    EXPECT_EQ(mirrored.Rows(), Padded({"GGRR--", "GGRR--", "WWBB--", "WWBB--"}));
    EXPECT_EQ(raster->rGetCache().nGetCount(), 1);
    const RECT other = {0, 0, 2, 2};
    image->bSetDisplayRect(&other);
    // Checked before another draw: setting a different display rectangle empties the cache by
    // itself.
    EXPECT_EQ(raster->rGetCache().nGetCount(), 0);
}

TEST(DisplayModeDrawing, NothingWithoutParametersOrFrame) {
    ImagePtr image = LetterImage(kSquare);
    const RECT display = {0, 0, 6, 4};
    image->bSetDisplayRect(&display);
    // One target serves all four draws, so a pixel written by any of them would still show in the
    // last check.
    CLetterTarget target(6, 4);
    image->Draw(target.hDc());
    image->DrawForDevice(target.hDc());
    EXPECT_EQ(target.Rows(), Padded({}));
    STDisplayParams params;
    image->SetDrawParameters(params.p);
    params.p->SetSourceInset(1);  // insets a 2 x 2 frame to nothing
    image->Draw(target.hDc());
    image->DrawForDevice(target.hDc());
    EXPECT_EQ(target.Rows(), Padded({}));
}

}  // namespace

namespace {

TEST(DisplayModeDrawing, FramesOfTheImagesOwnStrip) {
    // Two frame rows of 1 x 2: red over green, then blue over white.
    for (bool forDevice : {false, true}) {
        ImagePtr image = LetterImage({"R", "G", "B", "W"});
        // One column and two rows, set on the image itself; the table cases split the picture
        // through the draw parameters' grid instead. The 1 x 4 picture gives frames 2 pixels high.
        image->SetFrameCounts(1, 2);
        STDisplayParams params;
        image->SetDrawParameters(params.p);
        const RECT display = {0, 0, 6, 4};
        image->bSetDisplayRect(&display);
        // Going back to frame 2 after frame 1 catches a rendering or source rectangle kept from
        // the wrong frame.
        for (int32_t frame : {2, 1, 2}) {
            params.p->nSetCurrentFrame(frame);
            CLetterTarget target(6, 4);
            forDevice ? image->DrawForDevice(target.hDc()) : image->Draw(target.hDc());
            const Rows expected = frame == 1 ? Rows{"R-----", "G-----"} : Rows{"B-----", "W-----"};
            EXPECT_EQ(target.Rows(), Padded(expected)) << frame << " " << forDevice;
        }
    }
}

TEST(DisplayModeDrawing, RoundClipRadiiFollowTheViewportScale) {
    // Logical units twice as large as device pixels: radii of 2 become 4 device pixels.
    ImagePtr image = LetterImage({"W"});
    STDisplayParams params;
    params.p->SetDisplayFlags(CDrawParams::kModeStretched);
    image->SetDrawParameters(params.p);
    const RECT display = {0, 0, 4, 4};
    image->bSetDisplayRect(&display);
    image->SetCornerRadii(2, 2);
    CLetterTarget target(8, 8);
    // GDI ignores both extent calls in the fixed mapping modes, so this has to come first. The 4 x
    // 4 display then covers the 8 x 8 device pixels.
    SetMapMode(target.hDc(), MM_ANISOTROPIC);
    SetWindowExtEx(target.hDc(), 1, 1, nullptr);
    SetViewportExtEx(target.hDc(), 2, 2, nullptr);
    image->Draw(target.hDc());
    const Rows rows = target.Rows();
    EXPECT_EQ(rows[0][0], '-');
    // The corner pixel lies outside either radius, so this one decides. Its centre (1.5, 0.5) is
    // about 4.3 from (4, 4), beyond a radius of 4, but only about 1.6 from (2, 2), within a radius
    // of 2.
    EXPECT_EQ(rows[0][1], '-');  // inside radii of 2, outside radii of 4
    EXPECT_EQ(rows[0][4], 'W');
    EXPECT_EQ(rows[4][4], 'W');
    EXPECT_EQ(rows[7][4], 'W');
    EXPECT_EQ(rows[7][7], '-');
}

}  // namespace

namespace {

TEST(DisplayModeDrawing, DevicesWithUnequalAxesKeepTheImagesProportions) {
    // A viewport twice as wide as the window: from the bits, the natural size is corrected so
    // that an image pixel stays square in device pixels.
    ImagePtr image = LetterImage({"RG"});
    STDisplayParams params;
    image->SetDrawParameters(params.p);
    const RECT display = {0, 0, 3, 4};
    image->bSetDisplayRect(&display);
    CLetterTarget target(6, 4);
    SetMapMode(target.hDc(), MM_ANISOTROPIC);
    SetWindowExtEx(target.hDc(), 1, 1, nullptr);
    SetViewportExtEx(target.hDc(), 2, 1, nullptr);
    // The 2 x 1 image is 2 units wide, which is 4 device pixels. Uncorrected it would be 1 pixel
    // high; keeping its 2:1 shape takes 2 rows.
    image->DrawForDevice(target.hDc());
    EXPECT_EQ(target.Rows(), Padded({"RRGG--", "RRGG--"}));
}

}  // namespace
