// The image root and its facade: reference counts, frame rectangles of image strips,
// transparency rules, decoded pixels handed to an image, and the raster bodies.
#include <gtest/gtest.h>

#include <string>

#include "draw/model/draw_params.h"
#include "foundation/xerror.h"
#include "foundation/xstring.h"
#include "image/dib_geometry.h"
#include "image/image_facade.h"
#include "image/image_pixel_view.h"
#include "image_test_support.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

// A 24-bit image of the size, black.
ImagePtr BlankImage(int32_t width, int32_t height) {
    // Rows are padded to whole 32-bit words, so a width of 2 takes 8 bytes, not 6, and a 2 x 2
    // image 16. The height must not be negative: in this product it would turn into a huge
    // unsigned count.
    const size_t bytes = static_cast<size_t>(nDibStride(width, 24, 1)) * height;
    return MakeImage(pMakeDib(width, height, 24, {}, std::vector<uint8_t>(bytes), 0));
}

// Draw parameters held by the image (its reference) and by the test.
struct STParams {
    // Construction gives the test one reference, which the destructor drops. In the tests below
    // the struct is declared after the image and so goes first, leaving the image's own reference
    // to keep the parameters alive. Don't copy the struct: both copies would release the same
    // pointer.
    CDrawParamsRef* p = new CDrawParamsRef();
    ~STParams() { p->Release(); }
};

TEST(ImageFacade, SharesTheImageCount) {
    ImagePtr image = BlankImage(2, 2);
    IImageFacade* first = image->pGetInterface();
    IImageFacade* second = image->pGetInterface();
    EXPECT_EQ(first, second);
    // One reference from the ImagePtr and one from each pGetInterface call, though both calls
    // return the same facade.
    EXPECT_EQ(image->nGetRefCount(), 3);
    first->Release();
    // Release2 lowers the same count as Release, so the two calls bring it from 3 back to 1.
    second->Release2();
    EXPECT_EQ(image->nGetRefCount(), 1);
    // The facade is used after its own references are gone; this works because the ImagePtr still
    // holds the image behind it.
    EXPECT_EQ(first->pGetImage(), image.get());
    SIZE size = {0, 0};
    first->GetSize(&size);
    EXPECT_EQ(size.cx, 2);
    EXPECT_NE(first->nGetDataId(), 0u);
}

TEST(ImageFacade, CloneAndDuplicateKeepTheirOwnCounts) {
    ImagePtr image = BlankImage(3, 2);
    image->SetTransparency(kTransparencyColour, 0x123456);
    IImageFacade* clone = image->pCloneInterface();
    ASSERT_NE(clone, nullptr);
    // The clone is a separate image with its own count, so releasing it leaves the count of the
    // source image alone.
    EXPECT_EQ(clone->pGetImage()->nGetRefCount(), 1);
    EXPECT_EQ(clone->pGetImage()->pGetData(), image->pGetData());  // shared block
    EXPECT_EQ(clone->pGetImage()->nGetOwnTransparentColour(), 0x123456u);
    IImageFacade* copy = image->pDuplicateInterface();
    ASSERT_NE(copy, nullptr);
    // A duplicate differs from a clone here: its data block sits at another address but compares
    // equal in content.
    EXPECT_NE(copy->pGetImage()->pGetData(), image->pGetData());
    EXPECT_TRUE(copy->pGetImage()->pGetData()->bEquals(image->pGetData()));
    clone->Release();
    copy->Release();
    // Back to 1 because the clone gave up its reference to the shared block, while the duplicate's
    // block was never counted here.
    EXPECT_EQ(image->pGetData()->nGetRefCount(), 1);
}

TEST(ImageFrames, FrameRectangleOfAStrip) {
    struct STCase {
        int32_t columns, rows, frame;
        RECT source;
        RECT expected;
    };
    // In the first case frames are 100 x 50, and 5 % 4 = 1 and 5 / 4 = 1 give the origin (100,
    // 50). In the second, 9 / 4 = 2 is past the last row and becomes 1. In the third, the step is
    // 200 / 2 = 100, so left is 10 + 100 = 110 and the source's width of 50 puts right at 160.
    const STCase cases[] = {
        // 4 x 2 grid on 400 x 100: frame 5 is column 1, row 1.
        {4, 2, 5, {0, 0, 400, 100}, {100, 50, 200, 100}},
        // Beyond the grid: the last row.
        {4, 2, 9, {0, 0, 400, 100}, {100, 50, 200, 100}},
        // A partial source: frames the source's size, origins stepping by the whole grid.
        {2, 1, 1, {10, 10, 60, 40}, {110, 10, 160, 40}},
    };
    for (const STCase& c : cases) {
        // The image size is picked from the source's right edge, so a new case needs an edge of
        // 400 for the large image or gets the 200 x 100 one.
        ImagePtr image = c.source.right == 400 ? BlankImage(400, 100) : BlankImage(200, 100);
        STParams params;
        params.p->SetFrameGrid(c.columns, c.rows);
        // The table counts frames from 0 while the setter is given one more, so frame 5 is passed
        // as 6.
        params.p->nSetCurrentFrame(c.frame + 1);
        image->SetDrawParameters(params.p);
        image->SetSourceRect(&c.source);
        // Grid, current frame and source rectangle are all in place before this call, which
        // derives the frame rectangle read below.
        image->ComputeFrameRect();
        const RECT& frame = image->rGetFrameSourceRect();
        EXPECT_EQ(frame.left, c.expected.left);
        EXPECT_EQ(frame.top, c.expected.top);
        EXPECT_EQ(frame.right, c.expected.right);
        EXPECT_EQ(frame.bottom, c.expected.bottom);
    }
}

TEST(ImageTransparency, DrawParametersDecideUnlessTheySayImage) {
    ImagePtr image = BlankImage(2, 2);
    EXPECT_EQ(image->nGetTransparencyMode(), kTransparencyNone);
    image->SetTransparency(kTransparencyColour, 0x00FF00);
    image->SetTransparency(kTransparencyColour, kColourNotGiven);  // colour kept
    EXPECT_EQ(image->nGetOwnTransparentColour(), 0x00FF00u);
    STParams params;
    image->SetDrawParameters(params.p);
    EXPECT_EQ(image->nGetTransparencyMode(), 2);  // the parameters' default
    // This value hands the decision back to the image, so its own mode and colour count again
    // although the parameters stay attached.
    params.p->SetTransparencyMode(CDrawParams::kTransparencyImage);
    EXPECT_EQ(image->nGetTransparencyMode(), kTransparencyColour);
    uint32_t colour = 0;
    image->nGetTransparentColor(&colour);
    EXPECT_EQ(colour, 0x00FF00u);
    EXPECT_TRUE(image->bNeedsBackground());
}

TEST(ImageLayout, AlignmentMovesOnlyTheOrigin) {
    ImagePtr image = BlankImage(2, 2);
    STParams params;
    params.p->SetDisplayFlags(CDrawParams::kModeNatural | 0x30000 | 0x40000);
    image->SetDrawParameters(params.p);
    const RECT display = {0, 0, 100, 50};
    EXPECT_TRUE(image->bSetDisplayRect(&display));
    // The 20 x 10 picture lies in a 100 x 50 area: left becomes (100 - 20) / 2 = 40 and top 50 -
    // 10 = 40. Right stays at 100, so the rectangle shrinks instead of moving as a whole.
    image->AlignDisplayRect(20, 10);
    EXPECT_EQ(image->rGetDisplayRect().top, 40);  // bottom, not centred
    EXPECT_EQ(image->rGetDisplayRect().left, 40);
    EXPECT_EQ(image->rGetDisplayRect().right, 100);
}

TEST(ImageLayout, SameDisplayRectangleChangesNothing) {
    ImagePtr image = BlankImage(2, 2);
    IImageFacade* facade = image->pGetInterface();
    const RECT display = {1, 2, 30, 40};
    EXPECT_TRUE(facade->bSetDisplayRect(&display));
    facade->SetClipRoundRect(&display, 5, 6);
    // False means nothing changed. The radii 5 and 6 read back below show that an equal rectangle
    // also leaves the rounded clip as it was.
    EXPECT_FALSE(facade->bSetDisplayRect(&display));
    RECT clip{};
    int32_t rx = 0;
    int32_t ry = 0;
    facade->GetClipRoundRect(&clip, &rx, &ry);
    EXPECT_EQ(rx, 5);
    EXPECT_EQ(ry, 6);
    facade->Release();
}

TEST(ImageSaving, ImagesThatCannotSaveReport250006) {
    ImagePtr image = BlankImage(2, 2);
    CXError error;
    EXPECT_FALSE(image->bSaveFromDib(nullptr, nullptr, nullptr, &error));
    // The failure is told twice, by the false return and by the number left in the caller's error
    // object.
    EXPECT_EQ(error.nGetErrorNumber(), 250006u);
    EXPECT_FALSE(image->bSaveWithMetadata(nullptr, nullptr, nullptr));
}

TEST(ImageInfo, InfoTextGivesTheFrameSize) {
    ImagePtr image = BlankImage(400, 50);
    // Four columns and one row make the reported size 400 / 4 = 100 by 50 / 1 = 50, not that of
    // the whole strip.
    image->SetFrameCounts(4, 1);
    CXString text;
    image->GetInfoText(text);
    // No message store answers the format's name here: the name is empty.
    EXPECT_EQ(std::u16string(text.pGetText()), u"\t100\t50\t24");
}

TEST(DibImage, SetDibDataCopiesAndCompletesTheRows) {
    ImagePtr image(new CDibImage(nullptr));
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = 4;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = 24;
    const uint8_t rows[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // one row of two
    // The header describes two rows of 4 * 3 = 12 bytes, 24 in all, but 12 are supplied. Byte 11
    // is thus the last one copied, and bytes 12 to 23 are filled with zeros.
    ASSERT_TRUE(image->bSetDibData(reinterpret_cast<const BITMAPINFO*>(&header), 40, rows,
                                   sizeof(rows), nullptr, 24, false));
    auto* raster = static_cast<CDibImage*>(image.get());
    CDibData* data = raster->pGetDibData();
    ASSERT_NE(data, nullptr);
    // A codec's short block is completed, so that every described row can be read.
    EXPECT_EQ(data->nGetBitsBytes(), 24u);
    EXPECT_EQ(data->pGetBits()[11], 12);
    EXPECT_EQ(data->pGetBits()[23], 0);
    EXPECT_EQ(data->nGetWidth(), 4);
    CImagePixelView view;
    ASSERT_TRUE(image->bGetPixelBuffer(&view));
    EXPECT_EQ(view.nStride, 12);
    EXPECT_EQ(view.nKind, 7);
    // A header shorter than a BITMAPINFOHEADER is refused.
    EXPECT_FALSE(image->bSetDibData(reinterpret_cast<const BITMAPINFO*>(&header), 12, rows,
                                    sizeof(rows), nullptr, 24, false));
}

TEST(DibImage, ResolutionAndNeutralAnswersWithoutData) {
    ImagePtr empty(new CDibImage(nullptr));
    // Starting at 9 shows that GetSize writes zeros for an image without data instead of leaving
    // the caller's values alone.
    SIZE size = {9, 9};
    empty->GetSize(&size);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(empty->nGetBitsPerPixel(), 0);
    EXPECT_FALSE(empty->bGetResolution(nullptr, nullptr));
    EXPECT_EQ(empty->pGetPalette(), nullptr);
    EXPECT_EQ(empty->pDuplicate(), nullptr);
    CImagePixelView view;
    EXPECT_FALSE(empty->bGetPixelBuffer(&view));

    CDibData* data = pMakeDib(2, -2, 24, {}, std::vector<uint8_t>(16), 0);
    // 3780 pixels per metre times 0.0254 metres per inch is 96.012, which is reported as 96.
    data->pGetHeader()->bmiHeader.biXPelsPerMeter = 3780;
    ImagePtr image = MakeImage(data);
    int32_t dpi = 0;
    // Either output may be left out: here the second pointer is null and the first is still
    // filled.
    ASSERT_TRUE(image->bGetResolution(&dpi, nullptr));
    EXPECT_EQ(dpi, 96);
    image->GetSize(&size);
    EXPECT_EQ(size.cy, 2);  // top-down rows count as their absolute height
}

TEST(DibImage, KeyColourInAPaletteWithoutBlack) {
    // An 8-bit DIB whose palette has no black: the key entry itself turns black.
    CDibData* data = pMakeDib(4, 1, 8, {0xFF00FF, 0x00FF00}, {0, 1, 0, 1}, 0);
    ImagePtr image = MakeImage(data);
    static_cast<CDibImage*>(image.get())->KeyColourToBlack(0xFF00FF);
    // A palette entry is stored as blue, green, red and a reserved byte, so read as a
    // little-endian word it has the form 0x00RRGGBB.
    const uint32_t* table = reinterpret_cast<const uint32_t*>(image->pGetPalette());
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], 0x00FF00u);
    // The pixel keeps index 0; it turns black through its changed palette entry, not through a new
    // index.
    EXPECT_EQ(data->pGetBits()[0], 0);

    // With black in the palette the pixels move to it instead.
    CDibData* withBlack = pMakeDib(4, 1, 8, {0x00FF00, 0xFF00FF, 0x000000}, {0, 1, 1, 0}, 0);
    ImagePtr keyed = MakeImage(withBlack);
    static_cast<CDibImage*>(keyed.get())->KeyColourToBlack(0xFF00FF);
    // The key is entry 1 and black is entry 2, so pixel 1 goes from 1 to 2, while pixel 0, which
    // is green, keeps its index.
    EXPECT_EQ(withBlack->pGetBits()[1], 2);
    EXPECT_EQ(withBlack->pGetBits()[0], 0);
}

TEST(DibImage, DeviceBitmapFromTheDib) {
    std::vector<uint8_t> rows(16);
    rows[0] = 0xFF;  // blue bottom-left pixel
    ImagePtr image = MakeImage(pMakeDib(2, 2, 24, {}, rows, 0));
    HBITMAP bitmap = image->hGetBitmap();
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectW(bitmap, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 2);
    // The test sets no source rectangle itself; it covers the full width once the bitmap has been
    // made.
    EXPECT_EQ(image->rGetSourceRect().right, 2);
    EXPECT_EQ(image->hGetBitmap(), bitmap);  // made once
}

}  // namespace

namespace {

TEST(DibImage, MaskPlaneBlacksItsPixels) {
    // A 2 x 1 24-bit row (white, white) followed by its AND mask: the left pixel transparent.
    std::vector<uint8_t> rows = {255,  255, 255, 255, 255, 255, 0, 0,  // colour row
                                 0x80, 0,   0,   0};                   // mask row
    CDibData* data = pMakeDib(2, 1, 24, {}, rows, 8);
    // The colour row has 6 bytes padded to 8, so the mask starts at offset 8. Its top bit stands
    // for the leftmost pixel, which makes 0x80 mark the left one.
    data->SetMaskPlane(8, false);
    ImagePtr image = MakeImage(data);
    auto* raster = static_cast<CDibImage*>(image.get());
    HBITMAP bitmap = raster->hGetBitmap();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(raster->hGetMaskBitmap(), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // This pixel was white in the colour row; the mask bit turned it black, while its unmarked
    // neighbour stays white.
    EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(GetPixel(dc, 1, 0) & 0xFFFFFF, 0xFFFFFFu);
    SelectObject(dc, old);
    DeleteDC(dc);
}

}  // namespace

namespace {

TEST(DibImage, MaskOfTheTopLeftColour) {
    // A device bitmap: red at (0, 0), green at (1, 0).
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 1);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    SetPixel(dc, 1, 0, RGB(0, 255, 0));
    // GDI lets a bitmap be selected into one device context at a time, so it is taken out before
    // the image gets it.
    SelectObject(dc, old);

    ImagePtr image(new CDibImage(nullptr));
    auto* raster = static_cast<CDibImage*>(image.get());
    raster->AttachBitmap(bitmap);
    SIZE size = {0, 0};
    image->GetSize(&size);
    EXPECT_EQ(size.cx, 2);
    EXPECT_EQ(image->rGetSourceRect().right, 2);

    // The colour passed is 0, yet the red pixel is the one masked: in this mode the key comes from
    // the pixel at (0, 0).
    raster->BuildMask(dc, kTransparencyTopLeft, 0);
    ASSERT_NE(raster->hGetMaskBitmap(), nullptr);
    EXPECT_EQ(raster->nGetMaskMode(), kTransparencyTopLeft);
    old = SelectObject(dc, raster->hGetDeviceBitmap());
    EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, 0u);  // keyed pixel blacked
    EXPECT_EQ(GetPixel(dc, 1, 0) & 0xFFFFFF, RGB(0, 255, 0));
    // The return value is dropped on purpose, since old already holds the context's original
    // bitmap, which must be put back before DeleteDC.
    SelectObject(dc, raster->hGetMaskBitmap());
    EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, 0xFFFFFFu);  // 1: transparent
    EXPECT_EQ(GetPixel(dc, 1, 0) & 0xFFFFFF, 0u);
    SelectObject(dc, old);
    DeleteDC(dc);
}

TEST(RenderedBitmapCache, EmptyingDeletesTheBitmaps) {
    CRenderedBitmapCache cache;
    STRenderedKey key{};
    key.nModeWord = 3;
    key.displayRect = {0, 0, 10, 10};
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 1, nullptr);
    // The second handle is null, so an entry may be stored with one bitmap. The test does not
    // delete the bitmap itself, as Clear does so below.
    ASSERT_TRUE(cache.bAdd(key, {bitmap, nullptr}));
    STRenderedBitmaps found{};
    ASSERT_TRUE(cache.bFind(key, &found));
    EXPECT_EQ(found.hBitmap, bitmap);
    // The rectangle is unchanged, so the miss shows that the mode word alone is enough to tell two
    // entries apart.
    key.nModeWord = 4;
    EXPECT_FALSE(cache.bFind(key, &found));
    cache.Clear();
    EXPECT_EQ(cache.nGetCount(), 0);
    EXPECT_EQ(GetObjectType(bitmap), 0u);  // deleted
}

}  // namespace

namespace {

TEST(DibImage, StripOfSeveralRowsMakesTheCurrentRowOnly) {
    // 1 x 4 pixels, top to bottom red, green, blue, white, as two frame rows of 1 x 2.
    const std::vector<uint8_t> rows = {255, 255, 255, 0, 255, 0, 0,   0,  // white, blue (bottom up)
                                       0,   255, 0,   0, 0,   0, 255, 0};  // green, red
    ImagePtr image = MakeImage(pMakeDib(1, 4, 24, {}, rows, 0));
    auto* raster = static_cast<CDibImage*>(image.get());
    image->SetFrameCounts(1, 2);
    // Rows 2 and 3 from the top are blue and white, although their bytes come first in the
    // bottom-up data.
    image->SetFrameSourceRect({0, 2, 1, 4});  // the second row
    HDC screen = GetDC(nullptr);  // a memory DC's compatible bitmaps would be monochrome
    ASSERT_TRUE(raster->bCreateBitmap(screen, false));
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectW(raster->hGetDeviceBitmap(), sizeof(info), &info), 0);
    // The bitmap has the 2 rows of the current frame row, not the 4 of the strip.
    EXPECT_EQ(info.bmHeight, 2);
    HGDIOBJ old = SelectObject(dc, raster->hGetDeviceBitmap());
    EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 0, 1) & 0xFFFFFF, RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    // The frame rectangle moves from 2..4 to 0..2 to match the smaller bitmap; with the old values
    // it would lie below the bitmap's last row.
    EXPECT_EQ(image->rGetFrameSourceRect().top, 0);
    EXPECT_EQ(image->rGetFrameSourceRect().bottom, 2);
}

}  // namespace
