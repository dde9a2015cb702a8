// Transparent drawing of raster images: colour keys through the 1-bit mask (key colour,
// top-left pixel, given colour, icon masks) and per-pixel alpha, with and without the
// off-screen copy, on bitmaps and from the bits for devices.
#include <gtest/gtest.h>

#include "display_test_support.h"
#include "image/drawing/background_painter.h"

namespace {

using Rows = std::vector<std::string>;

// Expected grids list just the rows that differ from the background. The rest are filled with
// "------" up to the four rows of the 6 x 4 target, so {"-R----", "G-----"} gains two untouched
// rows. A grid of more than four rows would be cut by the resize without a failure.
Rows Padded(Rows rows) {
    rows.resize(4, "------");
    return rows;
}

struct STKeyCase {
    const char* name;
    Rows image;
    // 2 keys on the key colour, 3 on the top-left pixel and 4 on the given colour. The test reads
    // the colour field for 4 alone, so the other cases leave it at 0.
    int32_t transparency;
    COLORREF colour;  // for the given colour
    uint32_t mode;
    RECT display;
    Rows expected;
};

// '-' is what an untouched target pixel reads as, so a keyed pixel shows up as '-'. Stretching
// "MR" to 4 x 2 doubles each pixel both ways: two untouched columns, then two red ones. Tiling
// over 5 columns gives M R M R M and leaves column 5 alone. Centring 2 pixels in 6 starts at (6 -
// 2) / 2 = 2, so red lands in column 3. Fitting 2 x 1 into 4 x 4 scales by 2 and fills the top two
// rows, without vertical centring.
const STKeyCase kKeyCases[] = {
    {"key colour", {"MR", "GM"}, 2, 0, 1, {0, 0, 6, 4}, {"-R----", "G-----"}},
    {"top-left colour", {"GR", "RG"}, 3, 0, 1, {0, 0, 6, 4}, {"-R----", "R-----"}},
    {"given colour", {"RG", "BR"}, 4, RGB(255, 0, 0), 1, {0, 0, 6, 4}, {"-G----", "B-----"}},
    {"key colour stretched", {"MR"}, 2, 0, 3, {0, 0, 4, 2}, {"--RR--", "--RR--"}},
    {"key colour tiled", {"MR"}, 2, 0, 4, {0, 0, 5, 1}, {"-R-R--"}},
    {"key colour centred", {"MR"}, 2, 0, 2, {0, 0, 6, 1}, {"---R--"}},
    {"key colour fit", {"RM"}, 2, 0, 5, {0, 0, 4, 4}, {"RR----", "RR----"}},
};

TEST(TransparentDrawing, ColourKeysOnEveryPath) {
    for (const STKeyCase& c : kKeyCases) {
        // The four combinations of off-screen copy and device path share one expected grid: the
        // route must not change the result.
        for (int32_t offscreen : {1, 0}) {
            for (bool forDevice : {false, true}) {
                ImagePtr image = LetterImage(c.image);
                STDisplayParams params;
                params.p->SetDisplayFlags(c.mode);
                params.p->SetTransparencyMode(c.transparency);
                if (c.transparency == 4) params.p->SetTransparentColour(c.colour);
                image->SetDrawParameters(params.p);
                image->bSetDisplayRect(&c.display);
                image->nSetEnabled(offscreen);
                // A new target for each combination, since pixels left by an earlier pass would
                // hide a drawing that did nothing.
                CLetterTarget target(6, 4);
                forDevice ? image->DrawForDevice(target.hDc()) : image->Draw(target.hDc());
                EXPECT_EQ(target.Rows(), Padded(c.expected))
                    << c.name << ", off-screen " << offscreen << ", device " << forDevice;
            }
        }
    }
}

TEST(TransparentDrawing, MaskPlaneOfAnIconKeepsTheBackground) {
    // 2 x 1: black, red; the AND mask marks the black pixel transparent, as icons store it.
    std::vector<uint8_t> rows = {0, 0, 0, 0, 0, 255, 0, 0, 0x80, 0, 0, 0};
    // A colour row is 2 x 3 = 6 bytes, padded to 8 because DIB rows end on a 4-byte boundary.
    // Bytes 0 to 2 are the black pixel and bytes 3 to 5 the red one, in B, G, R order.
    CDibData* data = pMakeDib(2, 1, 24, {}, rows, 8);
    // The mask starts right after the colour row, at byte 8. Its 0x80 has the top bit set, which
    // belongs to the leftmost pixel, so the black pixel is masked and the red one is drawn.
    data->SetMaskPlane(8, false);
    ImagePtr image = MakeImage(data);
    STDisplayParams params;
    params.p->SetDisplayFlags(CDrawParams::kModeStretched);
    image->SetDrawParameters(params.p);
    // Twice the image's width, so the mask has to be stretched along with the colours: each pixel
    // and its mask bit cover two columns.
    const RECT display = {0, 0, 4, 1};
    image->bSetDisplayRect(&display);
    for (bool forDevice : {false, true}) {
        CLetterTarget target(6, 4);
        forDevice ? image->DrawForDevice(target.hDc()) : image->Draw(target.hDc());
        EXPECT_EQ(target.Rows(), Padded({"--RR--"})) << forDevice;
    }
}

// B, G, R, A pixels.
const std::vector<uint8_t> kHalfWhiteThenRed = {255, 255, 255, 128, 0, 0, 255, 255};

struct STAlphaCase {
    const char* name;
    uint32_t mode;
    RECT display;
    bool mirrorX;
    Rows expected;             // over black: half white is grey '-'
    // Left empty when the device path gives the same row as the plain one; the loop then falls
    // back to the expected field.
    Rows deviceExpected = {};  // when it differs for devices
};

TEST(TransparentDrawing, StraightAlphaComposesOverTheTarget) {
    // Natural mirroring swaps the two pixels within the image's own columns 1 and 2, not across
    // the display, hence ".R-...". Tiling the two pixels over 5 columns ends on a cut tile, so the
    // first pixel of the tile, mirrored or not, appears three times. For devices, half white over
    // white stays white, which turns "-R-R-" into "WRWRW".
    const STAlphaCase cases[] = {
        {"natural", 1, {1, 0, 6, 4}, false, {".-R..."}},
        {"natural mirrored", 1, {1, 0, 6, 4}, true, {".R-..."}},
        {"natural cut by the display", 1, {0, 0, 1, 1}, false, {"-....."}},
        {"stretched", 3, {0, 0, 4, 1}, false, {"--RR.."}},
        {"stretched mirrored", 3, {0, 0, 4, 1}, true, {"RR--.."}},
        // Tiles for a device without a painter are composed over white.
        {"tiled", 4, {0, 0, 5, 1}, false, {"-R-R-."}, {"WRWRW."}},
        {"tiled mirrored", 4, {0, 0, 5, 1}, true, {"R-R-R."}, {"RWRWR."}},
    };
    for (const STAlphaCase& c : cases) {
        for (bool forDevice : {false, true}) {
            ImagePtr image = AlphaImage(2, 1, kHalfWhiteThenRed);
            // The bytes are straight alpha: the white pixel holds 255 beside alpha 128. The test
            // of premultiplied input passes 0 in place of 0x10000.
            image->SetBlendEx(0, 0x10000, 0);
            STDisplayParams params;
            params.p->SetDisplayFlags(c.mode);
            params.p->SetMirrorX(c.mirrorX);
            image->SetDrawParameters(params.p);
            image->bSetDisplayRect(&c.display);
            // Filled with '.', so that the grey '-' of half white over black can be told from
            // pixels that were not drawn.
            CLetterTarget target(6, 1, '.');
            forDevice ? image->DrawForDevice(target.hDc()) : image->Draw(target.hDc());
            const Rows& expected =
                forDevice && !c.deviceExpected.empty() ? c.deviceExpected : c.expected;
            EXPECT_EQ(target.Rows(), expected) << c.name << ", device " << forDevice;
        }
    }
}

TEST(TransparentDrawing, AlphaKeepsTheCompositionsAlphaByte) {
    ImagePtr image = AlphaImage(2, 1, kHalfWhiteThenRed);
    image->SetBlendEx(0, 0x10000, 0);
    STDisplayParams params;
    image->SetDrawParameters(params.p);
    const RECT display = {0, 0, 2, 1};
    image->bSetDisplayRect(&display);
    CLetterTarget target(2, 1, '.');
    image->Draw(target.hDc());
    // Byte 3 is the alpha of the composed pixel. 128 is what source-over gives on a target whose
    // alpha starts at 0: 128 + 0 x 127 / 255. The opaque red pixel gives 255 whatever lies below
    // it.
    EXPECT_EQ(target.pPixel(0, 0)[3], 128);
    EXPECT_EQ(target.pPixel(1, 0)[3], 255);
}

TEST(TransparentDrawing, PremultipliedInputThatIsNotSaturates) {
    // White at alpha 128 was never premultiplied: 255 x 127 / 255 + 255 would wrap a byte.
    ImagePtr image = AlphaImage(1, 1, {255, 255, 255, 128});
    image->SetBlendEx(0, 0, 0);
    STDisplayParams params;
    image->SetDrawParameters(params.p);
    const RECT display = {0, 0, 1, 1};
    image->bSetDisplayRect(&display);
    CLetterTarget target(1, 1, 'W');
    image->Draw(target.hDc());
    // The sum is 127 + 255 = 382. Clamped it is 255 and reads as white; wrapped it would be 126, a
    // grey.
    EXPECT_EQ(target.Rows(), Rows{"W"});
}

// Fills the area it is asked for with yellow and records the target rectangle of each call, so a
// test can check both the composed pixels and the placement handed to the painter.
class CFillPainter final : public IBackgroundPainter {
public:
    void PaintBackground(HDC memoryDc, const RECT* target, const RECT* area) override {
        // Stored by value, because the test looks at the rectangle after the drawing call has
        // returned.
        targets.push_back(*target);
        HBRUSH brush = CreateSolidBrush(LetterColour('Y'));
        RECT box = *area;
        HGDIOBJ old = SelectObject(memoryDc, brush);
        PatBlt(memoryDc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATCOPY);
        // The old brush goes back first: GDI does not delete an object that is still selected into
        // a device context.
        SelectObject(memoryDc, old);
        DeleteObject(brush);
    }
    std::vector<RECT> targets;
};

TEST(TransparentDrawing, DevicesComposeOverTheBackgroundPainter) {
    // Transparent, then opaque red: the painter's yellow shows through the first pixel.
    ImagePtr image = AlphaImage(2, 1, {0, 0, 0, 0, 0, 0, 255, 255});
    image->SetBlendEx(0, 0x10000, 0);
    STDisplayParams params;
    image->SetDrawParameters(params.p);
    const RECT display = {2, 0, 6, 1};
    image->bSetDisplayRect(&display);
    CLetterTarget target(6, 1, '.');
    CFillPainter painter;
    image->DrawForDeviceEx(target.hDc(), &painter);
    EXPECT_EQ(target.Rows(), Rows{"..YR.."});
    // One call for the whole image. Its target is the 2 pixels the image covers, columns 2 to 4,
    // and not the display rectangle that runs to 6, so columns 4 and 5 keep their '.'.
    ASSERT_EQ(painter.targets.size(), 1u);
    EXPECT_EQ(painter.targets[0].left, 2);
    EXPECT_EQ(painter.targets[0].right, 4);
}

}  // namespace

namespace {

TEST(TransparentDrawing, TilesInOnePassMatchTileByTile) {
    struct STCase {
        const char* name;
        bool mirrorX;
        int32_t frame;  // of a grid of two frames "MR" | "GM"
        Rows expected;
    };
    // Each frame is 2 pixels wide, so 6 columns hold three whole tiles. Frame 1 is "MR" and
    // repeats as "-R-R-R"; mirroring turns each tile round to give "R-R-R-". Frame 2 is "GM" and
    // gives "G-G-G-". A tile taken from the whole 4-pixel image would mix red and green.
    const STCase cases[] = {
        {"first frame", false, 1, {"-R-R-R"}},
        {"first frame mirrored", true, 1, {"R-R-R-"}},
        {"second frame", false, 2, {"G-G-G-"}},
    };
    for (const STCase& c : cases) {
        // Both settings must give the same row, so a faster way of tiling cannot drift from the
        // slower one unnoticed.
        for (int32_t offscreen : {0, 1}) {
            ImagePtr image = LetterImage({"MRGM"});
            STDisplayParams params;
            params.p->SetDisplayFlags(CDrawParams::kModeTiled);
            params.p->SetTransparencyMode(kTransparencyKeyColour);
            params.p->SetMirrorX(c.mirrorX);
            params.p->SetFrameGrid(2, 1);
            // Frames count from 1: frame 1 is the left half of the row and frame 2 the right half.
            params.p->nSetCurrentFrame(c.frame);
            image->SetDrawParameters(params.p);
            const RECT display = {0, 0, 6, 1};
            image->bSetDisplayRect(&display);
            image->nSetEnabled(offscreen);
            CLetterTarget target(6, 1);
            image->Draw(target.hDc());
            EXPECT_EQ(target.Rows(), c.expected) << c.name << ", off-screen " << offscreen;
        }
    }
}

}  // namespace

namespace {

TEST(TransparentDrawing, KeyedPixelsComeBackWhenTheKeyIsDropped) {
    ImagePtr image = LetterImage({"MR"});
    STDisplayParams params;
    params.p->SetTransparencyMode(kTransparencyKeyColour);
    image->SetDrawParameters(params.p);
    const RECT display = {0, 0, 2, 1};
    image->bSetDisplayRect(&display);
    CLetterTarget keyed(2, 1);
    image->Draw(keyed.hDc());
    EXPECT_EQ(keyed.Rows(), Rows{"-R"});
    // The mode changes on the same parameters object after a draw, without another
    // SetDrawParameters. The next draw must follow it and show the magenta pixel again, which also
    // proves that keying left the image's own pixels intact.
    params.p->SetTransparencyMode(kTransparencyNone);
    CLetterTarget plain(2, 1);
    image->Draw(plain.hDc());
    EXPECT_EQ(plain.Rows(), Rows{"MR"});
}

}  // namespace
