// The scope of a pixel edit: the destination's content as a picture for pixel edits, an
// effects object on it, and the edited picture put back when asked.
#include <gtest/gtest.h>

#include <vector>

#include "component/drawing_composante.h"
#include "component/functions/pixel_access_guard.h"
#include "draw/picture.h"
#include "draw/picture_factories.h"
#include "tests/component/functions_test_destination.h"

namespace {

// A picture that counts its references and the effects objects asked of it (it has none).
class CountedPicture final : public CPicture {
public:
    CountedPicture() : CPicture(nullptr) {}
    int32_t AddRef() override { return ++references; }
    int32_t Release() override { return --references; }
    CBitmapEffects* pCreateBitmapEffects(const int32_t*, int32_t, void*) override {
        ++effectsAsked;
        return nullptr;
    }
    int32_t references = 1;
    int32_t effectsAsked = 0;
};

TEST(PixelAccessGuard, TakesThePictureForPixelEditsAndPutsItBackWhenAsked) {
    for (const bool writeBack : {false, true}) {
        SCOPED_TRACE(writeBack);
        CountedPicture picture;
        qx_test::TestDestination destination(4, 4);
        destination.pictureToGive = &picture;
        {
            CPixelAccessGuard guard(&destination, writeBack);
            EXPECT_EQ(guard.pGetPicture(), &picture);
            EXPECT_EQ(guard.pGetEffects(), nullptr);
            EXPECT_EQ(picture.effectsAsked, 1) << "the destination offers no effects object";
            EXPECT_EQ(picture.references, 2);
            EXPECT_TRUE(destination.picturesSet.empty());
        }
        ASSERT_EQ(destination.pictureRequests.size(), 1u);
        EXPECT_EQ(destination.pictureRequests[0], (std::vector<uint32_t>{1024, 32, 0}));
        EXPECT_EQ(destination.picturesSet,
                  writeBack ? std::vector<CPicture*>{&picture} : std::vector<CPicture*>{});
        EXPECT_EQ(picture.references, 1);
    }
}

TEST(PixelAccessGuard, WithoutPictureNothingIsWrittenBack) {
    qx_test::TestDestination destination(4, 4);
    {
        CPixelAccessGuard guard(&destination, true);
        EXPECT_EQ(guard.pGetEffects(), nullptr);
    }
    EXPECT_TRUE(destination.picturesSet.empty());
    CPixelAccessGuard none(nullptr, true);
    EXPECT_EQ(none.pGetEffects(), nullptr);
}

}  // namespace

namespace {

// Reading a pixel's opacity is a pure read: the destination's content is not put back.
TEST(PixelOpacityRead, ReadsThePictureWithoutWritingItBack) {
    const uint8_t pixels[2 * 2 * 4] = {10, 20, 30, 40, 0, 0, 0, 255, 0, 0, 0, 128, 0, 0, 0, 0};
    const SIZE size{2, 2};
    CPicture* picture = pNewPictureFromPixels(nullptr, pixels, 0, &size, -1);
    ASSERT_NE(picture, nullptr);
    qx_test::TestDestination destination(2, 2);
    destination.pictureToGive = picture;
    {
        qx_test::DrawingInstance drawing;
        EXPECT_EQ(drawing->nGetPixelOpacity(&destination, 0, 0), 40);
        EXPECT_EQ(drawing->nGetPixelOpacity(&destination, 0, 1), 128) << "rows top first";
    }
    EXPECT_TRUE(destination.picturesSet.empty());
    picture->Release();
}

}  // namespace
