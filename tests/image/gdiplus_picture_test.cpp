// GDI+ pictures: loading through GDI+'s decoders, the format names and pages, and property
// items read and written as language values with their lengths checked.
#include <gtest/gtest.h>

#include <string>

#include "draw/gdiplus_runtime.h"
#include "foundation/grow_array.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "foundation/xblob.h"
#include "foundation/xerror.h"
#include "foundation/xstring.h"
#include "gdiplus_test_bytes.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/gdiplus_property_value.h"
#include "image/pictures/save_options.h"
#include "platform/win32/files.h"
#include "vm/vm_value.h"

namespace {

// A GDI+ picture of a 2 x 2 PNG made by GDI+.
class GdiplusPictures : public ::testing::Test {
protected:
    // The steps use ASSERT, so a failure here keeps the test body from running. That is why the
    // tests may take pGetGdiplusImage() of m_picture without checking it for null.
    void SetUp() override {
        ASSERT_TRUE(bStartGdiplusOnce());
        GpBitmap* bitmap = pBitmap(2, 2, PixelFormat24bppRGB, {~0u, ~0u, ~0u, ~0u});
        const Bytes png = Encode(bitmap, u"image/png");
        GdipDisposeImage(bitmap);
        const STMemoryBytes bytes{png.data(), png.size()};
        ASSERT_TRUE(m_picture.bLoadFromMemory(&bytes, 0, nullptr));
    }

    // Sets the raw item on the picture's image.
    void SetItem(PROPID id, WORD type, std::vector<uint8_t> value) {
        // The length is the size of the vector and nothing is appended, so a test can store text
        // without a terminator. The value is taken by copy because PropertyItem wants a pointer to
        // writable bytes.
        PropertyItem item{id, ULONG(value.size()), type, value.data()};
        ASSERT_EQ(GdipSetPropertyItem(m_picture.pGetGdiplusImage(), &item), Ok);
    }

    // Puts the type and the value into one string, so a single comparison checks both: a byte 7
    // gives "u8:7", while the same number held as a double would give "double:7.000000". A refused
    // read gives "none".
    std::string Read(int32_t id) {
        CVMValue value;
        if (!m_picture.bGetProperty(id, &value)) return "none";
        switch (value.eGetType()) {
            case kVMUInt8: {
                int32_t number = 0;
                value.nGetInteger(&number);
                return "u8:" + std::to_string(number);
            }
            case kVMReal8: {
                double number = 0;
                value.nGetDouble(&number);
                // std::to_string prints six decimals, which is why the expected strings end like
                // "72.000000".
                return "double:" + std::to_string(number);
            }
            case kVMBuffer: {
                CXBlob blob;
                value.nGetBuffer(blob);
                return "buffer:" + std::to_string(blob.nGetSize());
            }
            default: {
                CXString text;
                // The default branch also takes types that have no case above, so the conversion
                // itself decides whether there is text: a non-zero answer means there is none.
                if (value.nGetUnicodeString(text) != 0) return "other";
                const std::u16string wide(text.pGetText());
                std::string narrow;
                // The degree sign becomes '@' so that expected strings stay plain ASCII. Other
                // characters are cut to one byte, so this comparison suits ASCII text alone.
                for (char16_t c : wide)
                    narrow += c == u'\u00B0' ? '@' : char(c);
                return "text:" + narrow;
            }
        }
    }

    CGdiplusPicture m_picture{nullptr};
};

// Lays out 32-bit words lowest byte first, the way rational items hold them: numerator, then
// denominator. The word 48 gives the bytes 30 00 00 00 in hex, and six words make three rationals
// of 24 bytes.
std::vector<uint8_t> Rationals(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(word >> (8 * i)));
    return bytes;
}

TEST_F(GdiplusPictures, LoadsFromMemoryWithItsFormatAndSize) {
    EXPECT_EQ(std::u16string(m_picture.pGetFormatName()), u"PNG");
    EXPECT_EQ(m_picture.nGetWidth(), 2);
    EXPECT_EQ(m_picture.nGetHeight(), 2);
    EXPECT_EQ(m_picture.nGetBitsPerPixel(0), 24);
    EXPECT_FALSE(m_picture.bHasTransparency());
    EXPECT_EQ(m_picture.nGetPageCount(), 1);

    CGdiplusPicture gif(nullptr);
    // The u"" in front makes the whole joined literal UTF-16, the folder macro and the file name
    // included.
    EXPECT_TRUE(gif.bLoadFromFile(u"" QX_FIXTURES_DIR "/gif/pillow_anim.gif", 0, nullptr));
    EXPECT_EQ(std::u16string(gif.pGetFormatName()), u"GIF");
    EXPECT_GT(gif.nGetPageCount(), 1);

    // One picture goes through two failed loads, a missing file and bytes no decoder knows. The
    // checks after them fix what a picture without an image answers: an empty name, width 0,
    // transparent, 32 bits.
    CGdiplusPicture empty(nullptr);
    EXPECT_FALSE(empty.bLoadFromFile(u"/no/such/file.png", 0, nullptr));
    const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    const STMemoryBytes bytes{junk, sizeof junk};
    EXPECT_FALSE(empty.bLoadFromMemory(&bytes, 0, nullptr));
    EXPECT_EQ(std::u16string(empty.pGetFormatName()), u"");
    EXPECT_EQ(empty.nGetWidth(), 0);
    EXPECT_TRUE(empty.bHasTransparency());
    EXPECT_EQ(empty.nGetBitsPerPixel(0), 32);
}

TEST_F(GdiplusPictures, ItemsReadByTypeWithinTheirLength) {
    // Three rationals under this id read as one text of degrees, minutes and seconds: 48/1, 51/1
    // and 295/10 = 29.5 give 48, 51 and 29.500000.
    SetItem(2, PropertyTagTypeRational, Rationals({48, 1, 51, 1, 295, 10}));
    SetItem(4, PropertyTagTypeRational, Rationals({2, 1, 0, 0, 1, 1}));  // a zero denominator
    // A single rational reads as its quotient, 144 / 2 = 72, and not as text.
    SetItem(282, PropertyTagTypeRational, Rationals({144, 2}));
    // Five bytes with a zero in the middle: the text ends at the zero, so "cd" is not part of it.
    // The next item has no zero, and there the item's length of 3 has to end the text.
    SetItem(270, PropertyTagTypeASCII, {'a', 'b', 0, 'c', 'd'});
    SetItem(271, PropertyTagTypeASCII, {'x', 'y', 'z'});  // no terminator
    // One byte reads as a number, whereas the three undefined bytes of the next item come back as
    // a buffer of the same length.
    SetItem(272, PropertyTagTypeByte, {7});
    SetItem(273, PropertyTagTypeUndefined, {1, 2, 3});
    struct Case {
        int32_t id;
        const char* value;
    };
    for (const Case& c :
         {Case{2, "text:48@51'29.500000''"}, Case{4, "none"}, Case{282, "double:72.000000"},
          Case{270, "text:ab"}, Case{271, "text:xyz"}, Case{272, "u8:7"}, Case{273, "buffer:3"},
          Case{9999, "none"}}) {
        EXPECT_EQ(Read(c.id), c.value) << c.id;
    }
}

TEST_F(GdiplusPictures, BuffersBecomeUndefinedOnlyForUserComments) {
    CXBlob blob;
    const uint8_t bytes[] = {'h', 'i', '!'};
    ASSERT_GE(blob.nAllocate(3, bytes, 3), 0);
    CVMValue value;
    value.SetBuffer(blob);
    // The same buffer goes in under two ids, so a difference in the stored item type can come from
    // the id alone.
    ASSERT_TRUE(m_picture.bSetProperty(37510, &value, nullptr));
    ASSERT_TRUE(m_picture.bSetProperty(700, &value, nullptr));
    GpImage* image = m_picture.pGetGdiplusImage();
    for (const auto& [id, type] : {std::pair<PROPID, WORD>{37510, PropertyTagTypeUndefined},
                                   std::pair<PROPID, WORD>{700, PropertyTagTypeByte}}) {
        UINT size = 0;
        ASSERT_EQ(GdipGetPropertyItemSize(image, id, &size), Ok);
        // GDI+ writes the PropertyItem and its value bytes into one block. Words of 64 bits keep
        // the struct and its pointer aligned, and the size is rounded up: 27 bytes take (27 + 7) /
        // 8 = 4 words, or 32 bytes.
        std::vector<uint64_t> buffer((size + 7) / 8);
        auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
        ASSERT_EQ(GdipGetPropertyItem(image, id, size, item), Ok);
        EXPECT_EQ(item->type, type) << id;
        EXPECT_EQ(item->length, 3u);
    }
    CXGrowArray ids(sizeof(int32_t), 8);
    m_picture.pGetPropertyList(&ids);
    // A lower bound, because the list covers the items of the image and not just the two set here.
    EXPECT_GE(ids.nGetCount(), 2);
}

TEST_F(GdiplusPictures, WritesAnswerWhatGdiplusAnswers) {
    CVMValue text;
    // Read goes back through bGetProperty, so this checks that text and doubles survive the way
    // into a GDI+ item and out again.
    text.SetHeapUnicode(u"Camera");
    EXPECT_TRUE(m_picture.bSetProperty(271, &text, nullptr));
    EXPECT_EQ(Read(271), "text:Camera");
    CVMValue real;
    real.SetDouble(2.5);
    EXPECT_TRUE(m_picture.bSetProperty(33434, &real, nullptr));
    EXPECT_EQ(Read(33434), "double:2.500000");

    CVMValue none;  // no item type for it
    // Item 271 already holds text at this point, so the refusal is due to the value and not to the
    // id. The error object must receive the number as well as the call answering false.
    CXError error(kModuleNumber);
    EXPECT_FALSE(m_picture.bSetProperty(271, &none, &error));
    EXPECT_EQ(error.nGetErrorNumber(), 250008u);

    CXBlob empty;
    CVMValue emptyBuffer;
    emptyBuffer.SetBuffer(empty);  // GDI+ refuses an item without bytes
    const bool accepted = m_picture.bSetProperty(701, &emptyBuffer, nullptr);
    // Either outcome passes as long as the answer agrees with the status GDI+ left behind. The
    // test ties the two together instead of fixing the result.
    EXPECT_EQ(accepted, m_picture.nGetLastStatus() == Ok);
    CGdiplusPicture unloaded(nullptr);
    EXPECT_FALSE(unloaded.bSetProperty(271, &text, nullptr));
}

// The bits per pixel of a saved BMP file (its header's word at 28).
int32_t nBmpBits(const Bytes& file) {
    // The word is stored low byte first, and the shift binds tighter than the OR. A file too short
    // to hold it gives 0, which matches none of the expected depths.
    return file.size() > 30 ? file[28] | file[29] << 8 : 0;
}

TEST(GdiplusPictureSaving, BmpDepthFollowsTheBitsValue) {
    ASSERT_TRUE(bStartGdiplusOnce());
    // The first pixel is half transparent, so the picture needs its alpha channel. The 32 bits
    // asserted after loading are what the -1 case below has to keep.
    GpBitmap* bitmap = pBitmap(2, 2, PixelFormat32bppARGB, {0x80FF0000, ~0u, ~0u, 0xFF0000FF});
    const Bytes png = Encode(bitmap, u"image/png");
    GdipDisposeImage(bitmap);
    CGdiplusPicture picture(nullptr);
    const STMemoryBytes bytes{png.data(), png.size()};
    ASSERT_TRUE(picture.bLoadFromMemory(&bytes, 0, nullptr));
    ASSERT_EQ(picture.nGetBitsPerPixel(0), 32);
    // Pairs of the value asked for and the depth expected: 24 gives 24, -1 keeps the 32 bits of
    // the image, and 0 gives 24 although the image has 32.
    for (const auto& [value, bits] : {std::pair{24, 24}, std::pair{-1, 32}, std::pair{0, 24}}) {
        CImageDrawParams options;
        SetSaveFormat(options, kSaveFormatBmp);
        SetSaveValue(options, value);
        // The raw pointer is kept beside the holder because the saved bytes are read from the
        // memory stream itself after the save.
        CXMemoryStream* memory = pNewStream<CXMemoryStream>();
        CStreamHolder holder;
        holder.Attach(memory);
        ASSERT_TRUE(
            holder.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(picture.bSaveToStream(&holder, &options, nullptr)) << value;
        const auto* start = static_cast<const uint8_t*>(memory->pGetData());
        EXPECT_EQ(nBmpBits(Bytes(start, start + memory->nGetSize())), bits) << value;
    }
    CImageDrawParams ico;
    SetSaveFormat(ico, kSaveFormatIco);  // GDI+ has no ICO encoder
    CScratchFolder folder;
    EXPECT_FALSE(picture.bSaveToFile(WidePath(folder.Path() / "a.ico").c_str(), &ico, nullptr));
}

TEST(GdiplusPictureSaving, TabSeparatedFilesBecomePagesOrNoFile) {
    ASSERT_TRUE(bStartGdiplusOnce());
    CScratchFolder folder;
    std::u16string names;
    for (int i = 0; i < 3; ++i) {
        // Page i is 2 + i pixels wide, so the width tells the pages apart. A page needs 4 + 2 * i
        // pixels, which the 6 + 2 * i given here cover.
        GpBitmap* bitmap =
            pBitmap(2 + i, 2, PixelFormat24bppRGB, std::vector<ARGB>(6 + 2 * i, ~0u));
        const auto path =
            folder.Write("page" + std::to_string(i) + ".tif", Encode(bitmap, u"image/tiff"));
        GdipDisposeImage(bitmap);
        // A tab stands between names and not before the first, so the list has exactly three
        // parts.
        names += (i > 0 ? u"\t" : u"") + WidePath(path);
    }
    const std::u16string output = WidePath(folder.Path() / "all.tif");
    CGdiplusPicture picture(nullptr);
    ASSERT_TRUE(picture.bSaveFilesAsPages(names.c_str(), output.c_str(), kSaveFormatTiff, nullptr));
    CGdiplusPicture reread(nullptr);
    ASSERT_TRUE(reread.bLoadFromFile(output.c_str(), 0, nullptr));
    EXPECT_EQ(reread.nGetPageCount(), 3);
    // Pages count from 0, so this is the third file, whose width is 2 + 2 = 4.
    ASSERT_TRUE(reread.bSelectPage(2));
    EXPECT_EQ(reread.nGetWidth(), 4);

    // The missing file stands between two good ones, so the failure comes after a page that could
    // be read. The output must then not be left behind with that page alone.
    const std::u16string broken = WidePath(folder.Path() / "page0.tif") + u"\t" +
                                  WidePath(folder.Path() / "missing.tif") + u"\t" +
                                  WidePath(folder.Path() / "page2.tif");
    const std::u16string partial = WidePath(folder.Path() / "partial.tif");
    EXPECT_FALSE(
        picture.bSaveFilesAsPages(broken.c_str(), partial.c_str(), kSaveFormatTiff, nullptr));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "partial.tif"));
}

TEST(GdiplusPicturePixels, EachTypeGivesItsPixels) {
    ASSERT_TRUE(bStartGdiplusOnce());
    // Two pixels per row, two rows; the second row is white, or index 1.
    struct Case {
        int32_t type;
        // Types 4 and 5 get an explicit stride of 4. For the others -1 or 0 stands for rows that
        // follow each other without gaps.
        int32_t stride;
        // The bytes 10, 20, 30, 128 of type 0 are blue, green, red and alpha, giving 0x801E140A.
        // Type 3 has red first, so its 30, 20, 10 give the same colour. In type 5 the byte 0xC0
        // sets the top two bits, making both pixels of the second row index 1.
        std::vector<uint8_t> rows;
        // 0 leaves the format unchecked.
        PixelFormat format;
        // 0 leaves the exact colour unchecked: for indexed types it depends on the palette, and
        // for type 6 on rounding.
        ARGB first;
    };
    const Case cases[] = {
        {0,
         -1,
         {10, 20, 30, 128, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255},
         PixelFormat32bppARGB,
         0x801E140A},
        {1, -1, {10, 20, 30, 0, 0, 0, 255, 255, 255, 255, 255, 255}, 0, 0xFF1E140A},
        {2,
         0,
         {10, 20, 30, 7, 0, 0, 0, 7, 255, 255, 255, 7, 255, 255, 255, 7},
         PixelFormat32bppRGB,
         0xFF1E140A},
        {3,
         -1,
         {30, 20, 10, 7, 0, 0, 0, 7, 255, 255, 255, 7, 255, 255, 255, 7},
         PixelFormat32bppRGB,
         0xFF1E140A},
        {4, 4, {0, 0, 0, 0, 1, 1, 0, 0}, PixelFormat8bppIndexed, 0},
        {5, 4, {0x00, 0, 0, 0, 0xC0, 0, 0, 0}, PixelFormat1bppIndexed, 0},
        {6,
         -1,
         {5, 10, 15, 128, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255},
         PixelFormat32bppARGB,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CGdiplusPicture picture(nullptr);
        const SIZE size{2, 2};
        ASSERT_TRUE(picture.bSetPixels(c.rows.data(), c.type, &size, c.stride, 0, nullptr));
        auto* bitmap = static_cast<GpBitmap*>(picture.pGetGdiplusImage());
        ASSERT_NE(bitmap, nullptr);
        PixelFormat format = 0;
        GdipGetImagePixelFormat(bitmap, &format);
        if (c.format != 0) {
            EXPECT_EQ(format, c.format);
        }
        ARGB first = 0, last = 0;
        ASSERT_EQ(GdipBitmapGetPixel(bitmap, 0, 0, &first), Ok);
        ASSERT_EQ(GdipBitmapGetPixel(bitmap, 1, 1, &last), Ok);
        if (c.first != 0) {
            EXPECT_EQ(first, c.first);
        }
        if (c.type == 6) {  // un-premultiplied
            EXPECT_EQ(first >> 24, 128u);
            // The red byte 15 was stored multiplied by alpha 128, so the straight value is 15 *
            // 255 / 128 = 29.9. The tolerance of 1 allows for either way of rounding.
            EXPECT_NEAR(double((first >> 16) & 0xFF), 30.0, 1.0);
        }
        if (c.type < 4 || c.type == 6) {
            EXPECT_EQ(last, 0xFFFFFFFFu);
        }
        if (c.type == 4 || c.type == 5) {
            EXPECT_NE(first, last);  // indices 0 and 1 differ
        }
    }
}

TEST(GdiplusPicturePixels, StridesAndSizesAreChecked) {
    ASSERT_TRUE(bStartGdiplusOnce());
    // Just 64 bytes, far fewer than some cases claim, so those sizes have to be refused before any
    // pixel is read. A height of 0x40000000 with stride 8 makes 2^33 bytes, which would wrap to 0
    // in 32 bits.
    const std::vector<uint8_t> pixels(64, 0xFF);
    struct Case {
        int32_t type;
        SIZE size;
        int32_t stride;
    };
    for (const Case& c : {
             Case{5, {8, 2}, 0},                     // a 1-bit type needs its stride
             Case{5, {8, 2}, -1},                    //
             Case{0, {2, 2}, 4},                     // shorter than a row
             Case{1, {3, 1}, 8},                     // shorter than a row of three pixels
             Case{0, {1, 0x40000000}, 8},            // more bytes than any picture may have
             Case{0, {0x7FFFFFFF, 0x7FFFFFFF}, -1},  // 64-bit products, no wrap
             Case{0, {0, 2}, -1},                    //
         }) {
        CGdiplusPicture picture(nullptr);
        EXPECT_FALSE(picture.bSetPixels(pixels.data(), c.type, &c.size, c.stride, 0, nullptr))
            << c.type << " " << c.size.cx << "x" << c.size.cy << " stride " << c.stride;
        // A refused call must not leave an image behind, not even a blank one.
        EXPECT_EQ(picture.pGetGdiplusImage(), nullptr);
    }
}

TEST(GdiplusPropertyValues, ItemsShorterThanTheirTypeAreRefused) {
    // The buffer is longer than any length in the table, so the outcome depends on the length the
    // item declares. As a signed rational its first 8 bytes are 1 / 2, which has a usable
    // denominator.
    uint8_t bytes[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3};
    struct Case {
        WORD type;
        ULONG length;
        bool read;
    };
    // A rational item must be a whole number of 8-byte pairs, so 12 is refused as well as 7. A
    // length of 0 is an empty text for ASCII but no value for a byte, and type 11 is refused
    // although 4 bytes are there.
    for (const Case& c :
         {Case{PropertyTagTypeShort, 1, false}, Case{PropertyTagTypeShort, 2, true},
          Case{PropertyTagTypeLong, 3, false}, Case{PropertyTagTypeSLONG, 3, false},
          Case{PropertyTagTypeRational, 7, false}, Case{PropertyTagTypeRational, 12, false},
          Case{PropertyTagTypeSRational, 8, true}, Case{PropertyTagTypeByte, 0, false},
          Case{PropertyTagTypeASCII, 0, true}, Case{11, 4, false}}) {
        const PropertyItem item{700, c.length, c.type, bytes};
        CVMValue value;
        EXPECT_EQ(bPropertyToValue(item, &value), c.read) << c.type << " " << c.length;
    }
}

}  // namespace

namespace {

TEST_F(GdiplusPictures, PropertiesCopyRawOntoGdiplusPictures) {
    SetItem(271, PropertyTagTypeASCII, {'Q', 'X', 0});
    SetItem(2, PropertyTagTypeRational, Rationals({48, 1, 51, 1, 295, 10}));
    CGdiplusPicture target(nullptr);
    GpBitmap* bitmap = pBitmap(1, 1, PixelFormat24bppRGB, {~0u});
    target.SetImage(bitmap);
    m_picture.CopyPropertiesTo(&target, nullptr);
    // Equal sizes show that the items were carried over in their stored form. Item 2 holds 24
    // bytes of rationals, while its reading as a value is a text of 17 characters.
    for (PROPID id : {PROPID{271}, PROPID{2}}) {
        UINT from = 0, to = 0;
        EXPECT_EQ(GdipGetPropertyItemSize(m_picture.pGetGdiplusImage(), id, &from), Ok);
        EXPECT_EQ(GdipGetPropertyItemSize(bitmap, id, &to), Ok) << id;
        EXPECT_EQ(from, to) << id;
    }
    CVMValue text;
    ASSERT_TRUE(target.bGetProperty(271, &text));
}

}  // namespace
