// The GDI+ stand-in's decoders on files Pillow writes, compared pixel for pixel with what
// Pillow reads back; damaged files; loading through streams and files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus_flat.h"
#include "tests/platform/gdiplus_test_support.h"
#include "tests/support/memory_stream.h"

namespace qx::test {
namespace {

// Checks image decoding end to end: a Python script writes sample images into a temporary folder,
// GDI+ loads them, and the tests compare pixels, formats, frame counts, status codes and metadata.
// The folder is filled once for the suite, and a test is skipped when the script failed. Load
// feeds a file in through a stream that the fixture keeps alive, and Rgba turns the active frame
// into plain bytes to set against a dump stored beside the image. PropertyOf and ValueAt do the
// same for metadata, copying an item out and reading numbers from it. Whoever loads an image
// disposes it, which also gives back its stream reference.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class GdiplusCodecsTest : public GdiplusTest {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test runs going on at the same time apart, which matters because
        // the teardown deletes the whole folder.
        dir_ = (std::filesystem::temp_directory_path() /
                ("qx-gdip-codecs-" + std::to_string(::getpid())))
                   .string();
        std::filesystem::create_directories(dir_);
        const std::string command =
            "/usr/bin/python3 " QX_FIXTURES_DIR "/gdiplus_codecs/make_files.py " + dir_;
        // Zero means that the script ran and succeeded. The result is stored rather than asserted,
        // so that SetUp can skip each test with a reason.
        made_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
    void SetUp() override {
        GdiplusTest::SetUp();
        // A skip raised in SetUp keeps gtest from running the test body, so the tests may take the
        // files for granted.
        if (!made_) GTEST_SKIP() << "Pillow could not write the files";
    }

    static std::string Path(const std::string& name) { return dir_ + "/" + name; }

    // Loads a file through a stream; the image keeps its own reference.
    GpImage* Load(const std::string& name, GpStatus expected = Ok) {
        // Each stream sits in its own heap block, so its address stays good for the image even
        // when a later Load makes the vector grow.
        streams_.push_back(std::make_unique<MemoryStream>(ReadFile(Path(name))));
        GpImage* image = nullptr;
        // A failed expectation does not stop the test, so the result can be null and callers
        // assert on it before use.
        EXPECT_EQ(GdipLoadImageFromStream(streams_.back().get(), &image), expected) << name;
        return image;
    }

    // The active frame as RGBA bytes, as Pillow dumps them.
    static std::vector<uint8_t> Rgba(GpImage* image) {
        UINT w = 0, h = 0;
        GdipGetImageWidth(image, &w);
        GdipGetImageHeight(image, &h);
        BitmapData data{};
        GpRect rect{0, 0, static_cast<INT>(w), static_cast<INT>(h)};
        std::vector<uint8_t> out;
        // The cast is unchecked: pass only images that are bitmaps.
        auto* bitmap = static_cast<GpBitmap*>(image);
        EXPECT_EQ(GdipBitmapLockBits(bitmap, &rect, ImageLockModeRead, PixelFormat32bppARGB, &data),
                  Ok);
        for (UINT y = 0; y < h; ++y) {
            // Rows are found through Stride and not 4 * w, as the locked layout is set by the
            // library.
            const auto* row = static_cast<const uint8_t*>(data.Scan0) + y * data.Stride;
            for (UINT x = 0; x < w; ++x) {
                // 32bppARGB lies in memory as blue, green, red, alpha, so bytes 2, 1, 0, 3 give
                // RGBA. Opaque red is stored as 00 00 FF FF and comes out as FF 00 00 FF.
                out.insert(out.end(), {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]});
            }
        }
        // The pixels have been copied by now; Scan0 must not be read after the unlock.
        GdipBitmapUnlockBits(bitmap, &data);
        return out;
    }

    // Static because gtest builds a new fixture object for each test, while the folder and the
    // script's result belong to the whole suite.
    static std::string dir_;
    static bool made_;
    std::vector<std::unique_ptr<MemoryStream>> streams_;  // outlive the images holding them
};
std::string GdiplusCodecsTest::dir_;
bool GdiplusCodecsTest::made_ = false;

// Comparing raw bytes is sound because a GUID's fields fill its 16 bytes without padding.
bool SameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(GdiplusCodecsTest, DecodesEachFormatAsPillowReadsIt) {
    // The format is the one the image reports for itself, not the 32-bit one Rgba asks for. The
    // frame count also serves as the first index that must be refused.
    struct Case {
        const char* name;
        PixelFormat format;
        GUID raw;
        GUID dimension;
        UINT frames;
    };
    const Case cases[] = {
        {"grey.png", PixelFormat8bppIndexed, ImageFormatPNG, FrameDimensionPage, 1},
        {"palette.png", PixelFormat4bppIndexed, ImageFormatPNG, FrameDimensionPage, 1},
        {"rgba.png", PixelFormat32bppARGB, ImageFormatPNG, FrameDimensionPage, 1},
        {"rgb24.bmp", PixelFormat24bppRGB, ImageFormatBMP, FrameDimensionPage, 1},
        {"pal8.bmp", PixelFormat8bppIndexed, ImageFormatBMP, FrameDimensionPage, 1},
        {"photo.jpg", PixelFormat24bppRGB, ImageFormatJPEG, FrameDimensionPage, 1},
        {"anim.gif", PixelFormat32bppARGB, ImageFormatGIF, FrameDimensionTime, 3},
        {"pages.tif", PixelFormat24bppRGB, ImageFormatTIFF, FrameDimensionPage, 3},
        {"icon.ico", PixelFormat32bppARGB, ImageFormatIcon, FrameDimensionPage, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpImage* image = Load(c.name);
        ASSERT_NE(image, nullptr);
        PixelFormat format = 0;
        GdipGetImagePixelFormat(image, &format);
        EXPECT_EQ(format, c.format);
        GUID raw{};
        GdipGetImageRawFormat(image, &raw);
        EXPECT_TRUE(SameGuid(raw, c.raw));
        GUID dimension{};
        // Asks for a single dimension. The GUID returned here, not the one in the table, drives
        // the frame calls below.
        ASSERT_EQ(GdipImageGetFrameDimensionsList(image, &dimension, 1), Ok);
        EXPECT_TRUE(SameGuid(dimension, c.dimension));
        UINT frames = 0;
        ASSERT_EQ(GdipImageGetFrameCount(image, &dimension, &frames), Ok);
        EXPECT_EQ(frames, c.frames);
        // The dump holds the frames back to back with no header, so three frames of w x h pixels
        // take 3 * w * h * 4 bytes.
        const std::vector<uint8_t> expected = ReadFile(Path(std::string(c.name) + ".rgba"));
        std::vector<uint8_t> actual;
        for (UINT i = 0; i < frames; ++i) {
            ASSERT_EQ(GdipImageSelectActiveFrame(image, &dimension, i), Ok);
            const std::vector<uint8_t> frame = Rgba(image);
            actual.insert(actual.end(), frame.begin(), frame.end());
        }
        // Frame indices start at zero, so an index equal to the count is one too many: 3 for the
        // animated GIF, whose last frame is 2.
        EXPECT_EQ(GdipImageSelectActiveFrame(image, &dimension, frames), InvalidParameter);
        ASSERT_EQ(actual.size(), expected.size());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the pixel bytes; the sizes
        // were checked just before.
        EXPECT_TRUE(actual == expected);
        GdipDisposeImage(image);
    }
}

// The count is 1 for the test's own reference, 2 while the image lives and 1 again after disposal.
// The stream is a local variable, so a reference kept longer would outlive the object.
TEST_F(GdiplusCodecsTest, ImageHoldsItsStreamUntilDisposed) {
    MemoryStream stream(ReadFile(Path("rgba.png")));
    GpImage* image = nullptr;
    ASSERT_EQ(GdipLoadImageFromStream(&stream, &image), Ok);
    EXPECT_EQ(stream.references(), 2u);
    UINT flags = 0;
    GdipGetImageFlags(image, &flags);
    // Flags are tested bit by bit, so other bits may be set without failing the test.
    EXPECT_NE(flags & ImageFlagsHasAlpha, 0u);
    EXPECT_NE(flags & ImageFlagsHasRealPixelSize, 0u);
    GdipDisposeImage(image);
    EXPECT_EQ(stream.references(), 1u);
}

TEST_F(GdiplusCodecsTest, LoadsFromFileAndFailsForMissingOrUnknown) {
    const std::string path = Path("photo.jpg");
    // Each byte becomes one UTF-16 unit, which holds for ASCII paths.
    const std::u16string wide(path.begin(), path.end());
    GpImage* image = nullptr;
    ASSERT_EQ(GdipLoadImageFromFile(wide.c_str(), &image), Ok);
    GdipDisposeImage(image);
    const std::u16string missing = u"/nonexistent/qx.png";
    // A path that cannot be opened gives OutOfMemory, whereas a stream with unknown content,
    // further down, gives UnknownImageFormat.
    EXPECT_EQ(GdipLoadImageFromFile(missing.c_str(), &image), OutOfMemory);
    // Only regular files are read: not a folder, nor a device that never ends.
    for (const char16_t* special : {u"/tmp", u"/dev/zero"})
        EXPECT_EQ(GdipLoadImageFromFile(special, &image), OutOfMemory);
    // Vector and unknown streams are refused, never handed to another reader.
    for (const char* text : {"<svg xmlns='http://www.w3.org/2000/svg'/>", "plain text", ""}) {
        // strlen leaves out the terminating zero, so the last text makes a stream of no bytes at
        // all.
        MemoryStream stream(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
        EXPECT_EQ(GdipLoadImageFromStream(&stream, &image), UnknownImageFormat) << text;
        // A refused load must give back any reference it took, since no image is left to release
        // it later.
        EXPECT_EQ(stream.references(), 1u);
    }
}

TEST_F(GdiplusCodecsTest, DamagedFilesFailWithoutAnImage) {
    for (const char* name : {"grey.png", "rgba.png", "rgb24.bmp", "pal8.bmp", "photo.jpg",
                             "anim.gif", "pages.tif", "icon.ico"}) {
        const std::vector<uint8_t> whole = ReadFile(Path(name));
        // Cut to its signature and a few bytes more: no frame can be whole.
        for (size_t keep : {size_t{8}, size_t{30}}) {
            // The limit keeps the stream from reading past the end of a file shorter than the cut.
            MemoryStream stream(whole.data(), std::min(keep, whole.size()));
            GpImage* image = nullptr;
            const GpStatus status = GdipLoadImageFromStream(&stream, &image);
            // Only success is ruled out, because the formats may fail with different codes.
            EXPECT_NE(status, Ok) << name << " cut to " << keep;
            EXPECT_EQ(stream.references(), 1u);
        }
    }
    // A BMP whose header claims far more rows than the file holds.
    std::vector<uint8_t> bmp = ReadFile(Path("rgb24.bmp"));
    // A BMP keeps its height at offset 22, lowest byte first, so these bytes read 0x0FFFFFFF, or
    // 268,435,455 rows.
    bmp[22] = 0xFF, bmp[23] = 0xFF, bmp[24] = 0xFF, bmp[25] = 0x0F;
    MemoryStream stream(bmp);
    GpImage* image = nullptr;
    EXPECT_EQ(GdipLoadImageFromStream(&stream, &image), OutOfMemory);
    // A PNG claiming 60000 x 60000 pixels is refused before its pixels are made.
    std::vector<uint8_t> png = ReadFile(Path("rgba.png"));
    // PNG numbers have the highest byte first: 00 00 EA 60 is 60000. Width starts at offset 16 and
    // height at 20. At four bytes a pixel the image would need 14.4 billion bytes.
    png[16] = 0, png[17] = 0, png[18] = 0xEA, png[19] = 0x60;
    png[20] = 0, png[21] = 0, png[22] = 0xEA, png[23] = 0x60;
    MemoryStream big(png);
    EXPECT_NE(GdipLoadImageFromStream(&big, &image), Ok);
}

TEST_F(GdiplusCodecsTest, GifCarriesDelaysAndLoopCount) {
    GpImage* image = Load("anim.gif");
    ASSERT_NE(image, nullptr);
    UINT size = 0;
    ASSERT_EQ(GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size), Ok);
    // The size reported covers the PropertyItem header and the value behind it. The item's value
    // pointer leads into this same buffer, which must therefore stay alive while the delays are
    // read.
    std::vector<uint8_t> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    ASSERT_EQ(GdipGetPropertyItem(image, PropertyTagFrameDelay, size, item), Ok);
    ASSERT_EQ(item->type, PropertyTagTypeLong);
    // Three frames with a four-byte delay each make 12 bytes. This is asserted because the next
    // lines read all three.
    ASSERT_EQ(item->length, 12u);
    const auto* delays = static_cast<const int32_t*>(item->value);
    // Delays count hundredths of a second, so 10 is 100 ms.
    EXPECT_EQ(delays[0], 10);
    EXPECT_EQ(delays[1], 20);
    EXPECT_EQ(delays[2], 30);
    ASSERT_EQ(GdipGetPropertyItemSize(image, PropertyTagLoopCount, &size), Ok);
    buffer.assign(size, 0);
    // Refilling the buffer may move it, so the item pointer has to be taken again.
    item = reinterpret_cast<PropertyItem*>(buffer.data());
    ASSERT_EQ(GdipGetPropertyItem(image, PropertyTagLoopCount, size, item), Ok);
    EXPECT_EQ(item->type, PropertyTagTypeShort);
    // A loop count of zero means that the animation repeats without end.
    EXPECT_EQ(*static_cast<const int16_t*>(item->value), 0);
    GdipDisposeImage(image);
}

// A property item of the image: its type and value bytes, or type 0 when it has none.
struct Item {
    // Zero doubles as the mark for an absent item, which the tests check before they trust the
    // value.
    WORD type = 0;
    std::vector<uint8_t> value;
};

// Asks for the size first and then fetches the item into a buffer of that size. If either call
// fails, the result is an empty Item.
Item PropertyOf(GpImage* image, PROPID id) {
    UINT size = 0;
    if (GdipGetPropertyItemSize(image, id, &size) != Ok) return {};
    std::vector<uint8_t> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    if (GdipGetPropertyItem(image, id, size, item) != Ok) return {};
    const auto* bytes = static_cast<const uint8_t*>(item->value);
    // The bytes are copied because the value pointer leads into the local buffer, which is gone
    // after the return.
    return {item->type, std::vector<uint8_t>(bytes, bytes + item->length)};
}

// Reads the index-th T of a value, counting in units of T. In an 8-byte rational, index 1 as
// uint32_t takes bytes 4 to 7, while index 2 would need 12 bytes and gives zero. An item that is
// too short thus reads as zero instead of running past its end.
template <typename T>
T ValueAt(const Item& item, size_t index) {
    T value{};
    if ((index + 1) * sizeof value <= item.value.size())
        std::memcpy(&value, item.value.data() + index * sizeof value, sizeof value);
    return value;
}

// ValueAt swaps no bytes, so holding both files to the same numbers shows that values arrive in
// the machine's own order whatever the file uses.
TEST_F(GdiplusCodecsTest, EveryTagOfATiffAndTheExifPointersAreListedInEitherByteOrder) {
    for (const char* name : {"tags_ii.tif", "tags_mm.tif"}) {
        SCOPED_TRACE(name);
        GpImage* image = Load(name);
        ASSERT_NE(image, nullptr);
        const Item width = PropertyOf(image, PropertyTagImageWidth);
        ASSERT_NE(width.type, 0);
        // TIFF allows the width as a 16-bit or a 32-bit number, so the item's type decides how
        // many bytes are read.
        EXPECT_EQ(width.type == PropertyTagTypeShort ? ValueAt<uint16_t>(width, 0)
                                                     : ValueAt<uint32_t>(width, 0),
                  6u);
        const Item resolution = PropertyOf(image, PropertyTagXResolution);
        ASSERT_EQ(resolution.type, PropertyTagTypeRational);
        // A rational is a numerator followed by a denominator; dividing accepts 300/1 as well as
        // 3000/10.
        EXPECT_EQ(ValueAt<uint32_t>(resolution, 0) / ValueAt<uint32_t>(resolution, 1), 300u);
        const Item unit = PropertyOf(image, PropertyTagResolutionUnit);
        ASSERT_EQ(unit.type, PropertyTagTypeShort);
        EXPECT_EQ(ValueAt<uint16_t>(unit, 0), 2);
        const Item artist = PropertyOf(image, PropertyTagArtist);
        ASSERT_EQ(artist.type, PropertyTagTypeASCII);
        // The explicit length of 9 takes in the terminating zero after the 8 characters, which the
        // item's value must contain too.
        EXPECT_EQ(std::string(artist.value.begin(), artist.value.end()),
                  std::string("Artist B", 9));
        // The strip layout libtiff interprets is listed too.
        EXPECT_NE(PropertyOf(image, PropertyTagStripOffsets).type, 0);
        GdipDisposeImage(image);
    }
    // The GPS directory's pointer of a JPEG's EXIF block, beside the GPS items.
    GpImage* photo = Load("photo.jpg");
    ASSERT_NE(photo, nullptr);
    const Item gps = PropertyOf(photo, PropertyTagGpsIFD);
    ASSERT_EQ(gps.type, PropertyTagTypeLong);
    // The pointer is an offset from the start of the TIFF block. That block opens with an 8-byte
    // header and the main directory comes before this one, so the offset must exceed 8.
    EXPECT_GT(ValueAt<uint32_t>(gps, 0), 8u);
    EXPECT_EQ(PropertyOf(photo, PropertyTagGpsLatitude).type, PropertyTagTypeRational);
    GdipDisposeImage(photo);
}

TEST_F(GdiplusCodecsTest, ClearPixelsOfTheFirstGifFrameStayClear) {
    // 2 x 2, palette blue, green, red, magenta; index 3 transparent; pixels 2, 1, 0, 3.
    const std::vector<uint8_t> gif = {'G',  'I',  'F',  '8',  '9',  'a',  0x02, 0x00, 0x02, 0x00,
                                      0x91, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF,
                                      0x00, 0x00, 0xFF, 0x00, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00,
                                      0x00, 0x03, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
                                      0x02, 0x00, 0x00, 0x02, 0x03, 0x54, 0x30, 0x05, 0x00, 0x3B};
    streams_.push_back(std::make_unique<MemoryStream>(gif));
    GpImage* image = nullptr;
    ASSERT_EQ(GdipLoadImageFromStream(streams_.back().get(), &image), Ok);
    // The last pixel keeps its magenta palette colour and only its alpha is zero, so the colour
    // beneath a clear pixel is checked as well.
    EXPECT_EQ(Rgba(image), (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                                 255, 0, 255, 0}));
    GdipDisposeImage(image);
}

}  // namespace
}  // namespace qx::test
