// Frame lists saved page by page through codec-backed pictures (one icon of every frame that
// has an image, the first frame only for other formats), and the icon frame picture that reads
// and writes them.
#include <gtest/gtest.h>

#include "draw/frame_list.h"
#include "draw/gdiplus_runtime.h"
#include "draw/model/image_draw_params.h"
#include "draw/picture_frame.h"
#include "foundation/mem_block.h"
#include "image/image_facade.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/library_frame_picture.h"
#include "image/pictures/picture_proxy.h"
#include "image/pictures/save_options.h"
#include "saving_test_support.h"
#include "support/picture_argb.h"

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

bool bIsGdiplusPicture(CPicture* picture) {
    return dynamic_cast<CGdiplusPicture*>(picture) != nullptr;
}

PicturePtr NewIconFrames() {
    PicturePtr picture(new CLibraryFramePicture(nullptr));
    picture->AddRef();
    return picture;
}

bool bLoadBytes(CPicture* picture, const Bytes& file) {
    const STMemoryBytes bytes{file.data(), file.size()};
    return picture->bLoadFromMemory(&bytes, 0, nullptr);
}

// The picture's pixels as written into a PNG keeping alpha.
STDecoded PixelsOf(CPicture* picture) {
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatPng);
    SetSaveAlpha(options, true);
    CMemBlock block;
    if (!picture->bSaveToMemory(&block, &options, nullptr)) return {};
    const auto* data = static_cast<const uint8_t*>(block.pGetData());
    return DecodePng(Bytes(data, data + block.nGetSize()));
}

const std::string kTwoImageIcon = std::string(QX_FIXTURES_DIR) + "/ico/magick_4bit_and_32bit.ico";

TEST(IconFramePicture, EachIconImageIsAFrameWithItsSaveOptions) {
    PicturePtr icon = NewIconFrames();
    ASSERT_TRUE(bLoadBytes(icon.get(), ReadAll(kTwoImageIcon)));
    ASSERT_EQ(icon->nGetPageCount(), 2);
    CFrameList* list = icon->pGetFrameList();
    ASSERT_NE(list, nullptr);

    // 16 colours: a BMP of 4 bits with the table, keyed on the first magenta-like colour the
    // table lacks (it holds (255, 0, 255) and (255, 1, 255)).
    const CImageDrawParams* first = list->pGetFrame(0)->pGetOptions();
    EXPECT_EQ(nGetSaveFormat(*first), kSaveFormatBmp);
    EXPECT_EQ(nGetSaveValue(*first), 4);
    EXPECT_EQ(first->nColourCount, 16);
    EXPECT_EQ(first->nTransparentColourSet, 1);
    EXPECT_EQ(first->transparentColour.nValue, RGB(255, 2, 255));
    // 32 bits with alpha: PNG, no key.
    const CImageDrawParams* second = list->pGetFrame(1)->pGetOptions();
    EXPECT_EQ(nGetSaveFormat(*second), kSaveFormatPng);
    EXPECT_EQ(nGetSaveValue(*second), 32);
    EXPECT_EQ(second->nTransparentColourSet, 0);
    list->Release();

    // The picture operations go to the current frame.
    EXPECT_EQ(icon->nGetWidth(), 32);
    EXPECT_TRUE(icon->bSelectPage(1));
    EXPECT_EQ(icon->nGetCurrentPage(), 1);
    EXPECT_EQ(icon->nGetWidth(), 48);
    const STDecoded pixels = PixelsOf(icon.get());
    ASSERT_TRUE(pixels.bLoaded);
    EXPECT_EQ(pixels.At(5, 5), 0xFFFF0000u);   // opaque red top half
    EXPECT_EQ(pixels.At(5, 40), 0x800000FFu);  // half-transparent blue
}

TEST(IconFramePicture, CursorsAndOtherFilesAreRefused) {
    Bytes cursor = ReadAll(std::string(QX_FIXTURES_DIR) + "/ico/pillow_bmp.ico");
    ASSERT_GT(cursor.size(), 6u);
    cursor[2] = 2;
    const Bytes jpeg = ReadAll(std::string(QX_FIXTURES_DIR) + "/jpeg/photo_420.jpg");
    for (const Bytes* file : {static_cast<const Bytes*>(&cursor), &jpeg}) {
        PicturePtr icon = NewIconFrames();
        EXPECT_FALSE(bLoadBytes(icon.get(), *file));
        EXPECT_EQ(icon->nGetPageCount(), 0);
        EXPECT_EQ(icon->nGetWidth(), 0);
    }
}

TEST(IconFramePicture, ProxiesPreferringGdiplusLoadIconsAsFrames) {
    // With GDI+ running, as the frames' pictures need it: without icon frames a proxy
    // preferring GDI+ gives the icon to a GDI+ picture, which shows one of its images.
    ASSERT_TRUE(bStartGdiplusOnce());
    enum EInner { kFrames, kGdiplus, kLibrary };
    struct Case {
        bool preferGdiplus;
        bool allowIconFrames;
        EInner inner;
        int32_t nPages;
        int32_t nWidth;
    };
    for (const Case& c : {Case{true, true, kFrames, 2, 32}, Case{true, false, kGdiplus, 1, 48},
                          Case{false, true, kLibrary, 2, 32}}) {
        CPictureProxy* proxy = new CPictureProxy(nullptr);
        proxy->AddRef();
        PicturePtr held(proxy);
        proxy->SetOptions(c.preferGdiplus, c.allowIconFrames, true);
        ASSERT_TRUE(bLoadBytes(proxy, ReadAll(kTwoImageIcon)));
        CPicture* inner = proxy->pGetInner();
        const EInner kind = dynamic_cast<CLibraryFramePicture*>(inner) != nullptr ? kFrames
                            : bIsGdiplusPicture(inner)                            ? kGdiplus
                                                                                  : kLibrary;
        EXPECT_EQ(kind, c.inner) << c.preferGdiplus << c.allowIconFrames;
        EXPECT_EQ(proxy->nGetPageCount(), c.nPages);
        EXPECT_EQ(proxy->nGetWidth(), c.nWidth);
    }
    // Files that are not icons go on to the next decoder.
    CPictureProxy* proxy = new CPictureProxy(nullptr);
    proxy->AddRef();
    PicturePtr held(proxy);
    proxy->SetOptions(true, true, true);
    ASSERT_TRUE(bLoadBytes(proxy, ReadAll(std::string(QX_FIXTURES_DIR) + "/jpeg/photo_420.jpg")));
    EXPECT_EQ(dynamic_cast<CLibraryFramePicture*>(proxy->pGetInner()), nullptr);
    EXPECT_GT(proxy->nGetWidth(), 0);
}

TEST(IconFramePicture, SavesWriteEveryFrameForIcoElseOne) {
    PicturePtr icon = NewIconFrames();
    ASSERT_TRUE(bLoadBytes(icon.get(), ReadAll(kTwoImageIcon)));
    CScratchFolder folder;
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatIco);
    ASSERT_TRUE(icon->bSaveToFile(folder.Name("both.ico").c_str(), &options, nullptr));
    const Bytes written = ReadAll(folder.Path("both.ico"));
    ASSERT_GT(written.size(), 6u);
    EXPECT_EQ(Le16(written, 4), 2);
    PicturePtr again = NewIconFrames();
    ASSERT_TRUE(bLoadBytes(again.get(), written));
    EXPECT_EQ(again->nGetPageCount(), 2);
    ASSERT_TRUE(again->bSelectPage(1));
    const STDecoded pixels = PixelsOf(again.get());
    ASSERT_TRUE(pixels.bLoaded);
    EXPECT_EQ(pixels.At(5, 40), 0x800000FFu);

    // BMP saves the current frame only.
    icon->bSelectPage(1);
    SetSaveFormat(options, kSaveFormatBmp);
    CMemoryOut bmp;
    ASSERT_TRUE(icon->bSaveToStream(bmp.pGet(), &options, nullptr));
    PicturePtr back(pNewLibraryPicture(nullptr));
    ASSERT_TRUE(bLoadBytes(back.get(), bmp.Written()));
    EXPECT_EQ(back->nGetWidth(), 48);
    // TIFF goes to the first frame's picture, which has no TIFF writer: nothing is written.
    SetSaveFormat(options, kSaveFormatTiff);
    CMemoryOut tiff;
    EXPECT_FALSE(icon->bSaveToStream(tiff.pGet(), &options, nullptr));
    EXPECT_TRUE(tiff.Written().empty());
}

// 16 x 16 and 32 x 32 images of 32 bits whose alpha is 0 everywhere and a 24 x 24 one of 24
// bits; each red or green on the left, magenta on the right.
const std::string kKeyedIcon = std::string(QX_FIXTURES_DIR) + "/ico/pillow_keyed.ico";

CPicture* FramePicture(CPicture* frames, int32_t index) {
    CFrameList* list = frames->pGetFrameList();
    CPicture* picture = list->pGetFrame(index)->pGetPicture();
    list->Release();
    return picture;
}

TEST(IconFramePicture, FramesAreGdiplusPicturesWithAlphaOrAKeyedColour) {
    PicturePtr icon = NewIconFrames();
    ASSERT_TRUE(bLoadBytes(icon.get(), ReadAll(kTwoImageIcon)));
    // The 32-bit image keeps its alpha channel as it is.
    CPicture* deep = FramePicture(icon.get(), 1);
    ASSERT_TRUE(bIsGdiplusPicture(deep));
    EXPECT_EQ(qxtest::nPictureArgb(deep, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(qxtest::nPictureArgb(deep, 5, 40), 0x800000FFu);
    // The 16-colour image is keyed on (255, 2, 255), which it does not hold: its magenta
    // entries (255, 0, 255) and (255, 1, 255) stay opaque.
    CPicture* indexed = FramePicture(icon.get(), 0);
    ASSERT_TRUE(bIsGdiplusPicture(indexed));
    EXPECT_EQ(qxtest::nPictureArgb(indexed, 0, 0), 0xFFFF00FFu);
    EXPECT_EQ(qxtest::nPictureArgb(indexed, 2, 0), 0xFFFF01FFu);
    EXPECT_EQ(qxtest::nPictureArgb(indexed, 0, 31), 0xFFFF00FFu);

    // Images without alpha: magenta is their key. Small 32-bit ones are rendered instead.
    PicturePtr keyed = NewIconFrames();
    ASSERT_TRUE(bLoadBytes(keyed.get(), ReadAll(kKeyedIcon)));
    ASSERT_EQ(keyed->nGetPageCount(), 3);
    struct Case {
        int32_t nSide;
        bool bGdiplus;
        uint32_t left;
    };
    const Case cases[] = {{16, false, 0}, {24, true, 0xFF14A028}, {32, true, 0xFFDC1414}};
    for (int32_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        CPicture* picture = FramePicture(keyed.get(), i);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->nGetWidth(), c.nSide);
        ASSERT_EQ(bIsGdiplusPicture(picture), c.bGdiplus) << c.nSide;
        if (!c.bGdiplus) continue;
        EXPECT_EQ(qxtest::nPictureArgb(picture, 2, 2), c.left) << c.nSide;
        EXPECT_EQ(qxtest::nPictureArgb(picture, c.nSide - 2, c.nSide - 2) >> 24, 0u) << c.nSide;
    }
}

TEST(IconFramePicture, IcoSavesOfGdiplusFramesKeepAlphaAndKeyColour) {
    CScratchFolder folder;
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatIco);
    PicturePtr keyed = NewIconFrames();
    ASSERT_TRUE(bLoadBytes(keyed.get(), ReadAll(kKeyedIcon)));
    ASSERT_TRUE(keyed->bSaveToFile(folder.Name("keyed.ico").c_str(), &options, nullptr));
    const Bytes written = ReadAll(folder.Path("keyed.ico"));
    ASSERT_GT(written.size(), 6u + 3 * 16u);
    ASSERT_EQ(Le16(written, 4), 3);
    // The 24-bit entry is a DIB whose mask covers the magenta half: bit 20 of its top row
    // (the mask's last row) is set, bit 2 is not.
    const size_t entry = 6 + 16;
    EXPECT_EQ(written[entry], 24);
    const uint32_t at = Le32(written, entry + 12);
    ASSERT_EQ(Le32(written, at), 40u);
    EXPECT_EQ(Le16(written, at + 14), 24);
    const size_t maskTop = at + 40 + 24 * 72 + 23 * 4;
    ASSERT_LT(maskTop + 4, written.size());
    EXPECT_NE(written[maskTop + 2] & (0x80 >> 4), 0);
    EXPECT_EQ(written[maskTop] & (0x80 >> 2), 0);

    // Read back: the 32-bit image without alpha became a PNG entry with the magenta half
    // transparent; the 24-bit one keeps its colours.
    PicturePtr again = NewIconFrames();
    ASSERT_TRUE(bLoadBytes(again.get(), written));
    ASSERT_EQ(again->nGetPageCount(), 3);
    EXPECT_EQ(qxtest::nPictureArgb(FramePicture(again.get(), 1), 2, 2), 0xFF14A028u);
    CPicture* large = FramePicture(again.get(), 2);
    ASSERT_TRUE(bIsGdiplusPicture(large));
    EXPECT_EQ(qxtest::nPictureArgb(large, 2, 2), 0xFFDC1414u);
    EXPECT_EQ(qxtest::nPictureArgb(large, 28, 28) >> 24, 0u);

    // A PNG entry of the icon reads back with its straight colours.
    PicturePtr deep = NewIconFrames();
    ASSERT_TRUE(bLoadBytes(deep.get(), ReadAll(kTwoImageIcon)));
    ASSERT_TRUE(deep->bSaveToFile(folder.Name("deep.ico").c_str(), &options, nullptr));
    PicturePtr deepAgain = NewIconFrames();
    ASSERT_TRUE(bLoadBytes(deepAgain.get(), ReadAll(folder.Path("deep.ico"))));
    EXPECT_EQ(qxtest::nPictureArgb(FramePicture(deepAgain.get(), 1), 5, 40), 0x800000FFu);
}

// An 8-bit 4 x 4 icon whose header stores two colours (blue, green): pixels 0 1 1 0 per row.
Bytes ShortTableIcon() {
    Bytes file = {0, 0, 1, 0, 1, 0, 4, 4, 0, 0, 1, 0, 8, 0};
    const auto put32 = [&file](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put32(40 + 8 + 16 + 16);  // the image's bytes
    put32(22);
    for (const uint32_t word : {40u, 4u, 8u})
        put32(word);
    file.insert(file.end(), {1, 0, 8, 0});
    for (const uint32_t word : {0u, 0u, 0u, 0u, 2u, 0u})
        put32(word);
    file.insert(file.end(), {255, 0, 0, 0, 0, 255, 0, 0});
    for (int row = 0; row < 4; ++row)
        file.insert(file.end(), {0, 1, 1, 0});
    file.insert(file.end(), 16, 0);  // the mask
    return file;
}

TEST(IconFramePicture, ShortColourTablesAreReadNoFurtherThanStored) {
    PicturePtr icon = NewIconFrames();
    ASSERT_TRUE(bLoadBytes(icon.get(), ShortTableIcon()));
    CFrameList* list = icon->pGetFrameList();
    const CImageDrawParams* options = list->pGetFrame(0)->pGetOptions();
    ASSERT_EQ(options->nColourCount, 256);
    EXPECT_EQ(options->pColourTable[0], 0x000000FFu);
    EXPECT_EQ(options->pColourTable[1], 0x0000FF00u);
    EXPECT_EQ(options->pColourTable[2], 0u);
    EXPECT_EQ(options->transparentColour.nValue, RGB(255, 0, 255));
    list->Release();
    EXPECT_EQ(qxtest::nPictureArgb(FramePicture(icon.get(), 0), 1, 0), 0xFF00FF00u);
}

TEST(IconFramePicture, NoFramesWriteNoFile) {
    PicturePtr icon = NewIconFrames();
    CScratchFolder folder;
    for (const int32_t format : {kSaveFormatIco, kSaveFormatTiff, kSaveFormatBmp}) {
        CImageDrawParams options;
        SetSaveFormat(options, format);
        EXPECT_FALSE(icon->bSaveToFile(folder.Name("none").c_str(), &options, nullptr));
    }
    EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
