// GDI+ pictures saved page by page through frame lists, in grey, and through the image
// library's writers (GIF above 8 bits, JPEG on request), checked by the pixels read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "draw/frame_list.h"
#include "draw/gdiplus_runtime.h"
#include "draw/picture_frame.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "gdiplus_test_bytes.h"
#include "image/library/image_library.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/save_options.h"
#include "memory_out_stream.h"
#include "platform/win32/files.h"

namespace {

// The picture read back from saved bytes.
bool bLoad(CGdiplusPicture& picture, const Bytes& bytes) {
    const STMemoryBytes memory{bytes.data(), bytes.size()};
    return !bytes.empty() && picture.bLoadFromMemory(&memory, 0, nullptr);
}

ARGB Pixel(CGdiplusPicture& picture, INT x, INT y) {
    ARGB colour = 0;
    GdipBitmapGetPixel(static_cast<GpBitmap*>(picture.pGetGdiplusImage()), x, y, &colour);
    return colour;
}

class GdiplusPictureSaves : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bStartGdiplusOnce()); }

    // A picture of the pixels, loaded from a PNG file (so that it keeps its own depth).
    void LoadPng(CGdiplusPicture& picture, int32_t width, int32_t height, PixelFormat format,
                 const std::vector<ARGB>& pixels, const std::string& name) {
        GpBitmap* bitmap = pBitmap(width, height, format, pixels);
        const auto path = folder.Write(name, Encode(bitmap, u"image/png"));
        GdipDisposeImage(bitmap);
        ASSERT_TRUE(picture.bLoadFromFile(WidePath(path).c_str(), 0, nullptr));
    }

    CScratchFolder folder;
    CImageLibrary library;
};

// A frame list over the pictures (null: a frame without a picture), released at the end.
class Frames {
public:
    explicit Frames(const std::vector<CPicture*>& pictures) : m_pList(new CFrameList(nullptr)) {
        for (CPicture* picture : pictures) {
            auto* frame = new CPictureFrame();
            frame->SetPicture(picture);
            m_pList->AddFrame(frame);
            frame->Release();
        }
    }
    ~Frames() { m_pList->Release(); }
    Frames(const Frames&) = delete;
    Frames& operator=(const Frames&) = delete;
    CFrameList* operator->() { return m_pList; }
    CFrameList* pGet() { return m_pList; }

private:
    CFrameList* m_pList;
};

TEST_F(GdiplusPictureSaves, FrameListPagesMakeOneTiff) {
    std::vector<CGdiplusPicture*> pictures;
    const ARGB colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int i = 0; i < 3; ++i) {
        auto* picture = new CGdiplusPicture(nullptr);
        picture->AddRef();
        picture->SetImage(
            pBitmap(2 + i, 2, PixelFormat24bppRGB, std::vector<ARGB>(4 + 2 * i, colours[i])));
        pictures.push_back(picture);
    }
    auto* blank = new CGdiplusPicture(nullptr);  // no image
    blank->AddRef();
    struct Case {
        const char* name;
        std::vector<CPicture*> pages;
        std::vector<bool> answers;
        std::vector<int32_t> widths;  // of the pages read back; none for no file
    };
    const Case cases[] = {
        {"three pages", {pictures[0], pictures[1], pictures[2]}, {true, true, true}, {2, 3, 4}},
        {"one page opens and closes", {pictures[1]}, {true}, {3}},
        {"a page without an image", {pictures[0], blank, pictures[2]}, {true, false, true}, {2, 4}},
        {"a first page without an image",
         {blank, pictures[1], pictures[2]},
         {false, false, false},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frames frames(c.pages);
        CImageDrawParams options;
        SetSaveFormat(options, kSaveFormatTiff);
        options.pFrameList = frames.pGet();
        CMemoryOut target;
        for (size_t i = 0; i < c.pages.size(); ++i) {
            frames->SetCurrentIndex(int32_t(i));
            EXPECT_EQ(c.pages[i]->bSaveToStream(target.pGet(), &options, nullptr), c.answers[i])
                << i;
        }
        EXPECT_EQ(frames->nGetValue(), 0);  // the save's record is gone with the last page
        CGdiplusPicture reread(nullptr);
        if (c.widths.empty()) {
            EXPECT_TRUE(target.Written().empty());
            continue;
        }
        ASSERT_TRUE(bLoad(reread, target.Written()));
        ASSERT_EQ(reread.nGetPageCount(), int32_t(c.widths.size()));
        for (size_t page = 0; page < c.widths.size(); ++page) {
            ASSERT_TRUE(reread.bSelectPage(int32_t(page)));
            EXPECT_EQ(reread.nGetWidth(), c.widths[page]);
            EXPECT_EQ(Pixel(reread, 1, 1), colours[c.widths[page] - 2]) << page;
        }
    }
    for (CGdiplusPicture* picture : pictures)
        picture->Release();
    blank->Release();
}

TEST_F(GdiplusPictureSaves, GreyFlagWritesGreyJpeg) {
    CGdiplusPicture picture(nullptr);
    picture.SetImage(pBitmap(8, 8, PixelFormat24bppRGB, std::vector<ARGB>(64, 0xFFFF0000)));
    for (const auto& [flags, expected] :
         {std::pair{kSaveJpegGrey, 0xFF4C4C4Cu}, std::pair{0u, 0xFFFF0000u}}) {
        CImageDrawParams options;
        SetSaveFormat(options, kSaveFormatJpeg);
        SetSaveValue(options, 100);
        SetSaveJpegFlags(options, flags);
        CMemoryOut target;
        ASSERT_TRUE(picture.bSaveToStream(target.pGet(), &options, nullptr));
        CGdiplusPicture reread(nullptr);
        ASSERT_TRUE(bLoad(reread, target.Written()));
        const ARGB colour = Pixel(reread, 4, 4);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(double((colour >> shift) & 0xFF), double((expected >> shift) & 0xFF), 3)
                << flags << " " << shift;
    }
}

TEST_F(GdiplusPictureSaves, DeepGifGoesThroughTheLibrary) {
    // Colours off GDI+'s fixed halftone palette: the library's writer keeps them exactly.
    const std::vector<ARGB> pixels{0xFF123456, 0xFF654321, 0x00000000, 0xFFABCDEF};
    CGdiplusPicture picture(&library);
    LoadPng(picture, 2, 2, PixelFormat32bppARGB, pixels, "deep.png");
    ASSERT_EQ(picture.nGetBitsPerPixel(0), 32);
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatGif);
    CMemoryOut target;
    ASSERT_TRUE(picture.bSaveToStream(target.pGet(), &options, nullptr));
    const Bytes gif = target.Written();
    ASSERT_GT(gif.size(), 6u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 3), "GIF");
    CGdiplusPicture reread(nullptr);
    ASSERT_TRUE(bLoad(reread, gif));
    EXPECT_EQ(Pixel(reread, 0, 0), 0xFF123456u);
    EXPECT_EQ(Pixel(reread, 1, 0), 0xFF654321u);
    EXPECT_EQ(Pixel(reread, 0, 1), 0xFFFFFFFFu);  // clear: keyed out on white
    EXPECT_EQ(Pixel(reread, 1, 1), 0xFFABCDEFu);

    // The file save (the transparent-colour flag set) replaces a longer file whole, with the
    // bytes of the same stream save.
    options.nTransparentColourSet = 1;
    CMemoryOut keyed;
    ASSERT_TRUE(picture.bSaveToStream(keyed.pGet(), &options, nullptr));
    const auto path = folder.Write("deep.gif", Bytes(gif.size() + 500, 'x'));
    CImageDrawParams fileOptions;
    SetSaveFormat(fileOptions, kSaveFormatGif);
    ASSERT_TRUE(picture.bSaveToFile(WidePath(path).c_str(), &fileOptions, nullptr));
    EXPECT_EQ(ReadBytes(path), keyed.Written());

    // Without an image library the codecs write it: the old file is replaced, no temporary
    // file is left.
    CGdiplusPicture orphan(nullptr);
    LoadPng(orphan, 2, 2, PixelFormat32bppARGB, pixels, "orphan.png");
    const auto kept = folder.Write("kept.gif", Bytes{'o', 'l', 'd'});
    const auto before = std::distance(std::filesystem::directory_iterator(folder.Path()),
                                      std::filesystem::directory_iterator());
    EXPECT_TRUE(orphan.bSaveToFile(WidePath(kept).c_str(), &fileOptions, nullptr));
    const Bytes written = ReadBytes(kept);
    ASSERT_GT(written.size(), 6u);
    EXPECT_EQ(std::string(written.begin(), written.begin() + 3), "GIF");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              before);
}

TEST_F(GdiplusPictureSaves, LibraryJpegUnderlaysTheTransparentColour) {
    // Half-transparent red over the transparent colour (green) becomes opaque; clear pixels
    // are keyed out by the library's default drawing and land on white.
    std::vector<ARGB> pixels(64, 0x80FF0000);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[size_t(y * 8 + x)] = 0;
    CGdiplusPicture picture(&library);
    LoadPng(picture, 8, 8, PixelFormat32bppARGB, pixels, "half.png");
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatJpeg);
    SetSaveValue(options, 100);
    SetSaveJpegFlags(options, kSaveJpegThroughLibrary);
    options.transparentColour = 0x00FF00;  // green, as 0x00BBGGRR
    CMemoryOut target;
    ASSERT_TRUE(picture.bSaveToStream(target.pGet(), &options, nullptr));
    CGdiplusPicture reread(nullptr);
    ASSERT_TRUE(bLoad(reread, target.Written()));
    EXPECT_EQ(std::u16string(reread.pGetFormatName()), u"JPG");
    const auto near = [](ARGB a, ARGB b) {
        for (int shift : {0, 8, 16, 24})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12) return false;
        return true;
    };
    EXPECT_TRUE(near(Pixel(reread, 6, 6), 0xFF808000)) << std::hex << Pixel(reread, 6, 6);
    EXPECT_TRUE(near(Pixel(reread, 1, 1), 0xFFFFFFFF)) << std::hex << Pixel(reread, 1, 1);
}

}  // namespace
