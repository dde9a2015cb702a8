// Thumbnails of the image library: the box each display mode gives, the pixels drawn into it,
// the source's own format in the "Thumb" stream (decoded back), the stream handed out or
// reused, and the refusals.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "draw/model/draw_params.h"
#include "foundation/memory_stream.h"
#include "foundation/xerror.h"
#include "image/image.h"
#include "image/image_facade.h"
#include "image/image_types.h"
#include "image/library/image_library.h"
#include "library_test_support.h"

namespace {

// Lets a FacadePtr own exactly one reference: its end calls Release instead of delete, as other
// holders may remain.
struct FacadeRelease {
    void operator()(IImageFacade* facade) const {
        if (facade != nullptr) facade->Release();
    }
};
using FacadePtr = std::unique_ptr<IImageFacade, FacadeRelease>;

struct StreamRelease {
    void operator()(CXMemoryStream* stream) const {
        if (stream != nullptr) stream->Release();
    }
};
using StreamPtr = std::unique_ptr<CXMemoryStream, StreamRelease>;

// Colours are 0xRRGGBB. K and M are not black and magenta: their three channels all differ, so
// swapped or lost channels show up in a comparison.
constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, K = 0x102030;
constexpr uint32_t W = 0xFFFFFF, Y = 0xFFFF00, C = 0x00FFFF, M = 0x804020;
constexpr uint32_t kWhite = 0xFFFFFF;

// 4 x 2, every pixel its own colour.
constexpr int32_t kWidth = 4;
constexpr int32_t kHeight = 2;
// Rows run top first, so a picture drawn upside down or mirrored differs from this list.
const std::vector<uint32_t> kPixels = {R, G, B, K,  //
                                       W, Y, C, M};

// Each source pixel as a block of factor x factor pixels.
std::vector<uint32_t> Enlarged(int32_t factor) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < kHeight * factor; ++y)
        for (int32_t x = 0; x < kWidth * factor; ++x)
            out.push_back(kPixels[size_t(y / factor) * kWidth + x / factor]);
    return out;
}

// A part of a top-first picture.
std::vector<uint32_t> Cut(const std::vector<uint32_t>& pixels, int32_t width, int32_t left,
                          int32_t top, int32_t cutWidth, int32_t cutHeight) {
    // width is the row length of the whole picture, not of the cut, and the cut has to lie inside
    // the picture since nothing is clipped here.
    std::vector<uint32_t> out;
    for (int32_t y = top; y < top + cutHeight; ++y)
        for (int32_t x = left; x < left + cutWidth; ++x)
            out.push_back(pixels[size_t(y) * width + x]);
    return out;
}

Bytes StreamBytes(CXMemoryStream* stream) {
    const auto* data = stream->pGetData();
    // Returns a copy, so the bytes stay as they were when the stream is written again.
    return Bytes(data, data + stream->nGetSize());
}

class Thumbnails : public testing::Test {
protected:
    FacadePtr Load(const char16_t* name, const Bytes& bytes) {
        // The smart pointer takes over the returned reference. A failed load leaves it null, which
        // is why the tests assert on it before use.
        return FacadePtr(
            m_library.pLoadFromMemoryItf(name, bytes.data(), uint32_t(bytes.size()), nullptr));
    }
    FacadePtr LoadBmp() { return Load(u"source.bmp", EncodeBmp24(kWidth, kHeight, kPixels)); }
    // The stream's content decoded back by the library.
    FacadePtr Decode(CXMemoryStream* stream) {
        const Bytes bytes = StreamBytes(stream);
        return FacadePtr(
            m_library.pLoadFromMemoryItf(u"", bytes.data(), uint32_t(bytes.size()), nullptr));
    }

    // Each test gets its own library. Facades are locals of the test body, so they are released
    // before this member is destroyed.
    CImageLibrary m_library;
};

TEST_F(Thumbnails, EachModeGivesItsBoxAndPixels) {
    const std::vector<uint32_t> doubled = Enlarged(2);
    // Built with remainders from the 4 x 2 image: the top row is R G B K R G, and the third row
    // repeats the first.
    std::vector<uint32_t> tiled;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 6; ++x)
            tiled.push_back(kPixels[size_t(y % kHeight) * kWidth + x % kWidth]);
    struct Case {
        const char* what;
        int32_t mode;
        SIZE asked;
        SIZE given;
        std::vector<uint32_t> pixels;
    };
    // The proportional fit into 8 x 8 takes the smaller factor, min(8 / 4, 8 / 2) = 2, and shrinks
    // the box to 8 x 4. The fill of 4 x 4 takes the larger, max(4 / 4, 4 / 2) = 2, and keeps only
    // the left 4 columns of the 8 x 4 result, so the cut is not centred.
    const Case cases[] = {
        {"natural in a larger box keeps the image's size", 1, {10, 10}, {4, 2}, kPixels},
        {"natural in a smaller box is cut at the top left",
         1,
         {3, 1},
         {3, 1},
         Cut(kPixels, kWidth, 0, 0, 3, 1)},
        {"natural centred keeps the image's size", 2, {9, 7}, {4, 2}, kPixels},
        {"centring flags of the mode are cleared", 1 | 0x50000, {10, 10}, {4, 2}, kPixels},
        {"stretched fills the box", 3, {8, 4}, {8, 4}, doubled},
        {"proportional fit takes the image's proportions", 5, {8, 8}, {8, 4}, doubled},
        {"centred proportional fit is saved from its box", 6, {8, 8}, {8, 4}, doubled},
        {"proportional fill is cut to the box", 7, {4, 4}, {4, 4}, Cut(doubled, 8, 0, 0, 4, 4)},
        {"tiled repeats the image from the top left", 4, {6, 3}, {6, 3}, tiled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FacadePtr image = LoadBmp();
        ASSERT_TRUE(image);
        // The size goes both ways: it enters as the box asked for and comes back as the size of
        // the thumbnail, so each case works on a copy.
        SIZE size = c.asked;
        // A null pointer asks the library to make the stream itself; the reference it hands out
        // passes to the StreamPtr below.
        CXMemoryStream* raw = nullptr;
        ASSERT_TRUE(m_library.pMakeThumbnail(image.get(), &size, c.mode, 8, &raw, nullptr));
        StreamPtr stream(raw);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->nGetRefCount(), 1) << "handed out with one reference";
        EXPECT_EQ(size.cx, c.given.cx);
        EXPECT_EQ(size.cy, c.given.cy);
        const Bytes bytes = StreamBytes(stream.get());
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes[0], 'B') << "a BMP source gives a BMP thumbnail, whatever was asked";
        EXPECT_EQ(bytes[1], 'M');
        // Reading the result back checks the pixels that were saved, not just the size the call
        // reported.
        FacadePtr decoded = Decode(stream.get());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->nGetTypeId(), kImageTypeBmp);
        const STPixels shown = RenderFacade(decoded.get());
        EXPECT_EQ(shown.nWidth, c.given.cx);
        EXPECT_EQ(shown.nHeight, c.given.cy);
        EXPECT_EQ(shown.pixels, c.pixels);
    }
}

TEST_F(Thumbnails, ImageKeepsTheModeAndBoxOfItsThumbnail) {
    FacadePtr image = LoadBmp();
    ASSERT_TRUE(image);
    // Makes sure that the parameters found below come from the thumbnail call and not from
    // loading.
    ASSERT_EQ(image->pGetImage()->pGetDrawParameters(), nullptr) << "loaded without parameters";
    // The second value is what remains as display flags: mode 6 is kept as 3, its box being
    // already fitted, and 2 loses its extra flag bits. The natural mode has to run last, because
    // the checks after the loop read the rectangle it leaves.
    for (const auto& [mode, kept] : {std::pair{6, 3u}, std::pair{2 | 0x80000, 2u}}) {
        SCOPED_TRACE(mode);
        // Set anew in each round, since the call before has overwritten it with the thumbnail's
        // size.
        SIZE size = {8, 8};
        CXMemoryStream* raw = nullptr;
        ASSERT_TRUE(m_library.pMakeThumbnail(image.get(), &size, mode, 1, &raw, nullptr));
        StreamPtr stream(raw);
        CDrawParamsRef* params = image->pGetDrawParameters();
        ASSERT_NE(params, nullptr) << "parameters are made and attached";
        EXPECT_EQ(params->nGetDisplayFlags(), kept);
        // The getter hands out a reference of its own, so it has to be given back here.
        params->Release();
        RECT display{};
        image->GetDisplayRect(&display);
        // The rectangle has the size of the thumbnail, 8 x 4 and then 4 x 2, not that of the box
        // asked for.
        EXPECT_EQ(display.right - display.left, size.cx);
        EXPECT_EQ(display.bottom - display.top, size.cy);
    }
    RECT display{};
    image->GetDisplayRect(&display);
    // Half of the free space on each axis: (8 - 4) / 2 = 2 across and (8 - 2) / 2 = 3 down. The
    // returned thumbnail is still only 4 x 2; the offset lives in the image's display rectangle.
    EXPECT_EQ(display.left, 2) << "the natural image centred in 8 x 8";
    EXPECT_EQ(display.top, 3);
}

TEST_F(Thumbnails, AnEarlierClipDoesNotCutTheBox) {
    FacadePtr image = LoadBmp();
    ASSERT_TRUE(image);
    const RECT area = {0, 0, 8, 4};
    image->bSetDisplayRect(&area);
    const RECT small = {0, 0, 1, 1};
    // If this 1 x 1 clip were still in force while drawing, only the top left pixel of the
    // thumbnail would come out right.
    image->SetClipRect(&small);
    SIZE size = {8, 4};
    CXMemoryStream* raw = nullptr;
    ASSERT_TRUE(m_library.pMakeThumbnail(image.get(), &size, 3, 1, &raw, nullptr));
    StreamPtr stream(raw);
    EXPECT_EQ(size.cx, 8);
    EXPECT_EQ(size.cy, 4);
    FacadePtr decoded = Decode(stream.get());
    ASSERT_TRUE(decoded);
    // All 32 pixels have to match, so a clip that hides any part of the image fails here.
    EXPECT_EQ(RenderFacade(decoded.get()).pixels, Enlarged(2));
}

TEST_F(Thumbnails, PngSourceGivesAPngOnWhite) {
    // Opaque red, half-transparent blue, transparent, opaque green.
    const std::vector<uint32_t> rgba = {0xFFFF0000, 0x800000FF, 0x00123456, 0xFF00FF00};
    // Values are 0xAARRGGBB. The transparent pixel carries the colour 0x123456 on purpose: it must
    // not appear in the result.
    FacadePtr image = Load(u"source.png", EncodeRgbaPng(2, 2, rgba));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->nGetTypeId(), kImageTypePng);
    SIZE size = {2, 2};
    CXMemoryStream* raw = nullptr;
    // Codec 1 gives a BMP where the image has no format of its own for thumbnails, as the TGA test
    // shows; here the PNG source overrides it.
    ASSERT_TRUE(m_library.pMakeThumbnail(image.get(), &size, 1, 1, &raw, nullptr));
    StreamPtr stream(raw);
    const Bytes bytes = StreamBytes(stream.get());
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(bytes.size(), sizeof(signature));
    EXPECT_EQ(std::memcmp(bytes.data(), signature, sizeof(signature)), 0);
    FacadePtr decoded = Decode(stream.get());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->nGetTypeId(), kImageTypePng);
    const STPixels shown = RenderFacade(decoded.get());
    // Stops the test before the pixel reads below if the size is wrong.
    ASSERT_EQ(shown.pixels.size(), 4u);
    EXPECT_EQ(shown.At(0, 0), 0xFF0000u);
    EXPECT_EQ(shown.At(0, 1), kWhite) << "transparent pixels show the white background";
    EXPECT_EQ(shown.At(1, 1), 0x00FF00u);
    // Blue at alpha 0x80 over white leaves 255 * 127 / 255 = 127 (0x7F) in red and green, while
    // blue is 128 + 127 = 255. The tolerance of 2 allows for different rounding in the blend.
    const uint32_t half = shown.At(1, 0);
    EXPECT_NEAR(int(half >> 16), 0x7F, 2) << "half blue over white";
    EXPECT_NEAR(int(half >> 8 & 0xFF), 0x7F, 2);
    EXPECT_EQ(half & 0xFF, 0xFFu);
}

TEST_F(Thumbnails, AGivenStreamIsRefilledAndKeptByTheCaller) {
    FacadePtr image = LoadBmp();
    ASSERT_TRUE(image);
    StreamPtr stream(new CXMemoryStream());
    // This is the caller's one reference, released by the StreamPtr; the count checked below has
    // to be still 1 after two calls.
    stream->AddRef();
    // A separate pointer is passed so that a replaced stream would show as a difference from the
    // one held.
    CXMemoryStream* given = stream.get();
    SIZE size = {2, 2};
    ASSERT_TRUE(m_library.pMakeThumbnail(image.get(), &size, 3, 1, &given, nullptr));
    const size_t first = StreamBytes(stream.get()).size();
    // The second thumbnail is larger than the first, so the stream has to grow as well as be
    // overwritten.
    size = {8, 4};
    ASSERT_TRUE(m_library.pMakeThumbnail(image.get(), &size, 3, 1, &given, nullptr));
    EXPECT_EQ(given, stream.get());
    EXPECT_EQ(stream->nGetRefCount(), 1) << "no reference added to a given stream";
    EXPECT_GT(StreamBytes(stream.get()).size(), first) << "rewritten from the start";
    ASSERT_NE(stream->pGetName(), nullptr);
    EXPECT_EQ(std::u16string(stream->pGetName()), u"Thumb");
    // A greater size alone would also fit data appended to the old content. Decoding settles it,
    // because a reader would then meet the 2 x 2 picture first.
    FacadePtr decoded = Decode(stream.get());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(RenderFacade(decoded.get()).pixels, Enlarged(2));
}

TEST_F(Thumbnails, RefusalsChangeNothingAndHandOutNoStream) {
    FacadePtr image = LoadBmp();
    ASSERT_TRUE(image);
    // Shared by all the calls below, so a single check at the end covers every refusal that could
    // have set it.
    CXMemoryStream* stream = nullptr;
    // Covers a zero in either dimension and a negative width.
    for (SIZE bad : {SIZE{0, 4}, SIZE{4, 0}, SIZE{-3, 4}}) {
        SIZE size = bad;
        EXPECT_FALSE(m_library.pMakeThumbnail(image.get(), &size, 3, 1, &stream, nullptr));
    }
    SIZE size = {4, 4};
    // From here the size is valid and one pointer is null in each call: the image, the size, then
    // the place for the stream.
    EXPECT_FALSE(m_library.pMakeThumbnail(nullptr, &size, 3, 1, &stream, nullptr));
    EXPECT_FALSE(m_library.pMakeThumbnail(image.get(), nullptr, 3, 1, &stream, nullptr));
    EXPECT_FALSE(m_library.pMakeThumbnail(image.get(), &size, 3, 1, nullptr, nullptr));
    EXPECT_EQ(stream, nullptr);
}

TEST_F(Thumbnails, OtherFormatsUseTheRequestedCodec) {
    // A TGA image (no thumbnail format of its own) holding the 4 x 2 pixels at 24 bits.
    CImage* raw = m_library.pCreateCodec(kImageTypeTga);
    ASSERT_NE(raw, nullptr);
    // The facade takes over the image's lifetime, so raw is only borrowed from here on and stays
    // usable while image lives.
    FacadePtr image(pFacadeOf(raw));
    ASSERT_TRUE(image);
    const Bytes file = EncodeBmp24(kWidth, kHeight, kPixels);
    BITMAPINFO header{};
    // A BMP file starts with a 14-byte file header followed by the 40-byte info header, so the
    // pixel rows begin at byte 54.
    std::memcpy(&header.bmiHeader, file.data() + 14, sizeof(BITMAPINFOHEADER));
    // The 24 bytes left after the headers are two rows of 4 * 3 = 12 bytes, a multiple of 4 and so
    // without padding.
    ASSERT_TRUE(raw->bSetDibData(&header, sizeof(BITMAPINFOHEADER), file.data() + 54,
                                 uint32_t(file.size() - 54), nullptr, 24, false));
    struct Case {
        int32_t codec;
        bool saved;
        uint8_t first;  // the first byte written
    };
    // The first bytes tell the formats apart: 'B' opens a BMP, 0x89 a PNG and 0xFF a JPEG. Codec
    // 77 stands for one the library cannot save with.
    for (const Case& c :
         {Case{1, true, 'B'}, Case{8, true, 0x89}, Case{2, true, 0xFF}, Case{77, false, 0}}) {
        SCOPED_TRACE(c.codec);
        SIZE size = {kWidth, kHeight};
        CXMemoryStream* stream = nullptr;
        EXPECT_EQ(m_library.pMakeThumbnail(image.get(), &size, 1, c.codec, &stream, nullptr),
                  c.saved);
        // Taken over before the outcome is looked at, so a stream handed out against expectation
        // is still released.
        StreamPtr held(stream);
        if (!c.saved) {
            EXPECT_EQ(stream, nullptr) << "a failed save hands out no stream";
            continue;
        }
        ASSERT_NE(stream, nullptr);
        const Bytes bytes = StreamBytes(stream);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], c.first);
        FacadePtr decoded = Decode(stream);
        ASSERT_TRUE(decoded);
        // JPEG is lossy: its thumbnail is checked for its size.
        if (c.codec == 2) {
            // Only the number of pixels is compared, 4 * 2 = 8, as compression may change each
            // colour.
            EXPECT_EQ(RenderFacade(decoded.get()).pixels.size(), kPixels.size());
            continue;
        }
        // BMP and PNG are lossless, so here the pixels have to come back exactly, which also shows
        // that the TGA image was filled correctly.
        EXPECT_EQ(RenderFacade(decoded.get()).pixels, kPixels);
    }
}

}  // namespace
