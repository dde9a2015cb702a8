// The ICO writer: icons of DIB and PNG entries written from images, read back by the module's
// own icon reader and by Pillow, pixels and masks compared with the source images; record
// versions, the directory, sides, and writes that fail.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "codecs/ico_codec.h"
#include "draw/codec_save_options.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "image/dib_geometry.h"
#include "image/dib_image.h"
#include "image/image_facade.h"
#include "image/library/icon_writer.h"
#include "image/library/image_saving.h"
#include "image_test_support.h"
#include "platform/win32/files.h"
#include "saving_test_support.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;  // 0x00RRGGBB: magenta, the transparent colour

// The colour of a test picture at (x, y), y = 0 the top row, as 0xAARRGGBB.
using Pattern = std::function<uint32_t(int, int)>;

// Key-coloured pixels run in slanted lines through blocks of 4 x 4: (0, 0), (7, 0) and (5, 1) are
// key, (4, 0) is the second colour. With the key there are five colours, few enough for a 16-entry
// table, so a 4-bit entry can still be compared exactly.
uint32_t Quarters(int x, int y) {
    if ((x + 2 * y) % 7 == 0) return 0xFF000000 | kKey;
    static constexpr uint32_t kColours[] = {0xFFE02010, 0xFF10C040, 0xFF2040F0, 0xFFF0F0F0};
    return kColours[(x / 4 + y / 4) % 4];
}

// Nothing but pure black and white, so a palette of two entries can show it without loss.
uint32_t BlackAndWhite(int x, int y) {
    return (x * y) % 3 == 0 ? 0xFFFFFFFF : 0xFF000000;
}

// Alpha rising from left to right, colours from the quarters.
uint32_t Translucent(int x, int y) {
    // Column 0 is fully transparent, column 1 has 40 + 215 / 31 = 46 and column 31 has 255. The
    // pattern holds for sides up to 32: at x = 32 the alpha would be 261 and no longer fit its
    // byte.
    const uint32_t alpha = x == 0 ? 0 : 40 + 215 * x / 31;
    return alpha << 24 | (Quarters(x, y) & 0xFFFFFF);
}

// A picture of the pattern loaded from a BMP file of 24 or 8 bits (a table of its colours),
// or from a PNG file with alpha for 32 bits, as scripts load their images.
struct STSource {
    PicturePtr picture;
    // Obtained from the picture and not released here, so the picture has to be kept as long as
    // the facade is in use.
    IImageFacade* facade = nullptr;
};

// Builds a DIB in memory, saves it with the module's own encoder and loads the file again, so the
// icon writer gets an image that came through a real decoder. The EXPECTs report a failure but do
// not stop the function.
STSource MakeSource(const Pattern& pattern, int side, uint16_t bits) {
    std::vector<uint32_t> table;
    const int64_t stride = nDibStride(side, bits, 1);
    Bytes rows(size_t(stride) * side, 0);
    for (int y = 0; y < side; ++y) {
        // DIB rows are stored bottom first: the top row y = 0 goes to row side - 1.
        uint8_t* row = rows.data() + (side - 1 - y) * stride;
        for (int x = 0; x < side; ++x) {
            const uint32_t c = pattern(x, y);
            if (bits == 8) {
                // The table grows as new colours turn up, and a pixel's index is the place of its
                // colour. Indices are one byte, so a pattern may have at most 256 colours. Alpha
                // is dropped first, as the table has none.
                auto it = std::find(table.begin(), table.end(), c & 0xFFFFFF);
                if (it == table.end()) it = table.insert(table.end(), c & 0xFFFFFF);
                row[x] = static_cast<uint8_t>(it - table.begin());
            } else {
                // In memory the low byte comes first, so 0xAARRGGBB lies as blue, green, red,
                // alpha, just as a DIB wants it. Copying 3 bytes for 24 bits leaves the alpha out.
                std::memcpy(row + x * (bits / 8), &c, bits / 8);
            }
        }
    }
    // Filled up with black to the full 256 entries an 8-bit DIB has by default.
    if (bits == 8) table.resize(256, 0);
    CTestDib dib(PackedDib(side, side, bits, table, rows));
    const STPngSaveOptions alpha{1, 0, 0, 1};
    CMemoryOut file;
    const bool png = bits == 32;
    // The PNG options travel as an address inside an integer, so they must live until the call
    // returns. BMP passes 0 instead.
    EXPECT_TRUE(bSaveDibToStream(nullptr, dib.hGet(), file.pGet(),
                                 png ? kSaveCodecPng : kSaveCodecBmp,
                                 png ? reinterpret_cast<intptr_t>(&alpha) : 0, nullptr));
    const Bytes bytes = file.Written();
    STSource source;
    source.picture.reset(pNewLibraryPicture(nullptr));
    const STMemoryBytes memory{bytes.data(), bytes.size()};
    EXPECT_TRUE(source.picture->bLoadFromMemory(&memory, 0, nullptr));
    source.facade = source.picture->pGetImageFacade();
    // Callers hand over images shown at their natural size.
    const RECT natural{0, 0, side, side};
    source.facade->bSetDisplayRect(&natural);
    return source;
}

// RGB() puts red in the low byte, unlike kKey, but magenta has equal red and blue and so is the
// same in both orders. With bits at 0 the entry keeps the depth of its image.
STIconImageRecord Record(IImageFacade* image, bool mask, bool png = false, int32_t bits = 0,
                         const RGBQUAD* palette = nullptr) {
    return STIconImageRecord{3,           image, mask ? 1 : 0, RGB(0xFF, 0x00, 0xFF),
                             png ? 1 : 0, bits,  palette};
}

// The records laid out `stride` bytes apart, as callers of that version hand them over.
Bytes Packed(const std::vector<STIconImageRecord>& records, int32_t version) {
    const size_t stride = nIconRecordStride(version);
    Bytes out(stride * records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        STIconImageRecord r = records[i];
        r.nVersion = version;
        // An older version has a shorter record, so the copy takes the leading bytes and drops the
        // later fields. The version is set beforehand because it tells the reader where the next
        // record begins.
        std::memcpy(out.data() + i * stride, &r, stride);
    }
    return out;
}

// The written bytes are returned even when the save fails, so that a test can check that nothing
// reached the stream.
Bytes WriteIcon(const std::vector<STIconImageRecord>& records, int32_t version, bool* ok) {
    const Bytes packed = Packed(records, version);
    CMemoryOut out;
    *ok = bSaveIcon(nullptr, packed.data(), int32_t(records.size()), out.pGet(), 0);
    return out.Written();
}

// One decoded entry: top-first 0xAARRGGBB, alpha 0 where the AND mask is set.
struct STEntry {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

std::vector<STEntry> ReadWithModule(const Bytes& file) {
    // The stream is attached to this copy. It is declared before the holder and the image, so it
    // outlives both.
    Bytes copy = file;
    CXMemoryStream* stream = pNewStream<CXMemoryStream>();
    stream->bAttach(copy.data(), static_cast<uint32_t>(copy.size()));
    stream->bOpen(u"t.ico", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr);
    CStreamHolder holder;
    holder.Attach(stream);
    ImagePtr image(new CCodecIco(nullptr));
    std::vector<STEntry> entries;
    if (!image->bLoadFromStream(&holder, 1, nullptr)) return entries;
    for (int page = 0; page < image->nGetPageCount(); ++page) {
        if (!image->bSelectPage(page)) return {};
        const CDibData* d = static_cast<CDibImage*>(image.get())->pGetDibData();
        const BITMAPINFOHEADER& h = d->pGetHeader()->bmiHeader;
        // The height here is that of the picture alone. In the file the header of a DIB entry
        // counts the mask too and holds twice as much.
        STEntry entry{h.biWidth, h.biHeight, {}};
        const int64_t stride = nDibStride(h.biWidth, h.biBitCount, 1);
        const int64_t maskStride = nDibStride(h.biWidth, 1, 1);
        for (int y = 0; y < h.biHeight; ++y) {
            // Rows are bottom first here as well, in the colour bits and in the mask, so both are
            // turned over to give pixels from the top.
            const uint8_t* row = d->pGetBits() + (h.biHeight - 1 - y) * stride;
            for (int x = 0; x < h.biWidth; ++x) {
                uint32_t c = 0;
                if (h.biBitCount >= 24) {
                    std::memcpy(&c, row + x * (h.biBitCount / 8), h.biBitCount / 8);
                    // 24-bit pixels carry no alpha and are made opaque, while 32-bit ones keep
                    // their own.
                    if (h.biBitCount == 24) c |= 0xFF000000;
                } else {
                    const int bit = x * h.biBitCount;
                    // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 1
                    // starts at bit 4, so the shift is 8 - 4 - 4 = 0 and the low half is taken; at
                    // 1 bit, x = 10 is byte 1 shifted by 5. At 8 bits the shift is 0.
                    const int index =
                        (row[bit / 8] >> (8 - h.biBitCount - bit % 8)) & ((1 << h.biBitCount) - 1);
                    const RGBQUAD q = d->pGetHeader()->bmiColors[index];
                    c = 0xFF000000 | uint32_t{q.rgbRed} << 16 | uint32_t{q.rgbGreen} << 8 |
                        q.rgbBlue;
                }
                if (d->bHasMaskPlane()) {
                    const uint8_t* m = d->pGetMaskPlane() + (h.biHeight - 1 - y) * maskStride;
                    // A set mask bit means transparent. Just the alpha is cleared, which is enough
                    // because ExpectShows ignores the colour where alpha is 0.
                    if ((m[x / 8] >> (7 - x % 8)) & 1) c &= 0xFFFFFF;
                }
                entry.pixels.push_back(c);
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Every entry of the file as Pillow decodes it, in directory order (Pillow sorts them).
std::vector<STEntry> ReadWithPillow(const Bytes& file) {
    CScratchFolder folder;
    WriteAll(folder.Path("t.ico"), file);
    // The script prints a line for each entry: its offset in the file, width, height and the RGBA
    // bytes in hex. The offset is what lets the order be restored below.
    const std::string command =
        "/usr/bin/python3 -c \"import sys\nfrom PIL import IcoImagePlugin\n"
        "f = IcoImagePlugin.IcoFile(open(sys.argv[1], 'rb'))\n"
        "for i in range(len(f.entry)):\n"
        "    im = f.frame(i).convert('RGBA')\n"
        "    print(f.entry[i]['offset'], im.width, im.height, im.tobytes().hex())\n\" " +
        folder.Path("t.ico");
    std::vector<STEntry> entries;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return entries;
    std::string text;
    char buffer[65536];
    // Reads until the pipe ends, since the output can exceed the buffer many times: an entry of
    // 256 x 256 alone makes 524288 hex digits. Closing earlier could cut the script off while it
    // is still writing.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    // A script that ended with an error, for example because Pillow is not installed, gives no
    // entries, and the callers' checks of the count then fail.
    if (pclose(pipe) != 0) return {};
    std::istringstream lines(text);
    // The map sorts by offset, which gives back the directory order as long as the images lie in
    // the file in that order.
    std::map<uint32_t, STEntry> byOffset;
    STEntry entry;
    std::string hex;
    uint32_t offset = 0;
    while (lines >> offset >> entry.width >> entry.height >> hex) {
        // The entry is reused for the next line, so the pixels of the previous one must go first.
        entry.pixels.clear();
        for (size_t i = 0; i + 8 <= hex.size(); i += 8) {
            // Eight digits make one pixel: "e02010ff" is read as 0xE02010FF and turned into
            // 0xFFE02010.
            const uint32_t rgba = uint32_t(std::stoul(hex.substr(i, 8), nullptr, 16));
            // RRGGBBAA to 0xAARRGGBB.
            entry.pixels.push_back(rgba >> 8 | rgba << 24);
        }
        byOffset[offset] = entry;
    }
    for (auto& [at, decoded] : byOffset)
        entries.push_back(std::move(decoded));
    return entries;
}

// What an entry must show: the pattern, masked where the key colour is when `mask`. Alpha
// is exact; translucent colours are compared premultiplied within 2, as they went through a
// premultiplied image (`premultiplied`: the reader gives them so).
void ExpectShows(const STEntry& entry, int side, const Pattern& pattern, bool mask,
                 bool premultiplied = false) {
    // An ASSERT leaves this function at the first difference instead of reporting thousands of
    // pixels. The size checks come first because the loops index the pixels by `side`.
    ASSERT_EQ(entry.width, side);
    ASSERT_EQ(entry.height, side);
    ASSERT_EQ(entry.pixels.size(), size_t(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint32_t want = pattern(x, y);
            if (mask && (want & 0xFFFFFF) == kKey) want = 0;
            const uint32_t got = entry.pixels[size_t(y) * side + x];
            const uint32_t alpha = want >> 24;
            ASSERT_EQ(got >> 24, alpha) << x << "," << y;
            if (alpha == 255) {
                ASSERT_EQ(got, want) << x << "," << y;
                continue;
            }
            // Skipped for alpha 0, where the colour cannot be seen and readers may give any value.
            for (int shift = 0; shift < 24 && alpha != 0; shift += 8) {
                // Both sides are brought to premultiplied form. Red 224 at alpha 46 becomes 224 *
                // 46 / 255 = 40. Comparing straight colours would magnify rounding at low alpha,
                // where one premultiplied step is worth several straight ones.
                const int w = int((want >> shift & 0xFF) * alpha / 255);
                const int g =
                    int(premultiplied ? got >> shift & 0xFF : (got >> shift & 0xFF) * alpha / 255);
                ASSERT_LE(std::abs(w - g), 2) << x << "," << y;
            }
        }
    }
}

struct STCase {
    const char* name;
    Pattern pattern;
    int side;
    uint16_t sourceBits;
    bool mask;
    bool png;
    // 0 keeps the depth of the source.
    int32_t targetBits;
    uint16_t storedBits;  // 0: a PNG entry
};

TEST(IconWriter, EntriesReadBackByTheModuleAndByPillow) {
    static const RGBQUAD kBlackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    const std::vector<STCase> cases = {
        {"24 bits as they are", Quarters, 16, 24, true, false, 0, 24},
        {"8 bits with their table", Quarters, 32, 8, false, false, 0, 8},
        {"24 to 8 bits", Quarters, 32, 24, true, false, 8, 8},
        {"24 to 4 bits", Quarters, 16, 24, true, false, 4, 4},
        {"8 to 24 bits", Quarters, 16, 8, true, false, 24, 24},
        {"24 to 1 bit with a palette", BlackAndWhite, 24, 24, false, false, 1, 1},
        {"32 bits with alpha", Translucent, 32, 32, false, false, 0, 32},
        {"PNG with alpha", Translucent, 32, 32, false, true, 0, 0},
        {"PNG of 256 x 256", Quarters, 256, 24, false, true, 0, 0},
    };
    // Holds the pictures until the icon is written, because the records carry bare facade
    // pointers. Growth of the vector moves the holders, not the pictures.
    std::vector<STSource> sources;
    std::vector<STIconImageRecord> records;
    for (const STCase& c : cases) {
        sources.push_back(MakeSource(c.pattern, c.side, c.sourceBits));
        // The palette goes with the 1-bit case alone. The record keeps its address, and the array
        // is static, so it is still there when the icon is written.
        records.push_back(Record(sources.back().facade, c.mask, c.png, c.targetBits,
                                 c.targetBits == 1 ? kBlackWhite : nullptr));
    }
    bool ok = false;
    const Bytes file = WriteIcon(records, 3, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(Le16(file, 4), cases.size());

    const std::vector<STEntry> module = ReadWithModule(file);
    const std::vector<STEntry> pillow = ReadWithPillow(file);
    ASSERT_EQ(module.size(), cases.size());
    ASSERT_EQ(pillow.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const STCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // The directory has a header of 6 bytes and 16 bytes per entry, so entry 2 starts at 38.
        // Within an entry the byte count is at 8 and the offset of the image at 12.
        const size_t at = 6 + 16 * i;
        const uint32_t offset = Le32(file, at + 12);
        // Sides of 256 are stored as 0.
        EXPECT_EQ(file[at], c.side & 0xFF);
        EXPECT_EQ(file[at + 1], c.side & 0xFF);
        // Added in 64 bits so that a bad offset near the 32-bit limit cannot wrap round and pass.
        ASSERT_LE(uint64_t{offset} + Le32(file, at + 8), file.size());
        if (c.storedBits == 0) {
            EXPECT_EQ(std::memcmp(file.data() + offset, "\x89PNG", 4), 0);
        } else {
            EXPECT_EQ(Le32(file, offset + 4), uint32_t(c.side));
            // The DIB header counts the colour rows and the mask rows together, hence twice the
            // side.
            EXPECT_EQ(Le32(file, offset + 8), uint32_t(2 * c.side));
            EXPECT_EQ(Le16(file, offset + 14), c.storedBits);
        }
        // The module's reader gives PNG entries premultiplied and DIB entries straight; Pillow
        // gives straight colours for both.
        ExpectShows(module[i], c.side, c.pattern, c.mask, c.storedBits == 0);
        ExpectShows(pillow[i], c.side, c.pattern, c.mask);
    }
}

TEST(IconWriter, DirectoryOfOneConvertedEntry) {
    // The directory describes the source image (24 bits, no colour count) while the stored
    // DIB is the 8-bit conversion with its full table.
    STSource source = MakeSource(Quarters, 32, 24);
    bool ok = false;
    const Bytes file = WriteIcon({Record(source.facade, true, false, 8)}, 3, &ok);
    ASSERT_TRUE(ok);
    const Bytes directory(file.begin(), file.begin() + 22);
    const Bytes expected = {0,    0,    1, 0, 1,  0,          // ICONDIR
                            32,   32,   0, 0, 1,  0, 24, 0,   // sides, colours, planes, bits
                            0xA8, 0x08, 0, 0, 22, 0, 0,  0};  // 2216 bytes at 22
    EXPECT_EQ(directory, expected);
    // The 22 bytes of the directory and 2216 of the image: a header of 40, a table of 256 * 4 =
    // 1024, 32 * 32 = 1024 pixels and a mask of 32 rows of 4 bytes, 128 in all.
    ASSERT_EQ(file.size(), 2238u);
    EXPECT_EQ(Le32(file, 22), 40u);
    EXPECT_EQ(Le16(file, 22 + 14), 8);
    EXPECT_EQ(Le32(file, 22 + 8), 64u);
}

TEST(IconWriter, RecordVersionsSetTheDistanceBetweenRecords) {
    STSource first = MakeSource(Quarters, 16, 24);
    // The second picture differs in side and pattern, so a wrong distance between records would
    // show up in it even if the first record is read correctly.
    STSource second = MakeSource(BlackAndWhite, 24, 24);
    for (int32_t version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        bool ok = false;
        // Before version 2 the target bits are not part of the record: the depth is kept.
        const Bytes file = WriteIcon(
            {Record(first.facade, true, false, 4), Record(second.facade, false)}, version, &ok);
        ASSERT_TRUE(ok);
        const std::vector<STEntry> entries = ReadWithModule(file);
        ASSERT_EQ(entries.size(), 2u);
        ExpectShows(entries[0], 16, Quarters, true);
        ExpectShows(entries[1], 24, BlackAndWhite, false);
        // 6 + 12 is where the first entry's image offset stands, and 14 bytes into that image is
        // the stored depth. The 4 bits asked for take effect from version 2 on.
        EXPECT_EQ(Le16(file, Le32(file, 6 + 12) + 14), version < 2 ? 24 : 4);
    }
}

// A display rectangle narrower or wider than the DIB: rows are cut or padded with zeros.
TEST(IconWriter, IconWidthFromTheDisplayRectangle) {
    STSource source = MakeSource(Quarters, 16, 24);
    const RECT narrow{0, 0, 10, 16};
    source.facade->bSetDisplayRect(&narrow);
    bool ok = false;
    // No mask is asked for, so the key-coloured pixels must come back as opaque magenta.
    const Bytes file = WriteIcon({Record(source.facade, false)}, 3, &ok);
    ASSERT_TRUE(ok);
    const std::vector<STEntry> entries = ReadWithModule(file);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].width, 10);
    // The left 10 columns of the picture must remain in place: the width is cut, not scaled.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(entries[0].pixels[y * 10 + x], Quarters(x, y)) << x << "," << y;
}

// A stream that takes nothing.
class CRefusingStream final : public CXMemoryStream {
public:
    // Opening still works as in the base class, so a save gets as far as writing and fails there.
    bool bWrite(const void*, uint32_t, uint32_t*) override { return false; }
};

TEST(IconWriter, RefusedSavesWriteNothing) {
    STSource good = MakeSource(Quarters, 16, 24);
    STSource wide = MakeSource(Quarters, 300, 24);
    STSource none = MakeSource(Quarters, 16, 24);
    const RECT empty{0, 0, 0, 0};
    none.facade->bSetDisplayRect(&empty);
    struct STRefusal {
        const char* name;
        std::vector<STIconImageRecord> records;
    };
    // In the first case a usable record precedes the one 300 pixels wide. The output must be empty
    // all the same, so no part of the icon may be written before the later record is found unfit.
    const std::vector<STRefusal> refusals = {
        {"side above 256 after a good one",
         {Record(good.facade, true), Record(wide.facade, false)}},
        {"empty display rectangle", {Record(none.facade, false)}},
        {"only unfilled records", {Record(nullptr, false), Record(nullptr, true)}},
    };
    for (const STRefusal& r : refusals) {
        SCOPED_TRACE(r.name);
        // Starts as true so that the false checked below must come from the save.
        bool ok = true;
        EXPECT_TRUE(WriteIcon(r.records, 3, &ok).empty());
        EXPECT_FALSE(ok);
    }

    // A failed write answers false.
    const Bytes packed = Packed({Record(good.facade, true)}, 3);
    CRefusingStream* refusing = pNewStream<CRefusingStream>();
    CStreamHolder holder;
    holder.Attach(refusing);
    // Asserted so that the refusal that follows is due to the write and not to a stream that was
    // not open.
    ASSERT_TRUE(holder.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    EXPECT_FALSE(bSaveIcon(nullptr, packed.data(), 1, &holder, 0));
}

TEST(IconWriter, UnfilledRecordsAreLeftOut) {
    STSource source = MakeSource(Quarters, 16, 24);
    bool ok = false;
    const Bytes file = WriteIcon({Record(nullptr, false), Record(source.facade, true)}, 3, &ok);
    ASSERT_TRUE(ok);
    // The count covers the entries written, not the records handed over, and the filled record
    // moves up to the first place.
    EXPECT_EQ(Le16(file, 4), 1);
    const std::vector<STEntry> entries = ReadWithPillow(file);
    ASSERT_EQ(entries.size(), 1u);
    ExpectShows(entries[0], 16, Quarters, true);
}

}  // namespace
