// Pages of multi-page files read by GDI+ as frames (selected, drawn, saved), and the picture
// proxy's GDI+ decoder slots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "draw/gdiplus_runtime.h"
#include "draw/model/draw_params.h"
#include "draw/model/image_draw_params.h"
#include "image/pictures/gdiplus_frame_picture.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/library_picture.h"
#include "image/pictures/picture_proxy.h"
#include "image/pictures/save_options.h"
#include "picture_test_support.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "saving_test_support.h"

namespace {

// Three RGB pages (6 x 4, 5 x 3, 4 x 2), each of one colour with a white top-left and a black
// bottom-right pixel.
const std::string kPages = std::string(QX_FIXTURES_DIR) + "/tiff/colour_pages.tif";

// What a page of kPages must show. The index in kPageList is the page index, so a test can select
// a page and look up its expected size and colour with the same number.
struct STPage {
    int32_t nWidth;
    int32_t nHeight;
    COLORREF colour;
};
constexpr STPage kPageList[] = {
    {6, 4, RGB(200, 30, 10)}, {5, 3, RGB(20, 180, 40)}, {4, 2, RGB(10, 40, 220)}};

// Takes one reference by hand for the holding pointer. Pictures handed out by pGetBitmap are
// wrapped without that extra AddRef.
PicturePtr NewPageFrames() {
    PicturePtr picture(new CGdiplusFramePicture(nullptr));
    picture->AddRef();
    return picture;
}

// Turns each byte into one UTF-16 unit, so it is right for ASCII paths only; a multi-byte UTF-8
// character would come out as several wrong units.
std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// Drops the alpha, so that GDI+ pixels compare directly with the COLORREFs read from a GDI bitmap.
COLORREF Rgb(const PackedColour& c) {
    return RGB(c.nRed, c.nGreen, c.nBlue);
}

// The picture drawn at its size on a GDI+ bitmap (kind 4) or a GDI bitmap (kind 1), read back
// as COLORREFs top row first.
std::vector<COLORREF> Drawn(CPicture* picture, int32_t kind) {
    CDrawServices services(nullptr);
    const SIZE size{picture->nGetWidth(), picture->nGetHeight()};
    ContextPtr context(
        services.pCreateBitmapContext(&size, kind, kind == 1 ? draw_services_flags::kGdi : 0));
    std::vector<COLORREF> pixels;
    // An empty result stands for a context that could not be made. Callers therefore check the
    // pixel count before they index.
    if (!context) return pixels;
    CDrawParams params;
    // The target has the picture's own size, so stretched mode still maps one picture pixel to one
    // bitmap pixel and exact colours can be compared.
    params.SetDisplayFlags(CDrawParams::kModeStretched);
    const CDblRect target{0, 0, double(size.cx), double(size.cy)};
    picture->Draw(context.get(), &params, &target, nullptr, nullptr);
    for (int32_t y = 0; y < size.cy; ++y) {
        for (int32_t x = 0; x < size.cx; ++x) {
            // The two kinds are read by different routes, but both end as COLORREFs, so one set of
            // expectations serves both.
            if (kind == 1) {
                pixels.push_back(PixelAt(context.get(), x, y));
            } else {
                const POINT at{x, y};
                PackedColour colour{};
                context->bReadPixel(&at, &colour);
                pixels.push_back(Rgb(colour));
            }
        }
    }
    return pixels;
}

// Pillow's answer to a check over the file `im` (a Python expression); true without Pillow.
bool bPillowAgrees(const Bytes& file, const std::string& check) {
    // The import is tried first, so that a missing Pillow is not taken for a failed check on the
    // file.
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) return true;
    CScratchFolder folder;
    WriteAll(folder.Path("file"), file);
    // The check is pasted into a shell string in double quotes, so its own Python strings must use
    // single quotes. The script leaves with 0 when the check holds; a Python exception, such as
    // for a file Pillow cannot open, also gives a non-zero status and so counts as disagreement.
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image\n"
        "im = Image.open('" +
        folder.Path("file") + "')\nsys.exit(0 if (" + check + ") else 1)\"";
    return std::system(command.c_str()) == 0;
}

}  // namespace

TEST(GdiplusFramePicture, PagesBecomeFramesThatSelectAndDraw) {
    ASSERT_TRUE(bStartGdiplusOnce());
    PicturePtr frames = NewPageFrames();
    ASSERT_TRUE(frames->bLoadFromFile(Wide(kPages).c_str(), 0, nullptr));
    ASSERT_EQ(frames->nGetPageCount(), 3);
    // Not in file order, so a selection must work backwards as well as forwards. The loop ends on
    // page 1, which the out-of-range check further down relies on.
    for (int32_t index : {2, 0, 1}) {
        SCOPED_TRACE(index);
        const STPage& page = kPageList[index];
        ASSERT_TRUE(frames->bSelectPage(index));
        EXPECT_EQ(frames->nGetCurrentPage(), index);
        ASSERT_EQ(frames->nGetWidth(), page.nWidth);
        ASSERT_EQ(frames->nGetHeight(), page.nHeight);
        // Drawn directly on GDI+, and through a conversion on GDI.
        for (int32_t kind : {4, 1}) {
            SCOPED_TRACE(kind);
            const std::vector<COLORREF> pixels = Drawn(frames.get(), kind);
            ASSERT_EQ(pixels.size(), size_t(page.nWidth * page.nHeight));
            EXPECT_EQ(pixels.front(), RGB(255, 255, 255));
            EXPECT_EQ(pixels.back(), RGB(0, 0, 0));
            // Index 1 is the pixel right of the white corner, and width x (height - 1) is the
            // bottom-left one: 6 x 3 = 18 on the first page. Both lie outside the marked corners,
            // so they show the page colour, and a picture drawn upside down or mirrored would fail
            // on the corners.
            EXPECT_EQ(pixels[1], page.colour);
            EXPECT_EQ(pixels[size_t(page.nWidth * (page.nHeight - 1))], page.colour);
        }
    }
    // Out of range keeps the page; loads append to the frames.
    frames->bSelectPage(7);
    // Still the last page chosen in the loop: 7 is neither clamped to page 2 nor taken as a return
    // to page 0.
    EXPECT_EQ(frames->nGetCurrentPage(), 1);
    ASSERT_TRUE(frames->bLoadFromFile(Wide(kPages).c_str(), 0, nullptr));
    EXPECT_EQ(frames->nGetPageCount(), 6);
}

TEST(GdiplusFramePicture, FilesGdiplusCannotReadGiveNoFrames) {
    ASSERT_TRUE(bStartGdiplusOnce());
    // Sixty-four equal bytes that form no image header, so the load has to fail on content and not
    // on an empty buffer.
    const Bytes garbage(64, 0x5A);
    PicturePtr frames = NewPageFrames();
    const STMemoryBytes bytes{garbage.data(), garbage.size()};
    EXPECT_FALSE(frames->bLoadFromMemory(&bytes, 0, nullptr));
    // A failed load leaves the list empty, and the size of an empty list is 0 rather than that of
    // some earlier page.
    EXPECT_EQ(frames->nGetPageCount(), 0);
    EXPECT_EQ(frames->nGetWidth(), 0);
    EXPECT_FALSE(frames->bLoadFromFile(u"/nonexistent/pages.tif", 0, nullptr));
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatTiff);
    CMemoryOut out;
    // With no frame to write, the save reports failure and must leave the stream untouched,
    // without even a file header.
    EXPECT_FALSE(frames->bSaveToStream(out.pGet(), &options, nullptr));
    EXPECT_TRUE(out.Written().empty());
}

TEST(GdiplusFramePicture, BmpSavesTheCurrentPageOnly) {
    ASSERT_TRUE(bStartGdiplusOnce());
    PicturePtr frames = NewPageFrames();
    ASSERT_TRUE(frames->bLoadFromFile(Wide(kPages).c_str(), 0, nullptr));
    // The middle page is chosen because its size differs from both the first and the last, so
    // saving the wrong page shows up in the dimensions.
    ASSERT_TRUE(frames->bSelectPage(1));
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatBmp);
    CMemoryOut out;
    ASSERT_TRUE(frames->bSaveToStream(out.pGet(), &options, nullptr));
    const STDecoded decoded = Decode(out.Written());
    ASSERT_TRUE(decoded.bLoaded);
    EXPECT_EQ(decoded.nWidth, 5);
    EXPECT_EQ(decoded.nHeight, 3);
    EXPECT_EQ(decoded.At(0, 0), 0xFFFFFFFFu);
    // RGB(20, 180, 40) in hexadecimal is 14, B4, 28, here behind an opaque alpha. Pixel (4, 2)
    // below is the bottom-right corner of the 5 x 3 page.
    EXPECT_EQ(decoded.At(1, 0), 0xFF14B428u);
    EXPECT_EQ(decoded.At(4, 2), 0xFF000000u);
}

// Needs the GDI+ picture's page-by-page save through a frame list, which is not in yet.
TEST(GdiplusFramePicture, TiffSavesWriteEveryPage) {
    ASSERT_TRUE(bStartGdiplusOnce());
    PicturePtr frames = NewPageFrames();
    ASSERT_TRUE(frames->bLoadFromFile(Wide(kPages).c_str(), 0, nullptr));
    CScratchFolder folder;
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatTiff);
    ASSERT_TRUE(frames->bSaveToFile(folder.Name("pages.tif").c_str(), &options, nullptr));
    // The saves walk the frames and stay on the last.
    EXPECT_EQ(frames->nGetCurrentPage(), 2);
    const Bytes written = ReadAll(folder.Path("pages.tif"));
    // Pillow's seek returns None, so "or True" keeps the chain of conditions going after the jump
    // to the third page. The sizes and pixels after it belong to that page, whose bottom-right
    // corner is (3, 1).
    EXPECT_TRUE(bPillowAgrees(
        written,
        "im.n_frames == 3 and im.size == (6, 4) and im.getpixel((1, 0)) == (200, 30, 10)"
        " and (im.seek(2) or True) and im.size == (4, 2)"
        " and im.convert('RGB').getpixel((1, 0)) == (10, 40, 220)"
        " and im.convert('RGB').getpixel((3, 1)) == (0, 0, 0)"));
    PicturePtr back = NewPageFrames();
    ASSERT_TRUE(back->bLoadFromFile(folder.Name("pages.tif").c_str(), 0, nullptr));
    EXPECT_EQ(back->nGetPageCount(), 3);
}

TEST(PictureProxyPages, SharedCopySelectingAPageLeavesTheFirstProxyOnItsPage) {
    ASSERT_TRUE(bStartGdiplusOnce());
    CPictureProxy* proxy = new CPictureProxy(nullptr);
    proxy->AddRef();
    PicturePtr held(proxy);
    proxy->SetOptions(true, true, true);
    ASSERT_TRUE(proxy->bLoadFromFile(Wide(kPages).c_str(), 0, nullptr));
    // The copy is a second proxy. Until one of them changes page, the two may stand on the same
    // inner picture.
    PicturePtr copy(proxy->pGetBitmap(0));
    ASSERT_TRUE(copy);
    copy->bSelectPage(1);
    // Selecting a page on the copy has to leave it with an inner picture of its own. If both still
    // shared one, the first proxy would change its page and size along with the copy.
    EXPECT_NE(static_cast<CPictureProxy*>(copy.get())->pGetInner(), proxy->pGetInner());
    EXPECT_EQ(proxy->nGetCurrentPage(), 0);
    EXPECT_EQ(proxy->nGetWidth(), 6);
    const std::vector<COLORREF> pixels = Drawn(proxy, 4);
    // 6 x 4 pixels, the size of the first page; the count is checked before pixel 1 is read.
    ASSERT_EQ(pixels.size(), 24u);
    EXPECT_EQ(pixels[1], kPageList[0].colour);
}

TEST(PictureProxyGdiplus, ConvertsOnceForGdiSurfacesWithStraightColours) {
    ASSERT_TRUE(bStartGdiplusOnce());
    // Half-transparent red and opaque blue over opaque green and clear: in GDI+'s straight and
    // premultiplied forms the same colours.
    struct Case {
        // The bits are written exactly as the format stores them. Red 255 at alpha 128 is
        // 0x80FF0000 straight, and 255 x 128 / 255 = 128 makes it 0x80800000 premultiplied.
        PixelFormat format;
        ARGB pixels[4];
    };
    for (const Case& c : {Case{PixelFormat32bppARGB, {0x80FF0000, 0xFF0000FF, 0xFF00FF00, 0}},
                          Case{PixelFormat32bppPARGB, {0x80800000, 0xFF0000FF, 0xFF00FF00, 0}}}) {
        SCOPED_TRACE(c.format);
        GpBitmap* bitmap = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, c.format, nullptr, &bitmap), Ok);
        BitmapData data{};
        const GpRect whole{0, 0, 2, 2};
        // Locked in the bitmap's own format, so that GDI+ converts nothing and the listed values
        // land unchanged in memory.
        ASSERT_EQ(GdipBitmapLockBits(bitmap, &whole, ImageLockModeWrite, c.format, &data), Ok);
        for (int32_t y = 0; y < 2; ++y) {
            // Rows are reached through the stride and not the width, since GDI+ may pad a row or
            // store it bottom-up with a negative stride.
            auto* row = reinterpret_cast<ARGB*>(static_cast<uint8_t*>(data.Scan0) +
                                                int64_t{y} * data.Stride);
            row[0] = c.pixels[y * 2];
            row[1] = c.pixels[y * 2 + 1];
        }
        GdipBitmapUnlockBits(bitmap, &data);
        CGdiplusPicture* picture = new CGdiplusPicture(nullptr);
        picture->AddRef();
        PicturePtr heldPicture(picture);
        picture->SetImage(bitmap);
        CPictureProxy* proxy = new CPictureProxy(nullptr);
        proxy->AddRef();
        PicturePtr held(proxy);
        proxy->SetInner(picture);
        // The second pass paints the same proxy on a new context. Alpha applied twice would give a
        // red near 64 instead of 128.
        for (int pass = 0; pass < 2; ++pass) {
            ContextPtr context = MakeBitmapContext(2, 2);
            ASSERT_TRUE(context);
            const CDblRect rect{0, 0, 2, 2};
            context->PaintImageInRectEx(proxy, &rect);
            // Over the context's black: red at half strength, once.
            EXPECT_NEAR(GetRValue(PixelAt(context.get(), 0, 0)), 128, 2);
            EXPECT_EQ(PixelAt(context.get(), 1, 0), RGB(0, 0, 255));
            EXPECT_EQ(PixelAt(context.get(), 0, 1), RGB(0, 255, 0));
            EXPECT_EQ(PixelAt(context.get(), 1, 1), RGB(0, 0, 0));
            // Still 1 after the second pass: the converted form is kept by the proxy and used
            // again.
            EXPECT_EQ(proxy->nGetConversionCount(), 1u);
        }
    }
}
