// Where pictures land: placement by display mode, the part of a frame grid, and the
// conversions between target and picture coordinates.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "draw/model/draw_params.h"
#include "image/pictures/picture_proxy.h"
#include "picture_test_support.h"

namespace {

// Builds an all-zero 24-bit picture. The stride is passed explicitly because these rows carry no
// padding: a width of 3 gives rows of 9 bytes. The cast makes the size product a size_t before it
// can overflow 32 bits.
PicturePtr MakeBlankPicture(int32_t width, int32_t height) {
    const std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 3, 0);
    return MakePixelPicture(rows, 1, width, height, width * 3);
}

// The checks are non-fatal, so one call reports each side that differs.
void ExpectRect(const CDblRect& actual, const CDblRect& expected) {
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.width, expected.width);
    EXPECT_DOUBLE_EQ(actual.height, expected.height);
}

// One picture serves every case, with the low bits of the flags choosing the mode. In the 40 x 40
// square a 20 x 10 picture fits at factor 2 (modes 5 and 6: 40 x 20) and covers at factor 4 (modes
// 7 and 8: 80 x 40). The centred modes halve what is left over: (40 - 20) / 2 = 10 for mode 6, (40
// - 80) / 2 = -20 for mode 8.
TEST(PicturePlacement, DisplayModesPlaceTheNaturalSize) {
    PicturePtr picture = MakeBlankPicture(20, 10);
    ASSERT_TRUE(picture);
    struct Case {
        uint32_t flags;
        CDblRect target;
        double scale;
        CDblRect placed;
    };
    const CDblRect square{0, 0, 40, 40};
    const Case cases[] = {
        {1, square, 1.0, {0, 0, 20, 10}},
        {1 | 0x80000 | 0x20000, square, 1.0, {20, 30, 20, 10}},
        {1 | 0x40000 | 0x10000, square, 1.0, {10, 15, 20, 10}},
        {2, square, 1.0, {10, 15, 20, 10}},
        {3, square, 1.0, {0, 0, 40, 40}},
        {4, square, 1.0, {0, 0, 40, 40}},
        {5, square, 1.0, {0, 0, 40, 20}},
        {6, square, 1.0, {0, 10, 40, 20}},
        {7, square, 1.0, {0, 0, 80, 40}},
        {8, square, 1.0, {-20, 0, 80, 40}},
        // Natural when it fits, else fitted.
        {9, square, 1.0, {0, 0, 20, 10}},
        {9, {0, 0, 10, 10}, 1.0, {0, 0, 10, 5}},
        // Centring offsets of whole sizes at scale 1 are whole pixels.
        {10, {0, 0, 10, 10}, 1.0, {0, 2, 10, 5}},
        {10, {0, 0, 10, 10}, 2.0, {0, 2.5, 10, 5}},
        // The square of the smaller side, centred, then stretched into it.
        {3 | 0x1000000, {0, 0, 40, 20}, 1.0, {10, 0, 20, 20}},
        // A picture of scale 2 shows at half its pixels, unless the scale is ignored.
        {1, square, 2.0, {0, 0, 10, 5}},
        {1 | 0x2000000, square, 2.0, {0, 0, 20, 10}},
    };
    for (const Case& c : cases) {
        // Set on every pass, since the picture is shared and would otherwise keep the scale of the
        // case before.
        picture->SetScale(c.scale);
        CDrawParams params;
        params.SetDisplayFlags(c.flags);
        // Part and natural size both cover the whole picture, so only flags, target and scale can
        // move the result.
        const CIntRect part(0, 0, 20, 10);
        const SIZE natural{20, 10};
        CDblRect placed;
        picture->GetPlacementRect(&placed, &params, &c.target, &part, &natural);
        // Failures are raised on the lines of ExpectRect; the trace adds which flags were being
        // tried.
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags);
        ExpectRect(placed, c.placed);
    }
}

TEST(PicturePlacement, FrameGridAndInsetSelectThePart) {
    PicturePtr picture = MakeBlankPicture(400, 50);
    ASSERT_TRUE(picture);
    CIntRect part;
    // False means that no part was selected; the rectangle is still filled, with the whole
    // picture.
    EXPECT_FALSE(picture->GetPlacement(nullptr, &part, nullptr));
    EXPECT_TRUE(part.bEquals(CIntRect(0, 0, 400, 50)));

    CDrawParams grid;
    grid.SetFrameGrid(4, 1);
    grid.nSetCurrentFrame(7);  // 1-based: frame 6, row clamped to the only row
    EXPECT_TRUE(picture->GetPlacement(&grid, &part, nullptr));
    // Columns are 400 / 4 = 100 wide. Frame 6 counted from zero falls in column 6 % 4 = 2, so x is
    // 200.
    EXPECT_TRUE(part.bEquals(CIntRect(200, 0, 100, 50)));
    grid.SetSourceInset(2);
    EXPECT_TRUE(picture->GetPlacement(&grid, &part, nullptr));
    // The inset comes off all four sides of the frame: 100 - 2 * 2 = 96 and 50 - 2 * 2 = 46.
    EXPECT_TRUE(part.bEquals(CIntRect(202, 2, 96, 46)));

    const CIntRect inside(10, 10, 30, 20);
    EXPECT_TRUE(picture->GetPlacement(nullptr, &part, &inside));
    EXPECT_TRUE(part.bEquals(inside));
    // A part reaching outside the picture is not used.
    const CIntRect outside(390, 0, 30, 20);
    // 390 + 30 = 420 passes the width of 400, so the answer is the same as with no part given.
    EXPECT_FALSE(picture->GetPlacement(nullptr, &part, &outside));
    EXPECT_TRUE(part.bEquals(CIntRect(0, 0, 400, 50)));
}

// Mode 3 stretches 20 x 10 over 40 x 20, a factor of 2 on both axes. GetDestinationRect goes from
// target to picture and halves; GetSourceRect goes from picture to target and doubles.
TEST(PicturePlacement, TargetAndPictureCoordinatesConvert) {
    PicturePtr picture = MakeBlankPicture(20, 10);
    ASSERT_TRUE(picture);
    CDrawParams params;
    params.SetDisplayFlags(3);
    const SIZE target{40, 20};
    CDblRect out;
    const CDblRect inTarget{20, 10, 20, 10};
    picture->GetDestinationRect(&out, &params, &target, &inTarget);
    ExpectRect(out, {10, 5, 10, 5});
    const CDblRect inPicture{10, 5, 10, 5};
    picture->GetSourceRect(&out, &params, &target, &inPicture);
    ExpectRect(out, {20, 10, 20, 10});
    const SIZE none{0, 20};
    // A target without width must overwrite the earlier result with zeros, not leave it in place.
    picture->GetSourceRect(&out, &params, &none, &inPicture);
    ExpectRect(out, {0, 0, 0, 0});
}

TEST(PictureServices, PictureSlotsMakePictures) {
    CDrawServices services(nullptr);
    PicturePtr empty(services.pNewCodecImage());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->nGetWidth(), 0);
    EXPECT_EQ(services.pNewCodecImageFrom(nullptr), nullptr);

    PicturePtr source = MakeBlankPicture(3, 2);
    ASSERT_TRUE(source);
    PicturePtr shared(services.pNewCodecImageFrom(source->pGetImageFacade()));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->pGetImageFacade(), source->pGetImageFacade());
    // With the source picture released, the width can only come from the facade that the second
    // picture still holds.
    source.reset();
    EXPECT_EQ(shared->nGetWidth(), 3);

    PicturePtr proxy(services.pNewImageProxy(nullptr, 0, nullptr));
    // A borrowed view of the same object: the PicturePtr keeps the reference, so this pointer is
    // not released.
    auto* asProxy = dynamic_cast<CPictureProxy*>(proxy.get());
    ASSERT_NE(asProxy, nullptr);
    EXPECT_FALSE(asProxy->bPrefersGdiplus());
    // A device-context surface never prefers GDI+.
    ContextPtr context = MakeBitmapContext(2, 2);
    ASSERT_TRUE(context);
    PicturePtr onDc(services.pNewImageProxy(context.get(), 1, nullptr));
    auto* onDcProxy = dynamic_cast<CPictureProxy*>(onDc.get());
    ASSERT_NE(onDcProxy, nullptr);
    EXPECT_FALSE(onDcProxy->bPrefersGdiplus());
}

}  // namespace
