// The image library's savers: BMP and PNG of packed DIBs, bitmaps and drawables to files,
// streams, byte blocks and data blocks, files replaced only by complete saves, and the codecs
// without a writer answering false without writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "codecs/gif_codec.h"
#include "draw/codec_save_options.h"
#include "foundation/data_container.h"
#include "foundation/mem_block.h"
#include "foundation/xerror.h"
#include "image/image_facade.h"
#include "image/image_pixel_view.h"
#include "image/library/image_packed_dib.h"
#include "image/library/image_saving.h"
#include "platform/win32/gdi.h"
#include "saving_test_support.h"
#include "support/dib_render.h"
#include "support/fake_data_container.h"

namespace {

// Five pixels leave padding in the rows of each depth below 32 bits: the strides are 4, 4, 8, 16
// and 20 bytes at 1, 4, 8, 24 and 32 bits. The odd height gives the flip a middle row.
constexpr int32_t kWidth = 5;
constexpr int32_t kHeight = 3;

// Palette entries (0x00RRGGBB) distinct enough to be told apart.
uint32_t PaletteColour(uint32_t index) {
    // Each channel is cut to its byte before it is shifted. Index 1 gives 0x355BA1; at index 5 red
    // is 0x109 and wraps to 0x09.
    return (0x35 * index & 0xFF) << 16 | (0x5B * index & 0xFF) << 8 |
           ((0x90 + 0x11 * index) & 0xFF);
}

// The value of pixel (x, y from the top): a palette index below 2^bits, or a colour
// (0xAARRGGBB at 32 bits, the alpha varying).
uint32_t Value(uint16_t bits, int32_t x, int32_t y) {
    // x + 2 * y is at most 8 here, so the remainder changes values only at 1 bit.
    if (bits <= 8) return static_cast<uint32_t>(x + 2 * y) % (bits == 1 ? 2 : 16);
    // The largest channels are 0x31 * 4 = 0xC4 and 0x47 * 2 = 0x8E, so neither runs into its
    // neighbour. Blue is 0x5A in every pixel.
    const uint32_t colour = uint32_t(0x31 * x) << 16 | uint32_t(0x47 * y) << 8 | 0x5A;
    // Alpha goes from 0x40 in the first column to 0xF0 in the last, so it is never 0 or 255.
    return bits == 32 ? (uint32_t(0x40 + 0x2C * x) << 24 | colour) : colour;
}

// Bottom-up rows of the values, padded to 4 bytes.
Bytes Rows(uint16_t bits) {
    // Rounds the row's bits up to whole 32-bit units: at 24 bits (120 + 31) / 32 = 4 units, which
    // is 16 bytes.
    const size_t stride = (size_t(kWidth) * bits + 31) / 32 * 4;
    Bytes rows(stride * kHeight, 0);
    for (int32_t y = 0; y < kHeight; ++y) {
        uint8_t* row = &rows[stride * size_t(kHeight - 1 - y)];
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t v = Value(bits, x, y);
            if (bits <= 8) {
                const int32_t bit = x * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 is shifted by 4
                // and x = 1 by 0, so the two share a byte; the OR relies on the rows starting as
                // zeros.
                row[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
            } else {
                // Lowest byte first, which gives the DIB order of blue, green, red and, at 32
                // bits, alpha.
                for (int32_t i = 0; i < bits / 8; ++i)
                    row[x * (bits / 8) + i] = static_cast<uint8_t>(v >> (8 * i));
            }
        }
    }
    return rows;
}

// Depths up to 8 bits carry a full table of 2^bits colours, even though the picture uses fewer.
// The pixel offsets expected in the BMP files depend on that.
Bytes Dib(uint16_t bits) {
    std::vector<uint32_t> table;
    if (bits <= 8)
        for (uint32_t i = 0; i < (1u << bits); ++i)
            table.push_back(PaletteColour(i));
    return PackedDib(kWidth, kHeight, bits, table, Rows(bits));
}

// The colour a viewer shows at (x, y), 0xAARRGGBB; alpha 255 unless `alpha`.
uint32_t Shown(uint16_t bits, int32_t x, int32_t y, bool alpha) {
    const uint32_t v = Value(bits, x, y);
    // A palette has no alpha, so these pixels count as opaque whatever the caller asks for.
    if (bits <= 8) return 0xFF000000 | PaletteColour(v);
    return alpha ? v : (0xFF000000 | (v & 0xFFFFFF));
}

// Compares with the values the DIB was made from. The depth given is the source's, not the file's,
// so a palette picture saved at 24 bits is still checked against its palette colours.
void ExpectPixels(const STDecoded& decoded, uint16_t bits, bool alpha) {
    ASSERT_TRUE(decoded.bLoaded);
    ASSERT_EQ(decoded.nWidth, kWidth);
    ASSERT_EQ(decoded.nHeight, kHeight);
    // Without alpha only the colours count.
    const uint32_t mask = alpha ? 0xFFFFFFFF : 0xFFFFFF;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            EXPECT_EQ(decoded.At(x, y) & mask, Shown(bits, x, y, alpha) & mask) << x << ", " << y;
}

// Straight colours that went through premultiplication: each channel within the step its alpha
// leaves, the alpha exact.
void ExpectPixelsNear(const STDecoded& decoded, uint16_t bits) {
    ASSERT_TRUE(decoded.bLoaded);
    ASSERT_EQ(decoded.nWidth, kWidth);
    ASSERT_EQ(decoded.nHeight, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const uint32_t got = decoded.At(x, y);
            const uint32_t want = Shown(bits, x, y, true);
            const int32_t alpha = int32_t(want >> 24);
            EXPECT_EQ(got >> 24, want >> 24);
            for (int shift : {0, 8, 16}) {
                const int32_t difference =
                    int32_t(got >> shift & 0xFF) - int32_t(want >> shift & 0xFF);
                // A step of 1 in a premultiplied channel is worth 255 / alpha in the straight one,
                // and 1 more allows for rounding. Alpha 0x40 gives 255 / 64 + 1 = 4, alpha 0xF0
                // gives 2. The maximum with 1 keeps the division defined for alpha 0.
                EXPECT_LE(std::abs(difference), 255 / std::max(alpha, 1) + 1);
            }
        }
    }
}

// Savers take their options as one integer, which for some codecs is the address of a record. The
// record has to live until the save returns.
intptr_t Word(const void* record) {
    return reinterpret_cast<intptr_t>(record);
}

// PNG colour type (IHDR): 2 RGB, 6 RGBA.
uint8_t PngColourType(const Bytes& png) {
    // Byte 25 follows the 8-byte signature, the chunk's length and type, width, height and bit
    // depth: 8 + 8 + 8 + 1. A shorter file answers 0xFF, which matches no expected type.
    return png.size() > 25 ? png[25] : 0xFF;
}

// A DIB section of the DIB's pixels (bottom-up, its own depth).
HBITMAP SectionOf(const Bytes& dib) {
    void* bits = nullptr;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The rows start after the 40-byte header and 4 bytes per palette entry: 40 + 4 * 256 = 1064
    // at 8 bits, 40 at 24 and 32.
    const size_t offset =
        40 + (info->bmiHeader.biBitCount <= 8 ? 4u << info->bmiHeader.biBitCount : 0u);
    // The section is created from the same header, so its rows have the same stride and order and
    // can be copied in one piece. If the creation fails, bits is still null and the null handle is
    // returned.
    if (section != nullptr) std::memcpy(bits, dib.data() + offset, dib.size() - offset);
    return section;
}

// HBITMAP is a pointer to HBITMAP__, so a unique_ptr to that structure can own the handle itself.
struct DeleteBitmap {
    void operator()(HBITMAP__* bitmap) const {
        if (bitmap) DeleteObject(bitmap);
    }
};
using BitmapPtr = std::unique_ptr<HBITMAP__, DeleteBitmap>;

TEST(LibrarySavers, BmpOfEveryDepthByFileAndStream) {
    // The offset is 14 + 40 bytes of headers plus 4 * 2^bits of palette: 62 for 2 colours, 118 for
    // 16, 1078 for 256, and 54 without a palette.
    const struct {
        uint16_t bits;
        uint32_t offset;
    } cases[] = {{1, 62}, {4, 118}, {8, 1078}, {24, 54}, {32, 54}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        CScratchFolder folder;
        const Bytes dib = Dib(c.bits);
        CTestDib block(dib);
        ASSERT_TRUE(bSaveDibToFile(nullptr, block.hGet(), folder.Name("a.bmp").c_str(),
                                   kSaveCodecBmp, 0, nullptr));
        const Bytes file = ReadAll(folder.Path("a.bmp"));
        // The file is a 14-byte header in front of a block as large as the DIB, palette and
        // padding included.
        ASSERT_EQ(file.size(), 14 + dib.size());
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Le32(file, 2), file.size());
        EXPECT_EQ(Le32(file, 6), 0u);
        EXPECT_EQ(Le32(file, 10), c.offset);
        // The bit count stands 14 bytes into the info header, which itself starts at byte 14 of
        // the file. Other tests read it as offset 28.
        EXPECT_EQ(Le16(file, 14 + 14), c.bits);
        // Alpha is not part of a BMP file's picture.
        ExpectPixels(Decode(file), c.bits, false);

        // On a stream both BMP codec numbers must give the file's bytes exactly.
        for (int32_t codec : {kSaveCodecBmp, kSaveCodecBmpStream}) {
            CMemoryOut out;
            ASSERT_TRUE(bSaveDibToStream(nullptr, block.hGet(), out.pGet(), codec, 0, nullptr));
            EXPECT_EQ(out.Written(), file);
        }
        // Only the saved file is left in the folder.
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a.bmp"});
    }
}

TEST(LibrarySavers, PngAlphaModesAndTransparentColour) {
    const Bytes dib32 = Dib(32);
    const Bytes dib24 = Dib(24);
    // RGBA comes out only when the first and the last option are both 1. Turning either off,
    // leaving out the options or using an alpha mode outside the known range gives plain RGB with
    // the same colours.
    const struct {
        const char* name;
        const Bytes* dib;
        STPngSaveOptions options;
        bool nullOptions;
        uint8_t colourType;
        bool alpha;
    } cases[] = {
        {"24 bits", &dib24, {}, false, 2, false},
        {"no options", &dib32, {}, true, 2, false},
        {"alpha kept", &dib32, {1, 0, 0, 1}, false, 6, true},
        {"source without alpha", &dib32, {1, 0, 0, 0}, false, 2, false},
        {"alpha mode 5 is 0", &dib32, {5, 0, 0, 1}, false, 2, false},
        {"alpha mode -1 is 0", &dib32, {-1, 0, 0, 1}, false, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDib block(*c.dib);
        CMemoryOut out;
        // "No options" passes 0 instead of the address of a record, which is a different case from
        // a record full of zeros.
        ASSERT_TRUE(bSaveDibToStream(nullptr, block.hGet(), out.pGet(), kSaveCodecPng,
                                     c.nullOptions ? 0 : Word(&c.options), nullptr));
        const Bytes png = out.Written();
        EXPECT_EQ(PngColourType(png), c.colourType);
        EXPECT_FALSE(bContains(png, "tRNS"));
        ExpectPixels(DecodePng(png), c.dib == &dib32 ? 32 : 24, c.alpha);
    }

    // A transparent colour: a tRNS key of that colour, RGB pixels.
    CTestDib block(dib24);
    // The picture has blue 0x5A everywhere, so no pixel has the key colour and the decoded picture
    // must come out whole. The colour also reads the same with red and blue exchanged.
    const STPngSaveOptions keyed{0, 1, 0x00FF00FF, 0};
    CScratchFolder folder;
    ASSERT_TRUE(bSaveDibToFile(nullptr, block.hGet(), folder.Name("k.png").c_str(), kSaveCodecPng,
                               Word(&keyed), nullptr));
    const Bytes png = ReadAll(folder.Path("k.png"));
    EXPECT_EQ(PngColourType(png), 2);
    EXPECT_TRUE(bContains(png, "tRNS"));
    ExpectPixels(DecodePng(png), 24, false);
}

// Rows stored top row first (negative height).
Bytes TopDown(const Bytes& dib, uint16_t bits) {
    Bytes flipped = dib;
    const size_t stride = (size_t(kWidth) * bits + 31) / 32 * 4;
    // Counted back from the end, so the header and a palette of any size are skipped without being
    // measured.
    const size_t offset = dib.size() - stride * kHeight;
    // Rows are read from the original and written to the copy, so no row is overwritten before it
    // has been used.
    for (int32_t y = 0; y < kHeight; ++y)
        std::memcpy(&flipped[offset + stride * size_t(y)],
                    &dib[offset + stride * size_t(kHeight - 1 - y)], stride);
    const int32_t height = -kHeight;
    // biHeight is at byte 8 of the header, behind biSize and biWidth.
    std::memcpy(&flipped[8], &height, 4);
    return flipped;
}

TEST(LibrarySavers, PngOfOtherDepthsIsWrittenAtTwentyFourBits) {
    for (uint16_t bits : {1, 4, 8}) {
        // Both row orders hold the same picture, so the same pixels are expected from either;
        // ignoring the sign of the height would turn one of them upside down.
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << bits << (topDown ? " top-down" : ""));
            CTestDib block(topDown ? TopDown(Dib(bits), bits) : Dib(bits));
            CMemoryOut out;
            ASSERT_TRUE(
                bSaveDibToStream(nullptr, block.hGet(), out.pGet(), kSaveCodecPng, 0, nullptr));
            EXPECT_EQ(PngColourType(out.Written()), 2);
            ExpectPixels(DecodePng(out.Written()), bits, false);
        }
    }
}

TEST(LibrarySavers, SixteenBitDibsAreWrittenAtTwentyFourBits) {
    // Red and blue in 5-5-5 pixels.
    const Bytes rows = {0x00, 0x7C, 0x1F, 0x00};
    // Read as little-endian words the pixels are 0x7C00, red 31, and 0x001F, blue 31. Two of them
    // fill a 4-byte row without padding.
    CTestDib block(PackedDib(2, 1, 16, {}, rows));
    for (int32_t codec : {kSaveCodecBmp, kSaveCodecPng}) {
        SCOPED_TRACE(codec);
        CMemoryOut out;
        ASSERT_TRUE(bSaveDibToStream(nullptr, block.hGet(), out.pGet(), codec, 0, nullptr));
        const Bytes file = out.Written();
        if (codec == kSaveCodecBmp) {
            EXPECT_EQ(Le16(file, 28), 24);
        }
        const STDecoded decoded = codec == kSaveCodecBmp ? Decode(file) : DecodePng(file);
        ASSERT_TRUE(decoded.bLoaded);
        ASSERT_EQ(decoded.nWidth, 2);
        // Widening 5 bits to 8 may give 0xF8 or 0xFF for the full value, and either is accepted.
        // The channels that were 0 must stay exactly 0.
        EXPECT_GE(decoded.At(0, 0) >> 16 & 0xFF, 0xF8u);
        EXPECT_EQ(decoded.At(0, 0) & 0xFFFF, 0u);
        EXPECT_GE(decoded.At(1, 0) & 0xFF, 0xF8u);
        EXPECT_EQ(decoded.At(1, 0) >> 8 & 0xFFFF, 0u);
    }
}

// GIF through codec 3 (no transparency) and 100 (the record's colour marked transparent), in
// files and on streams; 32-bit pixels go through 24 bits and the colour reduction.
TEST(LibrarySavers, GifByFileAndStream) {
    const Bytes rows = {0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF};  // blue, red (B, G, R, A)
    CTestDib block(PackedDib(2, 1, 32, {}, rows));
    const struct {
        int32_t nColours;
        COLORREF colour;
    } record = {256, 0x0000FF};
    for (int32_t codec : {kSaveCodecGif, kSaveCodecGifTransparent}) {
        SCOPED_TRACE(codec);
        // Codec 3 takes the number of colours directly as the options word; codec 100 takes the
        // address of a record with that number and the transparent colour. As a COLORREF, 0x0000FF
        // is red.
        const intptr_t options = codec == kSaveCodecGif ? 256 : Word(&record);
        CMemoryOut out;
        ASSERT_TRUE(bSaveDibToStream(nullptr, block.hGet(), out.pGet(), codec, options, nullptr));
        const Bytes file = out.Written();
        ASSERT_GT(file.size(), 13u);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 6),
                  codec == kSaveCodecGif ? "GIF87a" : "GIF89a");
        // The colour table follows 6 bytes of signature and 7 of screen descriptor. The low three
        // bits n of byte 10 stand for 2^(n + 1) entries of 3 bytes, so n = 0 ends the table at 19
        // and n = 7 at 781.
        const size_t tableEnd = 13 + 3 * (size_t{2} << (file[10] & 7));
        ASSERT_GT(file.size(), tableEnd + 8);
        // 0x21 0xF9 opens a graphic control extension, the block that carries a GIF's transparent
        // colour. It must be there for codec 100 and absent for codec 3.
        EXPECT_EQ(file[tableEnd] == 0x21 && file[tableEnd + 1] == 0xF9, codec != kSaveCodecGif);
        // The stream reads from a copy, and the original stays const for the comparison with the
        // saved file.
        Bytes copy = file;
        CXMemoryStream* memory = pNewStream<CXMemoryStream>();
        memory->bAttach(copy.data(), static_cast<uint32_t>(copy.size()));
        memory->bOpen(u"t.gif", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr);
        CStreamHolder holder;
        holder.Attach(memory);
        CCodecGif* gif = new CCodecGif(nullptr);
        const bool loaded = gif->bLoadFromStream(&holder, 1, nullptr);
        // Rendered before the codec is released, because the DIB data is reached through it.
        const STRendered pixels = loaded ? RenderDib(*gif->pGetDibData()) : STRendered{};
        // Comes before the assertion, which could leave the test without it.
        gif->Release();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(pixels.At(0, 0), 0x0000FFu);
        // Red is the colour marked transparent for codec 100, and its pixel must still decode as
        // red.
        EXPECT_EQ(pixels.At(1, 0), 0xFF0000u);

        CScratchFolder folder;
        ASSERT_TRUE(bSaveDibToFile(nullptr, block.hGet(), folder.Name("a.gif").c_str(), codec,
                                   options, nullptr));
        EXPECT_EQ(ReadAll(folder.Path("a.gif")), file);
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a.gif"});
    }
}

// Headers that claim pixels the block does not hold are refused before anything of their size
// is made (a 24-bit copy of 30000 x 16000 would be 1.4 GB).
TEST(LibrarySavers, PackedDibsWithoutTheirPixelsAreRefused) {
    // The first two have a header and no rows. The third has 8 bytes where 2 x 2 pixels at 32 bits
    // need 16, so a block that is only partly there is refused as well.
    const struct {
        const char* name;
        Bytes dib;
    } cases[] = {
        {"bit count 0", PackedDib(30000, 16000, 0, {}, {})},
        {"16 bits, no rows", PackedDib(30000, 16000, 16, {}, {})},
        {"32 bits, one row of two", PackedDib(2, 2, 32, {}, Bytes(8, 0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDib block(c.dib);
        // The conversion to 24 bits refuses such a block by itself, without a saver around it.
        EXPECT_EQ(hPackedDibAt24Bits(block.hGet()), nullptr);
        // BMP is tried with several option values, so the refusal does not hang on one of them.
        for (const auto& [codec, kind] : {std::pair{kSaveCodecBmp, 0},
                                          {kSaveCodecBmp, 4},
                                          {kSaveCodecBmp, 8},
                                          {kSaveCodecPng, 0}}) {
            CMemoryOut out;
            EXPECT_FALSE(bSaveDibToStream(nullptr, block.hGet(), out.pGet(), codec, kind, nullptr));
            EXPECT_TRUE(out.Written().empty());
        }
    }
}

TEST(LibrarySavers, CodecsWithoutAWriterWriteNothing) {
    CTestDib dib(Dib(24));
    BitmapPtr bitmap(SectionOf(Dib(24)));
    const struct {
        int32_t codec;
        intptr_t options;
    } cases[] = {{0, 0}, {99, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        CScratchFolder folder;
        const std::u16string name = folder.Name("x.img");
        // Shared by both file savers and still clear afterwards: an unknown codec is answered with
        // false alone, not with a report.
        CXError error;
        EXPECT_FALSE(bSaveDibToFile(nullptr, dib.hGet(), name.c_str(), c.codec, c.options, &error));
        EXPECT_FALSE(
            bSaveBitmapToFile(nullptr, bitmap.get(), name.c_str(), c.codec, c.options, &error));
        EXPECT_FALSE(error.bIsError());
        // An empty folder means that neither the target nor a temporary file was made on the way
        // to the refusal.
        EXPECT_TRUE(folder.Entries().empty());
        // An existing file is left as it was.
        WriteAll(folder.Path("x.img"), {'o', 'l', 'd'});
        EXPECT_FALSE(
            bSaveDibToFile(nullptr, dib.hGet(), name.c_str(), c.codec, c.options, nullptr));
        EXPECT_EQ(ReadAll(folder.Path("x.img")), (Bytes{'o', 'l', 'd'}));

        CMemoryOut out;
        EXPECT_FALSE(
            bSaveDibToStream(nullptr, dib.hGet(), out.pGet(), c.codec, c.options, nullptr));
        EXPECT_FALSE(
            bSaveBitmapToStream(nullptr, bitmap.get(), out.pGet(), c.codec, c.options, nullptr));
        EXPECT_TRUE(out.Written().empty());
    }
    CMemoryOut out;
    // The icon saver, given no icon, also answers false and leaves the stream empty.
    EXPECT_FALSE(bSaveIcon(nullptr, nullptr, 1, out.pGet(), 0));
    EXPECT_TRUE(out.Written().empty());
}

TEST(LibrarySavers, FailedSavesKeepTheOldFileAndLeaveNoTemporaryFile) {
    const Bytes old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    // Rows cut short: refused by the writer once the file is open.
    Bytes shortDib = Dib(24);
    // The header still claims 3 rows of 16 bytes, 48 in all, but 44 are left. The last stored row,
    // the top of the picture, lacks its final pixel and the padding byte.
    shortDib.resize(shortDib.size() - 4);
    CTestDib cut(shortDib);
    CTestDib good(Dib(24));

    for (int32_t codec : {kSaveCodecBmp, kSaveCodecPng}) {
        SCOPED_TRACE(codec);
        CScratchFolder folder;
        WriteAll(folder.Path("t.img"), old);
        EXPECT_FALSE(
            bSaveDibToFile(nullptr, cut.hGet(), folder.Name("t.img").c_str(), codec, 0, nullptr));
        // The content shows that the target was not touched, the listing that no partial file
        // stays beside it.
        EXPECT_EQ(ReadAll(folder.Path("t.img")), old);
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"t.img"});
    }

    // The target held open without sharing cannot be replaced: reported at level 2.
    CScratchFolder folder;
    WriteAll(folder.Path("held.bmp"), old);
    const std::u16string held = folder.Name("held.bmp");
    HANDLE handle = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CXError error;
    EXPECT_FALSE(bSaveDibToFile(nullptr, good.hGet(), held.c_str(), kSaveCodecBmp, 0, &error));
    // Closed before the file is read back, since a handle that shares nothing would keep ReadAll
    // from opening it too.
    CloseHandle(handle);
    EXPECT_EQ(error.nGetLevel(), 2);
    // The report carries a reason from the system; which code it is stays open.
    EXPECT_NE(error.nGetSystemErrorCode(), 0u);
    EXPECT_EQ(ReadAll(folder.Path("held.bmp")), old);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"held.bmp"});

    // A folder that does not exist: nothing is created, the error says why.
    CXError missing;
    EXPECT_FALSE(bSaveDibToFile(nullptr, good.hGet(), folder.Name("no/such/x.bmp").c_str(),
                                kSaveCodecBmp, 0, &missing));
    EXPECT_EQ(missing.nGetLevel(), 2);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"held.bmp"});

    // A successful save replaces the old file.
    EXPECT_TRUE(bSaveDibToFile(nullptr, good.hGet(), held.c_str(), kSaveCodecBmp, 0, nullptr));
    // The same path and the same DIB work once the handle is closed, so the earlier failure came
    // from the open handle and not from the data.
    ExpectPixels(DecodeFile(folder.Path("held.bmp")), 24, false);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"held.bmp"});
}

TEST(LibrarySavers, DibSectionsAtThirtyTwoBitsGoTheDibWay) {
    // The section keeps the alpha bytes of the DIB, which the PNG part of the test relies on.
    BitmapPtr bitmap(SectionOf(Dib(32)));
    ASSERT_TRUE(bitmap);
    CScratchFolder folder;
    // BMP asked at 32 bits: a 32-bit BMP file.
    ASSERT_TRUE(bSaveBitmapToFile(nullptr, bitmap.get(), folder.Name("b.bmp").c_str(),
                                  kSaveCodecBmp, 32, nullptr));
    const Bytes bmp = ReadAll(folder.Path("b.bmp"));
    EXPECT_EQ(Le16(bmp, 28), 32);
    ExpectPixels(Decode(bmp), 32, false);
    // Other BMP values: 24 bits.
    ASSERT_TRUE(bSaveBitmapToFile(nullptr, bitmap.get(), folder.Name("c.bmp").c_str(),
                                  kSaveCodecBmp, 0, nullptr));
    EXPECT_EQ(Le16(ReadAll(folder.Path("c.bmp")), 28), 24);

    // PNG with alpha: the section's alpha is written.
    const STPngSaveOptions alpha{1, 0, 0, 1};
    ASSERT_TRUE(bSaveBitmapToFile(nullptr, bitmap.get(), folder.Name("a.png").c_str(),
                                  kSaveCodecPng, Word(&alpha), nullptr));
    const Bytes png = ReadAll(folder.Path("a.png"));
    EXPECT_EQ(PngColourType(png), 6);
    // Compared exactly: on this way the straight colours are never premultiplied, so no rounding
    // is allowed.
    ExpectPixels(DecodePng(png), 32, true);

    CMemoryOut out;
    ASSERT_TRUE(bSaveBitmapToStream(nullptr, bitmap.get(), out.pGet(), kSaveCodecPng, Word(&alpha),
                                    nullptr));
    // With the same options, file and stream saves must agree byte for byte.
    EXPECT_EQ(out.Written(), png);
}

TEST(LibrarySavers, BitmapToDataBlockWritesATwentyFourBitBmp) {
    // The depths lie below, at and above the result's 24 bits, so widening, copying and dropping
    // alpha are all tried.
    for (uint16_t bits : {8, 24, 32}) {
        SCOPED_TRACE(bits);
        BitmapPtr bitmap(SectionOf(Dib(bits)));
        CFakeDataContainer container;
        ASSERT_TRUE(
            bSaveBitmapToDataBlock(nullptr, bitmap.get(), &container, u"img", u"one", nullptr));
        ASSERT_EQ(container.blocks.size(), 1u);
        // Indexing a map adds an empty entry for a missing key, so the count is checked first and
        // the size right after.
        const Bytes& file = container.blocks[{u"img", u"one"}];
        // (15 + 3) & ~3 = 16, so the file has 54 + 16 * 3 = 102 bytes.
        const uint32_t stride = (kWidth * 3 + 3) & ~3;
        ASSERT_EQ(file.size(), 54u + stride * kHeight);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Le32(file, 2), file.size());
        EXPECT_EQ(Le32(file, 6), 0u);
        EXPECT_EQ(Le32(file, 10), 54u);
        EXPECT_EQ(Le16(file, 28), 24);
        ExpectPixels(Decode(file), bits, false);
    }
    CFakeDataContainer container;
    // Without a bitmap no block is created, not even an empty one.
    EXPECT_FALSE(bSaveBitmapToDataBlock(nullptr, nullptr, &container, u"a", u"b", nullptr));
    EXPECT_TRUE(container.blocks.empty());
}

TEST(LibrarySavers, RowsAndPixelBuffersAsPngOnlyForCodecEight) {
    // Both arrays are bottom-up, as Rows makes them, and the decoded pictures must be the right
    // way up. The last argument of bSaveRowsAsPng tells 32-bit rows with alpha from 24-bit rows.
    const Bytes rows24 = Rows(24);
    const Bytes rows32 = Rows(32);
    CMemoryOut rgb;
    ASSERT_TRUE(
        bSaveRowsAsPng(nullptr, rgb.pGet(), kSaveCodecPng, rows24.data(), kWidth, kHeight, false));
    ExpectPixels(DecodePng(rgb.Written()), 24, false);
    CMemoryOut rgba;
    ASSERT_TRUE(
        bSaveRowsAsPng(nullptr, rgba.pGet(), kSaveCodecPng, rows32.data(), kWidth, kHeight, true));
    EXPECT_EQ(PngColourType(rgba.Written()), 6);
    ExpectPixels(DecodePng(rgba.Written()), 32, true);

    CImagePixelView view;
    view.nWidth = kWidth;
    view.nHeight = kHeight;
    view.nStride = kWidth * 4;
    view.nPlanes = 1;
    view.nBitsPerPixel = 32;
    // The view has a writable pointer, so the const is cast away. It points into rows32, which has
    // to outlive it.
    view.pBits = const_cast<uint8_t*>(rows32.data());
    CMemoryOut pixels;
    ASSERT_TRUE(bSavePixelsAsPng(nullptr, &view, pixels.pGet(), kSaveCodecPng, 0, nullptr));
    ExpectPixels(DecodePng(pixels.Written()), 32, true);

    // BMP and GIF are written from DIBs in the tests above, yet these two functions refuse them
    // and leave the stream empty.
    for (int32_t codec : {kSaveCodecBmp, kSaveCodecJpegQuality, kSaveCodecGif}) {
        SCOPED_TRACE(codec);
        CMemoryOut out;
        EXPECT_FALSE(
            bSaveRowsAsPng(nullptr, out.pGet(), codec, rows24.data(), kWidth, kHeight, false));
        EXPECT_FALSE(bSavePixelsAsPng(nullptr, &view, out.pGet(), codec, 0, nullptr));
        EXPECT_TRUE(out.Written().empty());
    }
}

// A picture of the image library decoded from a file made by the savers: its facade.
PicturePtr PictureOf(const Bytes& file) {
    PicturePtr picture(pNewLibraryPicture(nullptr));
    const STMemoryBytes bytes{file.data(), file.size()};
    // A failed load gives null, so the caller's assertion on the picture stops the test before its
    // facade is used.
    if (!picture->bLoadFromMemory(&bytes, 0, nullptr)) return nullptr;
    return picture;
}

TEST(LibrarySavers, PngDrawableSavedAsPngKeepsItsOwnPixelsAndAlpha) {
    CTestDib dib(Dib(32));
    const STPngSaveOptions alpha{1, 0, 0, 1};
    CMemoryOut source;
    ASSERT_TRUE(
        bSaveDibToStream(nullptr, dib.hGet(), source.pGet(), kSaveCodecPng, Word(&alpha), nullptr));
    PicturePtr picture = PictureOf(source.Written());
    ASSERT_TRUE(picture);
    IImageFacade* image = picture->pGetImageFacade();
    // The case is about an image that is itself a PNG, so its type is settled before anything is
    // saved.
    ASSERT_EQ(image->nGetTypeId(), 8);

    CScratchFolder folder;
    // The options are 0 and the function is the one for white, yet the result must be RGBA: the
    // pixels come from the image itself, not from a rendering.
    ASSERT_TRUE(bSaveDrawableToFileWhite(nullptr, image, folder.Name("d.png").c_str(),
                                         kSaveCodecPng, 0, nullptr));
    const Bytes png = ReadAll(folder.Path("d.png"));
    EXPECT_EQ(PngColourType(png), 6);
    // The decoder premultiplied the pixels; the file has their straight colours again.
    ExpectPixelsNear(DecodePng(png), 32);
}

TEST(LibrarySavers, DrawablesAreRenderedAtTheirClipSizeAndGetTheirRectanglesBack) {
    PicturePtr picture = PictureOf([] {
        CTestDib dib(Dib(24));
        CMemoryOut out;
        bSaveDibToStream(nullptr, dib.hGet(), out.pGet(), kSaveCodecBmp, 0, nullptr);
        return out.Written();
    }());
    ASSERT_TRUE(picture);
    IImageFacade* image = picture->pGetImageFacade();
    // Display is 4 x 2 and clip 3 x 2, so the width of the saved picture tells which of them was
    // used.
    const RECT display{10, 20, 14, 22};
    const RECT clip{10, 20, 13, 22};
    image->bSetDisplayRect(&display);
    image->SetClipRect(&clip);

    // Reads both rectangles back after each successful save, so a saver that changes them while it
    // renders has to restore them.
    const auto expectRects = [&] {
        RECT now{};
        image->GetDisplayRect(&now);
        EXPECT_TRUE(now.left == display.left && now.top == display.top &&
                    now.right == display.right && now.bottom == display.bottom);
        image->GetClipRect(&now);
        EXPECT_TRUE(now.left == clip.left && now.top == clip.top && now.right == clip.right &&
                    now.bottom == clip.bottom);
    };
    CMemoryOut out;
    ASSERT_TRUE(
        bSaveDrawableToStreamDefault(nullptr, image, out.pGet(), kSaveCodecBmp, 0, nullptr));
    expectRects();
    const Bytes bmp = out.Written();
    // Bytes 18 and 22 of the file are biWidth and biHeight, 4 and 8 bytes into the info header. 3
    // x 2 is the clip size, not the picture's own 5 x 3.
    EXPECT_EQ(Le32(bmp, 18), 3u);
    EXPECT_EQ(Le32(bmp, 22), 2u);
    EXPECT_EQ(Le16(bmp, 28), 24);

    CScratchFolder folder;
    ASSERT_TRUE(bSaveDrawableToFile(nullptr, image, folder.Name("r.bmp").c_str(), kSaveCodecBmp, 0,
                                    nullptr, 0x0000FF));
    expectRects();
    EXPECT_EQ(Le32(ReadAll(folder.Path("r.bmp")), 18), 3u);

    // PNG of a rendering: opaque, whatever the alpha options say.
    const STPngSaveOptions alpha{1, 0, 0, 1};
    // The same options that give RGBA for a 32-bit DIB are passed here, but the source is now a
    // rendering.
    ASSERT_TRUE(bSaveDrawableToFile(nullptr, image, folder.Name("r.png").c_str(), kSaveCodecPng,
                                    Word(&alpha), nullptr, kSaveWhite));
    const STDecoded png = DecodePng(ReadAll(folder.Path("r.png")));
    ASSERT_TRUE(png.bLoaded);
    EXPECT_FALSE(png.bAlpha);
    EXPECT_EQ(png.nWidth, 3);
    expectRects();

    CMemBlock block;
    ASSERT_TRUE(bSaveDrawableToBuffer(nullptr, image, kSaveCodecBmp, 0, &block, nullptr));
    const auto* bytes = static_cast<const uint8_t*>(block.pGetData());
    // Buffer and stream saves with the same codec and options must give identical files.
    EXPECT_EQ(Bytes(bytes, bytes + block.nGetSize()), bmp);
    expectRects();

    // No area to render, or no writer: false, nothing written.
    CMemBlock none;
    // Codec 99 has no writer, so the block stays empty.
    EXPECT_FALSE(bSaveDrawableToBuffer(nullptr, image, 99, 256, &none, nullptr));
    EXPECT_EQ(none.nGetSize(), 0);
    // Left and right are equal, so the area is zero. This comes last because it replaces the clip
    // rectangle that the checks above expect.
    const RECT empty{5, 5, 5, 5};
    image->SetClipRect(&empty);
    CMemoryOut nothing;
    EXPECT_FALSE(
        bSaveDrawableToStreamDefault(nullptr, image, nothing.pGet(), kSaveCodecBmp, 0, nullptr));
    EXPECT_TRUE(nothing.Written().empty());
}

}  // namespace
