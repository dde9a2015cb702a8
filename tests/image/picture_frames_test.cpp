// Frame lists saved page by page through codec-backed pictures: one icon of every frame that
// has an image, the first frame only for other formats.
#include <gtest/gtest.h>

#include "draw/frame_list.h"
#include "draw/model/image_draw_params.h"
#include "draw/picture_frame.h"
#include "image/pictures/save_options.h"
#include "saving_test_support.h"

namespace {

// A codec-backed picture of one colour (B, G, R, A) at the pixel type (1 24-bit, 0 32-bit).
PicturePtr MakeFilled(int32_t width, int32_t height, int32_t pixelType, const Bytes& bgra) {
    PicturePtr picture(pNewLibraryPicture(nullptr));
    const int32_t bytes = pixelType == 1 ? 3 : 4;
    Bytes pixels;
    for (int32_t i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), bgra.begin(), bgra.begin() + bytes);
    const SIZE size{width, height};
    if (!picture->bSetPixels(pixels.data(), pixelType, &size, width * bytes, 0, nullptr)) {
        return nullptr;
    }
    return picture;
}

class CFrameOwner final : public CPicture {
public:
    CFrameOwner() : CPicture(nullptr) { AddRef(); }
    CPictureFrame* pNewFrame() override { return new CPictureFrame(); }
};

struct ReleaseList {
    void operator()(CFrameList* list) const { list->Release(); }
};

// A frame list of the pictures (null: a frame without one) and their options.
std::unique_ptr<CFrameList, ReleaseList> MakeList(CPicture* owner,
                                                  const std::vector<CPicture*>& pictures,
                                                  const std::vector<CImageDrawParams>& options) {
    std::unique_ptr<CFrameList, ReleaseList> list(new CFrameList(owner));
    for (size_t i = 0; i < pictures.size(); ++i) {
        CPictureFrame* frame = list->pNewFrame();
        frame->SetPicture(pictures[i]);
        frame->CopyOptions(&options[i]);
        list->AddFrame(frame);
        frame->Release();
    }
    return list;
}

// Each frame with a picture saved in turn, as the frame pictures do; true when every page was.
bool bSavePages(CFrameList* list, int32_t format, CStreamHolder* stream) {
    CImageDrawParams options;
    SetSaveFormat(options, format);
    options.pFrameList = list;
    bool all = true;
    for (int32_t i = 0; i < list->nGetCount(); ++i) {
        list->SetCurrentIndex(i);
        CPicture* picture = list->pGetCurrent()->pGetPicture();
        if (picture != nullptr) all = picture->bSaveToStream(stream, &options, nullptr) && all;
    }
    return all;
}

CImageDrawParams FrameOptions(int32_t format, int32_t bits, bool keyed) {
    CImageDrawParams options;
    SetSaveFormat(options, format);
    SetSaveValue(options, bits);
    options.nTransparentColourSet = keyed ? 1 : 0;
    options.transparentColour = 0xFF00FF;
    return options;
}

TEST(FrameListSaving, IconOfEveryFrameWithAnImage) {
    CFrameOwner owner;
    PicturePtr red = MakeFilled(32, 32, 1, {0, 0, 255, 255});
    PicturePtr halfBlue = MakeFilled(48, 48, 0, {255, 0, 0, 128});
    PicturePtr empty(pNewLibraryPicture(nullptr));  // no image: left out of the icon
    ASSERT_TRUE(red && halfBlue && empty);
    // Frames without a picture, first and last, are never saved: the pages between still
    // start and end the icon.
    auto list =
        MakeList(&owner, {nullptr, red.get(), empty.get(), halfBlue.get(), nullptr},
                 {FrameOptions(kSaveFormatBmp, 4, true), FrameOptions(kSaveFormatBmp, 4, true),
                  FrameOptions(kSaveFormatBmp, 8, false), FrameOptions(kSaveFormatPng, -1, false),
                  FrameOptions(kSaveFormatBmp, 8, false)});
    CMemoryOut out;
    ASSERT_TRUE(bSavePages(list.get(), kSaveFormatIco, out.pGet()));
    EXPECT_EQ(list->nGetValue(), 0);
    const Bytes file = out.Written();
    ASSERT_GE(file.size(), 6u + 2 * 16u);
    EXPECT_EQ(Le16(file, 2), 1);  // an icon
    ASSERT_EQ(Le16(file, 4), 2);  // of two images
    EXPECT_EQ(file[6], 32);
    EXPECT_EQ(Le16(file, Le32(file, 6 + 12) + 14), 4);  // the 16-colour entry's DIB
    EXPECT_EQ(file[6 + 16], 48);
    const uint32_t pngAt = Le32(file, 6 + 16 + 12);
    ASSERT_LT(pngAt + 4, file.size());
    EXPECT_EQ(file[pngAt], 0x89);  // stored as PNG, with its alpha
    const Bytes png(file.begin() + pngAt, file.end());
    const STDecoded decoded = DecodePng(png);
    ASSERT_TRUE(decoded.bLoaded);
    EXPECT_EQ(decoded.At(5, 5), 0x800000FFu);

    // Reading it back gives both images.
    PicturePtr back(pNewLibraryPicture(nullptr));
    const STMemoryBytes bytes{file.data(), file.size()};
    ASSERT_TRUE(back->bLoadFromMemory(&bytes, 0, nullptr));
    EXPECT_EQ(back->nGetPageCount(), 2);
}

TEST(FrameListSaving, NoImageNoIconAndOtherFormatsKeepTheFirstFrame) {
    CFrameOwner owner;
    PicturePtr empty(pNewLibraryPicture(nullptr));
    auto none = MakeList(&owner, {empty.get()}, {FrameOptions(kSaveFormatBmp, 8, false)});
    CMemoryOut nothing;
    EXPECT_FALSE(bSavePages(none.get(), kSaveFormatIco, nothing.pGet()));
    EXPECT_TRUE(nothing.Written().empty());
    EXPECT_EQ(none->nGetValue(), 0);

    PicturePtr red = MakeFilled(4, 2, 1, {0, 0, 255, 255});
    PicturePtr green = MakeFilled(6, 3, 1, {0, 255, 0, 255});
    auto two = MakeList(
        &owner, {red.get(), green.get()},
        {FrameOptions(kSaveFormatBmp, -1, false), FrameOptions(kSaveFormatBmp, -1, false)});
    CMemoryOut out;
    EXPECT_TRUE(bSavePages(two.get(), kSaveFormatBmp, out.pGet()));
    const STDecoded decoded = Decode(out.Written());
    ASSERT_TRUE(decoded.bLoaded);
    EXPECT_EQ(decoded.nWidth, 4);
    EXPECT_EQ(decoded.At(0, 0) & 0xFFFFFF, 0xFF0000u);
}

}  // namespace
