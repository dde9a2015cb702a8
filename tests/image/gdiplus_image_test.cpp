// Images decoded by GDI+ while a library's GDI+ codec switch is on: single-frame streams stay
// GDI+ bitmaps drawn through GDI+ with their colour keys; multi-frame streams are refused so
// that the library's own codecs take them.
#include <gtest/gtest.h>

#include <cstring>

#include "codecs/gdiplus_image.h"
#include "codecs/gdiplus_image_data.h"
#include "display_test_support.h"
#include "foundation/xerror.h"
#include "gdiplus_test_bytes.h"
#include "image/image_facade.h"
#include "image/image_types.h"
#include "image/library/image_library.h"
#include "library_test_support.h"

namespace {

// Loads small streams through a library whose GDI+ codecs are switched on and looks at the image
// behind the facade that comes back. The input is encoded in memory by GDI+ from listed pixels or
// read from fixture files, and the source bitmap is disposed once its bytes exist. Load wraps the
// raw facade so that it is released at the end of a test, and the tests hold it for as long as
// they use its image. Drawing goes through DrawRow, which turns a four-pixel target into colour
// values that can be compared with a list.
struct ReleaseFacade {
    void operator()(IImageFacade* image) const {
        if (image != nullptr) image->Release();
    }
};
using FacadePtr = std::unique_ptr<IImageFacade, ReleaseFacade>;

// Googletest builds a new fixture object for each test, so a test that turns the codecs off does
// so on its own library object, and SetUp turns them on again for the next one.
class GdiplusImages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_library.nSetUseGdiplusCodecs(1), 0);
        ASSERT_EQ(m_library.nGetGdiplusCodecs(), 1);
    }

    // A refused stream gives an empty pointer, so tests check for null before they ask for the
    // image. The error object is optional.
    FacadePtr Load(LPCWSTR name, const Bytes& bytes, CXError* error = nullptr) {
        return FacadePtr(
            m_library.pLoadFromMemoryItf(name, bytes.data(), uint32_t(bytes.size()), error));
    }

    CImageLibrary m_library;
};

TEST_F(GdiplusImages, SingleFramesBecomeGdiplusImagesWithTheirFormatNames) {
    const std::string tiff = QX_FIXTURES_DIR "/tiff/planar.tif";
    struct Case {
        LPCWSTR name;
        Bytes bytes;
        int32_t type;
        int32_t nameId;
    };
    GpBitmap* bitmap = pBitmap(2, 2, PixelFormat32bppARGB, {0xFF0000FF, 0x8000FF00, 0, ~0u});
    const Case cases[] = {
        {u"a.tif", ReadBytes(tiff), kImageTypeTiff, 1093},
        {u"a.png", Encode(bitmap, u"image/png"), kImageTypePng, 3590},
        {u"a.gif", Encode(bitmap, u"image/gif"), kImageTypeGif, 1087},
        {u"a.jpg", Encode(bitmap, u"image/jpeg"), kImageTypeJpeg, 1081},
    };
    // The cases hold encoded bytes by now and no longer need the bitmap.
    GdipDisposeImage(bitmap);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_FALSE(c.bytes.empty());
        FacadePtr image = Load(c.name, c.bytes);
        ASSERT_NE(image, nullptr);
        // The cast is what tells the two routes apart: the library's own codecs give images of
        // another class, for which it yields null.
        auto* gdiplus = dynamic_cast<CGdiplusImage*>(image->pGetImage());
        ASSERT_NE(gdiplus, nullptr);
        EXPECT_EQ(gdiplus->nGetTypeId(), c.type);
        EXPECT_EQ(gdiplus->nGetFormatNameId(), c.nameId);
        EXPECT_EQ(gdiplus->pGetData()->nGetKind(), kImageDataGdiplus);
        // Data of this kind does not count as equal even when compared with itself, so equality
        // cannot be used to find out whether two images share it.
        EXPECT_FALSE(gdiplus->pGetData()->bEquals(gdiplus->pGetData()));
    }
}

TEST_F(GdiplusImages, AnimatedGifIsRefusedAndTheOwnCodecTakesIt) {
    const Bytes gif = ReadBytes(QX_FIXTURES_DIR "/gif/pillow_anim.gif");
    ASSERT_FALSE(gif.empty());
    // Handed to the load so that the refusal can be told from other failures by its error number.
    CXError error(kModuleNumber);
    EXPECT_EQ(Load(u"anim.gif", gif, &error), nullptr);
    EXPECT_EQ(error.nGetErrorNumber(), kErrorImageNotLoaded);

    // The same bytes and the same library object, with only the switch changed, so the switch
    // alone decides who decodes the file.
    m_library.nSetUseGdiplusCodecs(0);
    FacadePtr own = Load(u"anim.gif", gif);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(dynamic_cast<CGdiplusImage*>(own->pGetImage()), nullptr);
    EXPECT_EQ(own->pGetImage()->nGetTypeId(), kImageTypeGif);
}

TEST_F(GdiplusImages, ResolutionAsGdiplusReportsIt) {
    for (const REAL dpi : {96.0f, 150.0f}) {
        GpBitmap* bitmap = pBitmap(1, 1, PixelFormat24bppRGB, {0xFF123456});
        GdipBitmapSetResolution(bitmap, dpi, dpi);
        FacadePtr image = Load(u"a.png", Encode(bitmap, u"image/png"));
        GdipDisposeImage(bitmap);
        ASSERT_NE(image, nullptr);
        int32_t x = 0, y = 0;
        EXPECT_TRUE(image->pGetImage()->bGetResolution(&x, &y));
        // PNG keeps whole pixels per metre, so 96 dpi, or 3779.5 per metre, does not survive
        // exactly: 3780 reads back as 96.01. The image reports whole dots per inch.
        EXPECT_EQ(x, int32_t(dpi));
        EXPECT_EQ(y, int32_t(dpi));
    }
    // An image without data has no resolution to give and must say so.
    CGdiplusImage empty(nullptr, kImageTypePng);
    int32_t x = 0, y = 0;
    EXPECT_FALSE(empty.bGetResolution(&x, &y));
}

// Draws the image at (0, 0) of a 4 x 1 white target with the display mode and transparency.
std::vector<uint32_t> DrawRow(CImage* image, uint32_t mode, int32_t transparency) {
    STDisplayParams params;
    params.p->SetDisplayFlags(mode);
    params.p->SetTransparencyMode(transparency);
    image->SetDrawParameters(params.p);
    const RECT display{0, 0, 4, 1};
    image->bSetDisplayRect(&display);
    CLetterTarget target(4, 1, 'W');
    image->Draw(target.hDc());
    // Taken off before params goes out of scope, so the image keeps no parameters from one call to
    // the next.
    image->SetDrawParameters(nullptr);
    std::vector<uint32_t> row;
    for (int32_t x = 0; x < 4; ++x) {
        const uint8_t* p = target.pPixel(x, 0);
        // The target stores blue first. Packed this way a pixel reads as 0xRRGGBB, and its fourth
        // byte is left out.
        row.push_back(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
    return row;
}

TEST_F(GdiplusImages, MagentaIsKeyedOnlyWithoutAnAlphaChannel) {
    // The same opaque pixels go into both files, so only the presence of an alpha channel differs
    // between them.
    const std::vector<ARGB> pixels = {0xFFFF00FF, 0xFF0000FF, 0xFFFF00FF, 0xFF00FF00};
    GpBitmap* opaque = pBitmap(4, 1, PixelFormat24bppRGB, pixels);
    GpBitmap* alpha = pBitmap(4, 1, PixelFormat32bppARGB, pixels);
    FacadePtr rgb = Load(u"a.png", Encode(opaque, u"image/png"));
    FacadePtr rgba = Load(u"b.png", Encode(alpha, u"image/png"));
    GdipDisposeImage(opaque);
    GdipDisposeImage(alpha);
    ASSERT_NE(rgb, nullptr);
    ASSERT_NE(rgba, nullptr);
    // Makes sure the PNG round trip kept one image without alpha and one with it; otherwise the
    // comparison below would prove nothing.
    ASSERT_FALSE(rgb->pGetImage()->bHasAlphaChannel());
    ASSERT_TRUE(rgba->pGetImage()->bHasAlphaChannel());

    // Where magenta is keyed out, the white of the target stays visible.
    const std::vector<uint32_t> keyed = {0xFFFFFF, 0x0000FF, 0xFFFFFF, 0x00FF00};
    const std::vector<uint32_t> shown = {0xFF00FF, 0x0000FF, 0xFF00FF, 0x00FF00};
    EXPECT_EQ(DrawRow(rgb->pGetImage(), 1, kTransparencyKeyColour), keyed);
    EXPECT_EQ(DrawRow(rgb->pGetImage(), 1, kTransparencyNone), shown);
    EXPECT_EQ(DrawRow(rgba->pGetImage(), 1, kTransparencyKeyColour), shown);
}

TEST_F(GdiplusImages, DisplayModes) {
    GpBitmap* bitmap = pBitmap(2, 1, PixelFormat24bppRGB, {0xFFFF0000, 0xFF0000FF});
    FacadePtr image = Load(u"a.png", Encode(bitmap, u"image/png"));
    GdipDisposeImage(bitmap);
    ASSERT_NE(image, nullptr);
    CImage* gdiplus = image->pGetImage();
    const uint32_t white = 0xFFFFFF, red = 0xFF0000, blue = 0x0000FF;
    // The image is two pixels wide on a target of four. Mode 2 centres it, starting at (4 - 2) / 2
    // = 1, and mode 4 repeats it from the left edge.
    struct Case {
        uint32_t mode;
        std::vector<uint32_t> row;
    };
    for (const Case& c : {
             Case{1, {red, blue, white, white}},
             Case{0, {red, blue, white, white}},    // 0 is natural
             Case{100, {red, blue, white, white}},  // and so is 100
             Case{2, {white, red, blue, white}}, Case{4, {red, blue, red, blue}},
             Case{23, {white, white, white, white}},  // unknown modes draw nothing
         }) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(DrawRow(gdiplus, c.mode, kTransparencyNone), c.row);
    }
    // Only the ends are compared, because the inner pixels of a stretched image may be blends of
    // red and blue.
    const std::vector<uint32_t> stretched = DrawRow(gdiplus, 3, kTransparencyNone);
    EXPECT_EQ(stretched.front(), red);
    EXPECT_EQ(stretched.back(), blue);
}

TEST_F(GdiplusImages, ClonesShareTheBitmap) {
    GpBitmap* bitmap = pBitmap(2, 1, PixelFormat24bppRGB, {0xFFFF0000, 0xFF0000FF});
    FacadePtr image = Load(u"a.png", Encode(bitmap, u"image/png"));
    GdipDisposeImage(bitmap);
    ASSERT_NE(image, nullptr);
    ImagePtr clone(image->pGetImage()->pClone());
    ASSERT_NE(clone, nullptr);
    // The clone points to the very same data object, so cloning copies no pixels.
    EXPECT_EQ(clone->pGetData(), image->pGetImage()->pGetData());
    SIZE size{};
    clone->GetSize(&size);
    EXPECT_EQ(size.cx, 2);
    EXPECT_EQ(size.cy, 1);
    EXPECT_EQ(clone->nGetBitsPerPixel(), 24);
}

}  // namespace
