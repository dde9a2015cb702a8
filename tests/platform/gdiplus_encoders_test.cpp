// The GDI+ stand-in's encoders: the list GDI+ callers pick from by MIME type, round trips
// through each format, JPEG quality, multi-page TIFF and property items written back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus_flat.h"
#include "tests/platform/gdiplus_test_support.h"
#include "tests/support/memory_stream.h"

namespace qx::test {
namespace {

using Encoders = GdiplusTest;

// Asks for the sizes first, because the buffer holds the strings as well as the array of structs.
// The CLSID is returned by value and so outlives that buffer. An unknown MIME type records a test
// failure and yields a zeroed CLSID.
CLSID EncoderFor(const std::u16string& mime) {
    UINT count = 0, size = 0;
    EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    std::vector<uint8_t> buffer(size);
    auto* list = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    EXPECT_EQ(GdipGetImageEncoders(count, size, list), Ok);
    for (UINT i = 0; i < count; ++i) {
        if (mime == list[i].MimeType) return list[i].Clsid;
    }
    ADD_FAILURE() << "no encoder";
    return CLSID{};
}

// A bitmap with a pattern in every channel (alpha too when the format has it).
GpBitmap* Pattern(int w, int h, PixelFormat format, int seed = 0) {
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(w, h, 0, format, nullptr, &bitmap), Ok);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Alpha runs from 255 down to 56 at the lowest, so no pixel is fully clear and its
            // colour still counts in a round trip.
            const ARGB a = (format & PixelFormatAlpha) ? 255u - (x * 9 % 200) : 255u;
            // The remainders keep each channel within its byte. At x = 2, y = 3, seed = 1 in an
            // opaque format, red is 62 + 40 = 0x66, green 0x33 and blue 6 + 1 = 7, giving
            // 0xFF663307. Different seeds make pages that cannot be mistaken for one another.
            const ARGB c = a << 24 | ((x * 31 + seed * 40) % 256) << 16 | ((y * 17) % 256) << 8 |
                           ((x * y + seed) % 256);
            GdipBitmapSetPixel(bitmap, x, y, c);
        }
    }
    return bitmap;
}

// Colours of the active frame, row by row. The image has to be a bitmap, as the cast does not
// check it. For a file with several pages, select the frame first.
std::vector<ARGB> Pixels(GpImage* image) {
    UINT w = 0, h = 0;
    GdipGetImageWidth(image, &w);
    GdipGetImageHeight(image, &h);
    std::vector<ARGB> out;
    for (UINT y = 0; y < h; ++y) {
        for (UINT x = 0; x < w; ++x) {
            ARGB c = 0;
            GdipBitmapGetPixel(static_cast<GpBitmap*>(image), static_cast<INT>(x),
                               static_cast<INT>(y), &c);
            out.push_back(c);
        }
    }
    return out;
}

// For saves that finish in one call. A count of one afterwards shows the encoder gave back
// whatever reference it took on the stream, which lives on this stack frame; a multi-frame save
// would still hold one here.
std::vector<uint8_t> Save(GpImage* image, const std::u16string& mime,
                          const EncoderParameters* parameters = nullptr) {
    MemoryStream stream;
    const CLSID clsid = EncoderFor(mime);
    EXPECT_EQ(GdipSaveImageToStream(image, &stream, &clsid, parameters), Ok);
    EXPECT_EQ(stream.references(), 1u);
    return stream.bytes();
}

// Asks Pillow whether a written file reads as `check` (a Python expression over `im`) says.
bool PillowAgrees(const std::vector<uint8_t>& bytes, const std::string& check) {
    // Where Python or Pillow is missing, the check counts as passed, so these tests still run
    // there and rest on their other expectations.
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) return true;
    // The process id keeps test processes running at the same time off each other's file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qx-gdip-check-" + std::to_string(::getpid())))
            .string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // The script sits inside a double-quoted shell argument, so `check` must use single quotes for
    // its strings. A false check exits with 1, and an exception such as an unreadable image also
    // ends in a nonzero status, so both count as disagreement.
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image\n"
        "im = Image.open('" +
        path + "')\nsys.exit(0 if (" + check + ") else 1)\"";
    const bool agrees = std::system(command.c_str()) == 0;
    std::filesystem::remove(path);
    return agrees;
}

TEST_F(Encoders, ListsFiveEncodersWithMimeTypesAndNoIconOrWebp) {
    UINT count = 0, size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    std::vector<uint8_t> buffer(size);
    auto* list = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    ASSERT_EQ(GdipGetImageEncoders(count, size, list), Ok);
    std::vector<std::u16string> mimes;
    for (UINT i = 0; i < count; ++i) {
        mimes.emplace_back(list[i].MimeType);
        // Strings live in the caller's buffer.
        EXPECT_GE(reinterpret_cast<const uint8_t*>(list[i].MimeType), buffer.data());
        EXPECT_LT(reinterpret_cast<const uint8_t*>(list[i].MimeType), buffer.data() + size);
    }
    // Compared as a whole vector, so the order of the encoders is fixed here along with the set.
    EXPECT_EQ(mimes, (std::vector<std::u16string>{u"image/bmp", u"image/jpeg", u"image/gif",
                                                  u"image/tiff", u"image/png"}));
    const CLSID png = EncoderFor(u"image/png");
    EXPECT_EQ(png.Data1, 0x557cf406u);
    // One byte less than the reported size is refused. The names were copied into `mimes`
    // beforehand, so the list is no longer needed.
    EXPECT_EQ(GdipGetImageEncoders(count, size - 1, list), GenericError);
    // An encoder nobody has (an icon's) cannot save.
    GpBitmap* bitmap = Pattern(4, 4, PixelFormat24bppRGB);
    // Starts from the PNG encoder's CLSID and changes Data1 alone, so the lookup has to notice a
    // difference in that one field.
    CLSID icon = png;
    icon.Data1 = 0x557cf407;
    MemoryStream stream;
    EXPECT_EQ(GdipSaveImageToStream(bitmap, &stream, &icon, nullptr), UnknownImageFormat);
    GdipDisposeImage(bitmap);
}

TEST_F(Encoders, LosslessFormatsRoundTripExactly) {
    // `readBack` differs from `format` for the 32-bit BMP, which loads as a format without alpha.
    struct Case {
        const char16_t* mime;
        PixelFormat format;
        PixelFormat readBack;
    };
    const Case cases[] = {
        {u"image/bmp", PixelFormat24bppRGB, PixelFormat24bppRGB},
        {u"image/bmp", PixelFormat32bppARGB, PixelFormat32bppRGB},
        {u"image/png", PixelFormat24bppRGB, PixelFormat24bppRGB},
        {u"image/png", PixelFormat32bppARGB, PixelFormat32bppARGB},
        {u"image/tiff", PixelFormat24bppRGB, PixelFormat24bppRGB},
        {u"image/tiff", PixelFormat32bppARGB, PixelFormat32bppARGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mime, c.mime + std::char_traits<char16_t>::length(c.mime)) +
                     " " + std::to_string(c.format));
        // Eleven pixels of three bytes make 33, which a BMP row pads to 36, so a mistake in the
        // stride would shift the later rows.
        GpBitmap* bitmap = Pattern(11, 5, c.format);
        // Declared before the image loaded from it and still alive when that image is disposed of,
        // as GDI+ requires of a source stream.
        MemoryStream stream(Save(bitmap, c.mime));
        GpImage* back = nullptr;
        ASSERT_EQ(GdipLoadImageFromStream(&stream, &back), Ok);
        PixelFormat format = 0;
        GdipGetImagePixelFormat(back, &format);
        EXPECT_EQ(format, c.readBack);
        std::vector<ARGB> expected = Pixels(bitmap);
        // The format read back carries no alpha, so alpha is forced to opaque on both sides and
        // the comparison covers red, green and blue.
        if (c.readBack == PixelFormat32bppRGB) {
            for (ARGB& p : expected)
                p |= 0xFF000000;
        }
        std::vector<ARGB> actual = Pixels(back);
        if (c.readBack == PixelFormat32bppRGB) {
            for (ARGB& p : actual)
                p |= 0xFF000000;
        }
        EXPECT_EQ(actual, expected);
        GdipDisposeImage(back);
        GdipDisposeImage(bitmap);
    }
}

TEST_F(Encoders, JpegQualityTradesSizeForFidelity) {
    GpBitmap* bitmap = Pattern(64, 48, PixelFormat24bppRGB);
    // The parameter block stores the address of `q`, not its value. That holds because the save
    // finishes before the lambda returns.
    const auto Quality = [&](ULONG q) {
        EncoderParameters parameters{1, {{EncoderQuality, 1, EncoderParameterValueTypeLong, &q}}};
        return Save(bitmap, u"image/jpeg", &parameters);
    };
    const std::vector<uint8_t> low = Quality(10), high = Quality(90);
    // Compares sizes and no exact bytes, which leaves the encoder free to change its output.
    EXPECT_LT(low.size(), high.size());
    // Quality runs from 0 to 100. The value must be refused before output starts, hence the check
    // that the stream is still empty.
    ULONG bad = 101;
    EncoderParameters parameters{1, {{EncoderQuality, 1, EncoderParameterValueTypeLong, &bad}}};
    MemoryStream stream;
    const CLSID jpeg = EncoderFor(u"image/jpeg");
    EXPECT_EQ(GdipSaveImageToStream(bitmap, &stream, &jpeg, &parameters), InvalidParameter);
    EXPECT_TRUE(stream.bytes().empty());
    GdipDisposeImage(bitmap);
}

TEST_F(Encoders, GifAboveEightBitsUsesTheHalftonePalette) {
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(3, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    GdipBitmapSetPixel(bitmap, 0, 0, 0xFFFF0000);
    // Cube levels are 0x33 apart and each channel goes to its nearest: 0x12 to 0x00, 0x34 to 0x33
    // and 0x56 to 0x66. The red and white pixels beside it are cube colours already and come back
    // unchanged.
    GdipBitmapSetPixel(bitmap, 1, 0, 0xFF123456);  // nearest cube colour 0x003366
    GdipBitmapSetPixel(bitmap, 2, 0, 0xFFFFFFFF);
    MemoryStream stream(Save(bitmap, u"image/gif"));
    GpImage* back = nullptr;
    ASSERT_EQ(GdipLoadImageFromStream(&stream, &back), Ok);
    PixelFormat format = 0;
    GdipGetImagePixelFormat(back, &format);
    EXPECT_EQ(format, PixelFormat8bppIndexed);
    EXPECT_EQ(Pixels(back), (std::vector<ARGB>{0xFFFF0000, 0xFF003366, 0xFFFFFFFF}));
    GdipDisposeImage(back);
    GdipDisposeImage(bitmap);
}

TEST_F(Encoders, SaveAddWritesAThreePageTiff) {
    // The pages differ in size, format and seed, so a page that is swapped, repeated or given
    // another page's header shows up in the comparison.
    GpBitmap* pages[3] = {Pattern(8, 4, PixelFormat24bppRGB, 0),
                          Pattern(9, 5, PixelFormat32bppARGB, 1),
                          Pattern(7, 3, PixelFormat24bppRGB, 2)};
    const CLSID tiff = EncoderFor(u"image/tiff");
    ULONG flag = EncoderValueMultiFrame;
    // Holds a pointer to `flag`, so assigning to `flag` changes what the next call asks for: open
    // a multi-page save, add pages, then flush.
    EncoderParameters parameters{1, {{EncoderSaveFlag, 1, EncoderParameterValueTypeLong, &flag}}};
    MemoryStream stream;
    ASSERT_EQ(GdipSaveImageToStream(pages[0], &stream, &tiff, &parameters), Ok);
    // Nothing is written and the stream is held until the flush.
    EXPECT_TRUE(stream.bytes().empty());
    EXPECT_EQ(stream.references(), 2u);
    flag = EncoderValueFrameDimensionPage;
    // The first image stands for the whole pending save. Later pages are added through it, and it
    // has to stay alive until the flush.
    ASSERT_EQ(GdipSaveAddImage(pages[0], pages[1], &parameters), Ok);
    ASSERT_EQ(GdipSaveAddImage(pages[0], pages[2], &parameters), Ok);
    flag = EncoderValueFlush;
    ASSERT_EQ(GdipSaveAdd(pages[0], &parameters), Ok);
    // The flush writes the file and drops the held reference. With nothing pending any more, a
    // second flush is a wrong state and not a silent success.
    EXPECT_EQ(stream.references(), 1u);
    EXPECT_EQ(GdipSaveAdd(pages[0], &parameters), WrongState);

    EXPECT_TRUE(PillowAgrees(stream.bytes(), "im.n_frames == 3 and im.size == (8, 4)"));
    MemoryStream file(stream.bytes());
    GpImage* back = nullptr;
    ASSERT_EQ(GdipLoadImageFromStream(&file, &back), Ok);
    UINT count = 0;
    ASSERT_EQ(GdipImageGetFrameCount(back, &FrameDimensionPage, &count), Ok);
    ASSERT_EQ(count, 3u);
    for (UINT i = 0; i < 3; ++i) {
        // The selection decides which page Pixels reads, so it comes before each comparison.
        ASSERT_EQ(GdipImageSelectActiveFrame(back, &FrameDimensionPage, i), Ok);
        EXPECT_EQ(Pixels(back), Pixels(pages[i])) << "page " << i;
    }
    GdipDisposeImage(back);
    // A GIF or PNG cannot take pages.
    flag = EncoderValueMultiFrame;
    const CLSID png = EncoderFor(u"image/png");
    MemoryStream other;
    // The flag asks for a multi-page save again, which the PNG encoder refuses at the first call.
    EXPECT_EQ(GdipSaveImageToStream(pages[1], &other, &png, &parameters), InvalidParameter);
    for (GpBitmap* page : pages)
        GdipDisposeImage(page);
}

TEST_F(Encoders, FileSaveReplacesALongerFileWhole) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("qx-gdip-save-" + std::to_string(::getpid()) + ".png"))
                                 .string();
    {
        // The inner scope closes this file before the save. Its 100000 bytes are far more than a 5
        // x 5 PNG needs, so a save that did not truncate would leave a tail behind.
        std::ofstream old(path, std::ios::binary);
        old << std::string(100000, 'x');
    }
    GpBitmap* bitmap = Pattern(5, 5, PixelFormat24bppRGB);
    // Widens byte by byte, which is right for an ASCII path.
    const std::u16string wide(path.begin(), path.end());
    const CLSID png = EncoderFor(u"image/png");
    ASSERT_EQ(GdipSaveImageToFile(bitmap, wide.c_str(), &png, nullptr), Ok);
    // Saving the same bitmap to a stream gives the expected length. A decoder could ignore
    // trailing bytes, so reading the pixels back would not reveal a leftover tail.
    EXPECT_EQ(std::filesystem::file_size(path), Save(bitmap, u"image/png").size());
    GpImage* back = nullptr;
    ASSERT_EQ(GdipLoadImageFromFile(wide.c_str(), &back), Ok);
    EXPECT_EQ(Pixels(back), Pixels(bitmap));
    GdipDisposeImage(back);
    // A folder that does not exist: an error and no file.
    const std::u16string missing = u"/nonexistent-qx-folder/out.png";
    EXPECT_EQ(GdipSaveImageToFile(bitmap, missing.c_str(), &png, nullptr), Win32Error);
    GdipDisposeImage(bitmap);
    std::filesystem::remove(path);
}

TEST_F(Encoders, PropertyItemsAreCheckedAndWrittenBackIntoJpegExif) {
    GpBitmap* bitmap = Pattern(16, 16, PixelFormat24bppRGB);
    char make[] = "Maker";
    // The length is 6, as ASCII values count their closing zero.
    PropertyItem text{0x010F, sizeof make, PropertyTagTypeASCII, make};
    ASSERT_EQ(GdipSetPropertyItem(bitmap, &text), Ok);
    // GPS latitude: three rationals, 48 51 29.5.
    uint32_t latitude[6] = {48, 1, 51, 1, 295, 10};
    // A rational is a pair of 32-bit numbers, numerator then denominator, so three of them take 24
    // bytes. The seconds are 295 / 10 = 29.5.
    PropertyItem gps{0x0002, sizeof latitude, PropertyTagTypeRational, latitude};
    ASSERT_EQ(GdipSetPropertyItem(bitmap, &gps), Ok);
    char comment[] = "\0\0\0\0\0\0\0\0hi";
    // Ten bytes: eight zeros and "hi". The literal's own terminator is left out, and because the
    // value has zeros inside, its length cannot come from a string function.
    PropertyItem user{PropertyTagExifUserComment, sizeof comment - 1, PropertyTagTypeUndefined,
                      comment};
    ASSERT_EQ(GdipSetPropertyItem(bitmap, &user), Ok);
    // Values that are not whole units, and unknown types, are refused.
    PropertyItem ragged{0x0110, 3, PropertyTagTypeShort, make};
    EXPECT_EQ(GdipSetPropertyItem(bitmap, &ragged), InvalidParameter);
    // Two bytes with an unknown type: the type is what gets refused, with a different status from
    // a bad length.
    PropertyItem odd{0x0110, 2, 8, make};
    EXPECT_EQ(GdipSetPropertyItem(bitmap, &odd), PropertyNotSupported);

    const std::vector<uint8_t> jpeg = Save(bitmap, u"image/jpeg");
    // In the file, GPS tags sit in a directory of their own, so Pillow is asked for tag 2 inside
    // it, while GDI+ lists the same item beside the others as 0x0002.
    EXPECT_TRUE(PillowAgrees(jpeg,
                             "im.getexif()[0x010F] == 'Maker' and "
                             "im.getexif().get_ifd(0x8825)[2] == (48.0, 51.0, 29.5)"));
    MemoryStream stream(jpeg);
    GpImage* back = nullptr;
    ASSERT_EQ(GdipLoadImageFromStream(&stream, &back), Ok);
    UINT total = 0, count = 0;
    ASSERT_EQ(GdipGetPropertySize(back, &total, &count), Ok);
    // One block takes the item structs and the values they point to, so the items are usable only
    // as long as this buffer is left alone.
    std::vector<uint8_t> buffer(total);
    auto* items = reinterpret_cast<PropertyItem*>(buffer.data());
    ASSERT_EQ(GdipGetAllPropertyItems(back, total, count, items), Ok);
    bool sawMake = false, sawGps = false, sawComment = false;
    // Looks items up by id, so neither their order nor extra items matter. The flags start false,
    // which makes a missing item fail just as a damaged one does.
    for (UINT i = 0; i < count; ++i) {
        const PropertyItem& p = items[i];
        if (p.id == 0x010F) {
            sawMake = p.type == PropertyTagTypeASCII &&
                      std::string(static_cast<const char*>(p.value)) == "Maker";
        } else if (p.id == 0x0002) {
            sawGps = p.type == PropertyTagTypeRational && p.length == sizeof latitude &&
                     std::memcmp(p.value, latitude, sizeof latitude) == 0;
        } else if (p.id == PropertyTagExifUserComment) {
            sawComment = p.type == PropertyTagTypeUndefined && p.length == sizeof comment - 1;
        }
    }
    EXPECT_TRUE(sawMake);
    EXPECT_TRUE(sawGps);
    EXPECT_TRUE(sawComment);
    UINT size = 0;
    // An id that was not set has its own status, distinct from a size of zero.
    EXPECT_EQ(GdipGetPropertyItemSize(back, 0x9999, &size), PropertyNotFound);
    GdipDisposeImage(back);

    // The text items go into a TIFF's first page too.
    const std::vector<uint8_t> tiff = Save(bitmap, u"image/tiff");
    EXPECT_TRUE(PillowAgrees(tiff, "im.tag_v2[0x010F] == 'Maker'"));
    MemoryStream tiffStream(tiff);
    ASSERT_EQ(GdipLoadImageFromStream(&tiffStream, &back), Ok);
    ASSERT_EQ(GdipGetPropertyItemSize(back, 0x010F, &size), Ok);
    // Reusing the buffer ends the life of `items` from the JPEG, which is not touched after this.
    buffer.assign(size, 0);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    ASSERT_EQ(GdipGetPropertyItem(back, 0x010F, size, item), Ok);
    EXPECT_EQ(item->type, PropertyTagTypeASCII);
    EXPECT_STREQ(static_cast<const char*>(item->value), "Maker");
    GdipDisposeImage(back);
    GdipDisposeImage(bitmap);
}

}  // namespace
}  // namespace qx::test
