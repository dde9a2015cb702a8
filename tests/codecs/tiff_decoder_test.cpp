// The TIFF decoder against files made by Pillow and ImageMagick (tools/make_tiff_fixtures.py)
// and structures built by hand: every page's pixels equal Pillow's, pages are selected, tags
// answer by type, and damaged files fail without a sanitizer report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "codec_test_support.h"
#include "codecs/tiff_codec.h"
#include "foundation/xblob.h"
#include "foundation/xstring_a.h"
#include "jpeg_test_files.h"
#include "vm/vm_value.h"

namespace {

using TiffPtr = std::unique_ptr<CCodecTiff, ReleaseImage>;

// The image comes back whether or not loading worked, so callers must test *ok before using it.
// The memory source is a local and is gone on return, so a later bSelectPage runs without it.
TiffPtr Load(std::vector<uint8_t> bytes, bool* ok, bool infoOnly = false) {
    TiffPtr image(new CCodecTiff(nullptr));
    CMemorySource source(std::move(bytes), u"test.tif");
    *ok = infoOnly ? image->bLoadInfo(source.pGet(), 1, nullptr)
                   : image->bLoadFromStream(source.pGet(), 1, nullptr);
    return image;
}

std::vector<uint8_t> Fixture(const std::string& name) {
    return ReadFile(QX_FIXTURES_DIR "/tiff/" + name);
}

// Pixel (x, y) of the shown page as R, G, B, y = 0 the top row, through the colour table.
std::array<int, 3> Rgb(const CDibData& data, int x, int y) {
    const BITMAPINFO* info = data.pGetHeader();
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // DIB rows are padded to whole 32-bit words: a 7-pixel row at 24 bits is 168 bits, (168 + 31)
    // / 32 = 6 words, 24 bytes. Widening to 64 bits first keeps the product from overflowing.
    const int64_t stride = (int64_t{h.biWidth} * h.biBitCount + 31) / 32 * 4;
    // Rows are stored bottom-up, so y = 0 reads the last stored row. This relies on biHeight being
    // positive.
    const uint8_t* row = data.pGetBits() + (h.biHeight - 1 - y) * stride;
    // Pixels are stored blue first, hence the reversed offsets.
    if (h.biBitCount == 24) return {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
    int index = 0;
    if (h.biBitCount == 8) index = row[x];
    // The left pixel of each pair sits in the high nibble: x = 3 reads the low half of byte 1.
    if (h.biBitCount == 4) index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted right by 5.
    if (h.biBitCount == 1) index = (row[x / 8] >> (7 - x % 8)) & 1;
    const RGBQUAD& c = info->bmiColors[index];
    return {c.rgbRed, c.rgbGreen, c.rgbBlue};
}

// One fixture pair: nName's stem gives both the .tif and the .rgb of expected pixels. The
// tolerance is the largest difference allowed in a single channel, and 0 demands an exact match.
struct STFileCase {
    const char* name;
    int nPages;
    int nBits;       // of page 0
    int nTolerance;  // against Pillow
};

TEST(TiffDecoder, EveryPageEqualsPillow) {
    const STFileCase cases[] = {
        {"three_pages", 3, 24, 1},  {"rgb_lzw", 1, 24, 0},   {"rgba_deflate", 1, 24, 1},
        {"grey_packbits", 1, 8, 0}, {"bilevel", 1, 1, 0},    {"palette", 1, 8, 1},
        {"cmyk", 1, 24, 1},         {"grey_alpha", 1, 8, 0}, {"min_is_white", 1, 8, 0},
        {"tiled", 1, 24, 0},        {"planar", 1, 24, 0},    {"jpeg_compressed", 1, 24, 2},
    };
    for (const STFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        TiffPtr image = Load(Fixture(std::string(c.name) + ".tif"), &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(image->nGetPageCount(), c.nPages);
        const std::vector<uint8_t> rgb = Fixture(std::string(c.name) + ".rgb");
        // The .rgb file holds the pages back to back, three bytes a pixel from the top row down,
        // so this offset runs on across pages and is not reset.
        size_t at = 0;
        for (int page = 0; page < c.nPages; ++page) {
            ASSERT_TRUE(image->bSelectPage(page));
            EXPECT_EQ(image->nGetCurrentPage(), page);
            const CDibData* data = image->pGetDibData();
            ASSERT_NE(data, nullptr);
            const BITMAPINFOHEADER& h = data->pGetHeader()->bmiHeader;
            // Later pages may have another depth: the third page of three_pages is 8-bit.
            if (page == 0) {
                EXPECT_EQ(h.biBitCount, c.nBits);
            }
            // Checked before the loops so that a page larger than expected stops the test instead
            // of reading past the end of rgb.
            ASSERT_LE(at + size_t(h.biWidth) * h.biHeight * 3, rgb.size());
            for (int y = 0; y < h.biHeight; ++y) {
                for (int x = 0; x < h.biWidth; ++x, at += 3) {
                    const std::array<int, 3> got = Rgb(*data, x, y);
                    for (int k = 0; k < 3; ++k)
                        ASSERT_LE(std::abs(got[k] - rgb[at + k]), c.nTolerance)
                            << "page " << page << " at " << x << "," << y;
                }
            }
        }
        // Catches the opposite case, pages smaller than expected, which would leave bytes unread.
        EXPECT_EQ(at, rgb.size());
    }
}

TEST(TiffDecoder, PagesSelectAndCopiesShareThem) {
    bool ok = false;
    TiffPtr image = Load(Fixture("three_pages.tif"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->pGetDibData()->nGetWidth(), 12);
    ASSERT_TRUE(image->bSelectPage(2));
    EXPECT_EQ(image->pGetDibData()->nGetWidth(), 9);
    EXPECT_EQ(image->pGetDibData()->pGetHeader()->bmiHeader.biBitCount, 8);  // palette page
    // One past the last page and a negative page are both refused, and the refusal must leave page
    // 2 shown.
    for (int bad : {3, -1})
        EXPECT_FALSE(image->bSelectPage(bad));
    EXPECT_EQ(image->nGetCurrentPage(), 2);

    ImagePtr clone(image->pClone());
    auto* copy = dynamic_cast<CCodecTiff*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->nGetPageCount(), 3);
    CVMValue value;
    // A clone has the pages but not the tags: even the width tag, 256, is refused and the list is
    // empty.
    EXPECT_FALSE(copy->bGetTag(256, &value));
    EXPECT_EQ(std::u16string(copy->pGetTagList()), u"");
    ASSERT_TRUE(copy->bSelectPage(1));
    EXPECT_EQ(copy->pGetDibData()->nGetWidth(), 7);
    ImagePtr duplicate(image->pDuplicate());
    ASSERT_NE(duplicate, nullptr);
    // The duplicate has pixel data of its own, taken from the page being shown. Its width of 9
    // also proves that selecting page 1 on the clone did not move the original off page 2.
    EXPECT_NE(pDibDataOf(duplicate.get()), image->pGetDibData());
    EXPECT_EQ(pDibDataOf(duplicate.get())->nGetWidth(), 9);

    // Info only: pages counted, nothing decoded.
    TiffPtr info = Load(Fixture("three_pages.tif"), &ok, true);
    ASSERT_TRUE(ok);
    EXPECT_EQ(info->nGetPageCount(), 3);
    // The data object itself exists after an info load; only its header is null.
    EXPECT_EQ(info->pGetDibData()->pGetHeader(), nullptr);
    // An image that has loaded nothing still reports one page.
    EXPECT_EQ(TiffPtr(new CCodecTiff(nullptr))->nGetPageCount(), 1);
}

TEST(TiffDecoder, ResolutionsAsPixelsPerMetre) {
    // The values equal 72, 96 and 300 pixels per inch, rounded to the nearest whole number: 96 /
    // 0.0254 = 3779.5 gives 3780.
    const std::pair<const char*, int> cases[] = {
        {"rgb_lzw.tif", 2835}, {"rgba_deflate.tif", 3780}, {"grey_packbits.tif", 11811}};
    for (const auto& [name, ppm] : cases) {
        bool ok = false;
        TiffPtr image = Load(Fixture(name), &ok);
        ASSERT_TRUE(ok) << name;
        EXPECT_EQ(image->pGetDibData()->pGetHeader()->bmiHeader.biXPelsPerMeter, ppm) << name;
        EXPECT_EQ(image->pGetDibData()->pGetHeader()->bmiHeader.biYPelsPerMeter, ppm) << name;
    }
}

// A little-endian page of 8-bit samples in one strip, plus the extra entries given.
STExifIfdSpec Page(const STExifLayout& l, uint32_t width, uint32_t height, uint16_t samples,
                   uint16_t photometric, int blob, std::vector<STExifEntrySpec> extra = {}) {
    // SHORT values are padded with a zero to fill the four-byte value field. The strip offset,
    // 273, carries no bytes and names a blob by index instead, so that blob must be in the layout
    // when it is built.
    std::vector<STExifEntrySpec> entries = {
        {256, 4, 1, l.U32({width})},  {257, 4, 1, l.U32({height})},
        {258, 3, 1, l.U16({8, 0})},   {262, 3, 1, l.U16({photometric, 0})},
        {273, 4, 1, {}, -1, blob},    {277, 3, 1, l.U16({samples, 0})},
        {278, 4, 1, l.U32({height})}, {279, 4, 1, l.U32({width * height * samples})},
    };
    entries.insert(entries.end(), extra.begin(), extra.end());
    // TIFF wants directory entries in ascending tag order, and extra tags such as 269 belong
    // between the standard ones.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.nTag < b.nTag; });
    // The page starts with no successor; tests that need a chain set nNext afterwards.
    return {entries, -1};
}

TEST(TiffDecoder, SixteenBitColourMapsAreScaled) {
    STExifLayout layout;
    layout.blobs = {{0, 1, 2, 3}};
    // A TIFF colour map stores all reds, then all greens, then all blues, so entry i has its parts
    // at i, 256 + i and 512 + i.
    std::vector<uint32_t> map(3 * 256, 0);
    map[0] = 51400;        // red of entry 0
    map[256 + 1] = 65535;  // green of entry 1
    map[512 + 2] = 1000;   // blue of entry 2
    std::vector<uint8_t> bytes;
    for (uint32_t v : map)
        bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)});
    layout.ifds = {Page(layout, 4, 1, 1, 3, 0, {{320, 3, 768, bytes}})};
    bool ok = false;
    TiffPtr image = Load(layout.Build(), &ok);
    ASSERT_TRUE(ok);
    const CDibData* data = image->pGetDibData();
    EXPECT_EQ(Rgb(*data, 0, 0), (std::array<int, 3>{200, 0, 0}));
    EXPECT_EQ(Rgb(*data, 1, 0), (std::array<int, 3>{0, 255, 0}));
    // 1000 / 257 is 3.9, so the expected 3 shows that scaling to 8 bits truncates rather than
    // rounds.
    EXPECT_EQ(Rgb(*data, 2, 0), (std::array<int, 3>{0, 0, 3}));
}

TEST(TiffDecoder, TagsByTypeFromTheLastPage) {
    STExifLayout layout;
    for (int i = 0; i < 5; ++i) {
        layout.blobs.push_back({uint8_t(i), 2, 3, 4});
        layout.ifds.push_back(Page(layout, 2, 2, 1, 1, i,
                                   {{269, 2, 6, Ascii("doc_" + std::to_string(i))},
                                    {282, 5, 1, layout.U32({300, 1})},
                                    {297, 3, 2, layout.U16({uint32_t(i), 5})},
                                    {700, 1, 3, {'x', 'm', 'p'}}}));
        // Links the previous page to this one, giving the chain 0 to 4.
        if (i > 0) layout.ifds[i - 1].nNext = i;
    }
    bool ok = false;
    TiffPtr image = Load(layout.Build(), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(image->nGetPageCount(), 5);
    ASSERT_TRUE(image->bSelectPage(1));

    CVMValue value;
    ASSERT_TRUE(image->bGetTag(297, &value));  // the last page's pair, whatever is shown
    uint32_t word = 0;
    ASSERT_EQ(value.nGetWord(&word), 0);
    // Two SHORTs come back packed in one word, the first in the low half: 4 | 5 << 16.
    EXPECT_EQ(word, 0x00050004u);
    ASSERT_TRUE(image->bGetTag(256, &value));  // LONG
    EXPECT_EQ(value.eGetType(), kVMUInt32);
    ASSERT_TRUE(image->bGetTag(277, &value));  // SHORT
    uint16_t small = 0;
    ASSERT_EQ(value.nGetUInt16(&small), 0);
    EXPECT_EQ(small, 1);
    ASSERT_TRUE(image->bGetTag(282, &value));  // RATIONAL
    double real = 0;
    ASSERT_EQ(value.nGetDouble(&real), 0);
    EXPECT_DOUBLE_EQ(real, 300.0);
    ASSERT_TRUE(image->bGetTag(269, &value));  // ASCII
    EXPECT_EQ(value.eGetType(), kVMAnsiHeapText);
    CXStringA text;
    ASSERT_EQ(value.nGetAnsiString(text), 0);
    EXPECT_STREQ(text.pGetText(), "doc_4");
    ASSERT_TRUE(image->bGetTag(700, &value));  // BYTE of variable count: the bytes themselves
    CXBlob blob;
    ASSERT_EQ(value.nGetBuffer(blob), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.pGetData()), blob.nGetSize()), "xmp");
    ASSERT_TRUE(image->bGetTag(273, &value));  // the first strip offset
    // None of these tags is in the page, and 0x10000 does not even fit TIFF's 16-bit tag number.
    for (int refused : {320, 301, 0x10000, 999})
        EXPECT_FALSE(image->bGetTag(refused, &value)) << refused;
    // The eight tags from Page and the four extras, ascending, with a line break between entries
    // but none after the last.
    EXPECT_EQ(std::u16string(image->pGetTagList()),
              u"256\r\n257\r\n258\r\n262\r\n269\r\n273\r\n277\r\n278\r\n279\r\n282\r\n297\r\n700");
}

TEST(TiffDecoder, DamagedFilesFailCleanly) {
    STExifLayout layout;
    layout.blobs = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    layout.ifds = {Page(layout, 2, 2, 1, 1, 0), Page(layout, 2, 2, 1, 1, 1)};
    layout.ifds[0].nNext = 1;
    layout.ifds[1].nNext = 0;  // a chain that loops back
    bool ok = false;
    TiffPtr looping = Load(layout.Build(), &ok);
    ASSERT_TRUE(ok);
    // Each page counts once, and the link back to page 0 ends the walk.
    EXPECT_EQ(looping->nGetPageCount(), 2);

    STExifLayout wide;
    wide.blobs = {{1, 2, 3, 4}};
    wide.ifds = {Page(wide, 65536, 65536, 4, 2, 0)};  // 4 G pixels of RGBA
    // Load always returns an image, so ok decides; && guarantees that it is read after Load has
    // set it.
    EXPECT_FALSE(Load(wide.Build(), &ok) && ok);

    // Strip rows longer than what libtiff decodes: two extra samples in one sample's rows.
    STExifLayout extra;
    extra.blobs = {{1, 2, 3, 4}};
    extra.ifds = {Page(extra, 2, 2, 1, 1, 0, {{338, 3, 1, extra.U16({2, 0})}})};
    Load(extra.Build(), &ok);
    EXPECT_FALSE(ok);

    const std::vector<uint8_t> good = Fixture("three_pages.tif");
    std::vector<std::vector<uint8_t>> variants;
    // The shortest cut keeps just the eight-byte header, the others lose half the file or its last
    // ten bytes.
    for (size_t cut : {size_t{8}, good.size() / 2, good.size() - 10})
        variants.emplace_back(good.begin(), good.begin() + cut);
    // Overwrites four bytes at steps of 97. Starting at 4 spares the byte order mark and magic
    // number, and the first variant destroys the offset of the first directory.
    for (size_t at = 4; at + 4 <= good.size(); at += 97) {
        std::vector<uint8_t> v = good;
        for (size_t k = 0; k < 4; ++k)
            v[at + k] = 0xFF;
        variants.push_back(v);
    }
    for (const auto& v : variants)
        Load(v, &ok);  // loads or fails; the sanitizers judge

    STExifLayout outside;
    outside.blobs = {{1, 2, 3, 4}};
    outside.ifds = {Page(outside, 2, 2, 1, 1, 0)};
    std::vector<uint8_t> file = outside.Build();
    file.resize(file.size() - 4);  // the strip's bytes are gone
    Load(file, &ok);
    EXPECT_FALSE(ok);
}

TEST(TiffDecoder, HeaderTest) {
    // Both byte orders match on the header alone, though no directory follows. A version of 43 and
    // a header cut short after the magic number do not.
    const std::pair<std::vector<uint8_t>, bool> cases[] = {
        {{'M', 'M', 0, 42, 0, 0, 0, 8}, true},
        {{'I', 'I', 42, 0, 8, 0, 0, 0}, true},
        {{'I', 'I', 43, 0, 8, 0, 0, 0}, false},
        {{'I', 'I', 42, 0}, false},
    };
    for (const auto& [bytes, match] : cases) {
        CMemorySource source(bytes, u"t.tif");
        EXPECT_EQ(CCodecTiff::bMatchStream(source.pGet()), match);
    }
}

}  // namespace
