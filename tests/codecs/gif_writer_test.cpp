// The GIF writer: exact bytes of small files, refusals, and random pictures read back by the
// module's reader, by Pillow and by giflib with the same indexes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "codec_test_support.h"
#include "codecs/dib/global_block.h"
#include "codecs/gif/gif_writer.h"
#include "codecs/gif_codec.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "platform/win32/global_memory.h"

namespace {

// A bottom-up packed DIB with `colours` table entries ({i, 2i, 3i} as R, G, B) and the
// given indexes, top row first.
HGLOBAL MakeDib(int32_t width, int32_t height, uint32_t colours,
                const std::vector<uint8_t>& topDown, uint16_t bits = 8) {
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 8 bits take 8 bytes.
    const uint32_t stride = ((width * bits + 31) / 32) * 4;
    const uint32_t tableBytes = bits == 8 ? 4 * colours : 0;
    const size_t bytes = 40 + tableBytes + size_t(stride) * height;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    CGlobalLock lock(block);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(lock.pData());
    header->biSize = 40;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = bits;
    header->biClrUsed = bits == 8 ? colours : 0;
    auto* table = reinterpret_cast<RGBQUAD*>(lock.pData() + 40);
    // RGBQUAD stores blue first, hence 3i, 2i, i. The values wrap at 256, so entry 86 has blue 2,
    // but red is i itself and keeps the first 256 entries distinct.
    for (uint32_t i = 0; i < tableBytes / 4; ++i)
        table[i] = {uint8_t(3 * i), uint8_t(2 * i), uint8_t(i), 0};
    uint8_t* rows = lock.pData() + 40 + tableBytes;
    const int32_t sample = bits / 8;
    for (int32_t y = 0; y < height; ++y) {
        // Row 0 of the input goes to the last stored row, since a positive height means bottom-up.
        // The padding keeps the zeros of GMEM_ZEROINIT.
        std::memcpy(rows + size_t(height - 1 - y) * stride,
                    topDown.data() + size_t(y) * width * sample, size_t(width) * sample);
    }
    // The caller takes over the block; the tests hand it to a CGlobalBlock.
    return block;
}

std::vector<uint8_t> Encode(HGLOBAL dib, int32_t colours = 256, bool transparent = false,
                            COLORREF colour = 0, bool nearest = false) {
    // A refusal is recorded as a failure but doesn't end the test, so callers may go on with an
    // empty result.
    std::vector<uint8_t> out;
    EXPECT_TRUE(bEncodeDibAsGif(dib, colours, transparent, colour, nearest, &out));
    return out;
}

// The module's reader: the indexes of the decoded strip, top row first.
std::vector<uint8_t> ReadIndexes(const std::vector<uint8_t>& file, int32_t* width) {
    // A refused file gives an empty vector and leaves *width as it was. Rows are copied as one
    // byte per pixel, so this fits only files that decode to 8 bits, not those whose differing
    // tables give 24.
    bool ok = false;
    ImagePtr image = DecodeWith<CCodecGif>(file, 1, &ok);
    if (!ok) return {};
    const CDibData* data = pDibDataOf(image.get());
    const BITMAPINFOHEADER& header = data->pGetHeader()->bmiHeader;
    *width = header.biWidth;
    const uint32_t stride = ((header.biWidth * 8 + 31) / 32) * 4;
    std::vector<uint8_t> out;
    // Walking from the highest stored row down gives the top row first; only biWidth bytes are
    // taken, which drops the padding.
    for (int32_t y = header.biHeight - 1; y >= 0; --y) {
        const uint8_t* row = data->pGetBits() + size_t(y) * stride;
        out.insert(out.end(), row, row + header.biWidth);
    }
    return out;
}

}  // namespace

// Read from the low bit, 0x84 0x51 gives 4, 0, 6, 0 in 3 bits each and 5 in 4 bits: clear, one
// pixel, code 6 for two more, the last pixel, end. The end code is wider because table codes 6 and
// 7 are taken by then. Without transparency the signature is GIF87a and no control block is
// written.
TEST(GifWriter, TwoByTwoOfOneColourExactly) {
    CGlobalBlock dib(MakeDib(2, 2, 2, {0, 0, 0, 0}));
    const std::vector<uint8_t> expected = {'G',  'I', 'F',  '8',  '7', 'a', 2, 0, 2, 0,
                                           0x80, 0,   0,                   // screen, 1 colour bit
                                           0,    0,   0,    1,    2,   3,  // two entries
                                           0x2C, 0,   0,    0,    0,   2,   0, 2, 0, 0,  // image
                                           2,    2,   0x84, 0x51, 0,   0x3B};  // codes 4 0 6 0 | 5
    EXPECT_EQ(Encode(dib.hGet()), expected);
}

TEST(GifWriter, SeventeenColoursWithATransparentEntry) {
    std::vector<uint8_t> pixels(5 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i % 17);
    CGlobalBlock dib(MakeDib(5, 3, 17, pixels));
    // Entry 3 is (3, 6, 9) as R, G, B.
    const std::vector<uint8_t> file = Encode(dib.hGet(), 256, true, 0x090603);
    // Header and screen take 13 bytes, the table 96 and the control block 8, so the image
    // descriptor starts at 117.
    ASSERT_GT(file.size(), 13u + 96 + 8);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
    // 17 entries need a table of 32. The field value 4 stands for 2^5 entries, and the same 4 is
    // written as the colour resolution.
    EXPECT_EQ(file[10], 0x80 | (4 << 4) | 4);
    EXPECT_EQ(file[13 + 3 * 16], 16);  // entry 16 is written ...
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 13 + 3 * 17, file.begin() + 13 + 96),
              std::vector<uint8_t>(3 * 15, 0));  // ... the rest of the 32 are black
    // The flags byte 1 means disposal 0 with a transparent index, which follows the delay at byte
    // 115.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 109, file.begin() + 117),
              (std::vector<uint8_t>{0x21, 0xF9, 4, 1, 0, 0, 3, 0}));
    EXPECT_EQ(file[117], 0x2C);
    EXPECT_EQ(file[127], 5);  // code size
    int32_t width = 0;
    EXPECT_EQ(ReadIndexes(file, &width), pixels);

    // Absent from the palette: no control block in a file; on a stream the nearest entry.
    const std::vector<uint8_t> absent = Encode(dib.hGet(), 256, true, 0x090604);
    EXPECT_EQ(absent[109], 0x2C);
    const std::vector<uint8_t> nearest = Encode(dib.hGet(), 256, true, 0x090604, true);
    // The colour asked for, (4, 6, 9), is one step of red away from entry 3, while entry 4 is (4,
    // 8, 12).
    EXPECT_EQ(nearest[115], 3);
}

// Encoding to memory and saving to a file must both refuse these blocks, and the save must leave
// no file behind.
TEST(GifWriter, RefusesWhatWouldMakeABrokenFile) {
    struct Case {
        const char* name;
        HGLOBAL dib;
    };
    std::vector<uint8_t> pixels(16, 1);
    std::vector<uint8_t> outOfTable = pixels;
    outOfTable[5] = 2;  // past the two entries written
    CGlobalBlock tooMany(MakeDib(4, 4, 300, pixels));
    CGlobalBlock badIndex(MakeDib(4, 4, 2, outOfTable));
    CGlobalBlock shortBlock(GlobalAlloc(GMEM_MOVEABLE, 60));
    {
        CGlobalLock lock(shortBlock.hGet());
        CGlobalLock source(tooMany.hGet());
        std::memcpy(lock.pData(), source.pData(), 60);
        // Without this the block would be refused for its 300 colours. With two entries it needs
        // 40 + 8 + 4 rows of 4 bytes = 64 and has 60.
        reinterpret_cast<BITMAPINFOHEADER*>(lock.pData())->biClrUsed = 2;
    }
    CGlobalBlock fourBits(MakeDib(8, 2, 0, std::vector<uint8_t>(8, 0x11), 4));
    for (const Case& c :
         {Case{"300 colours", tooMany.hGet()}, Case{"index 2 of 2", badIndex.hGet()},
          Case{"rows past the block", shortBlock.hGet()}, Case{"4 bits", fourBits.hGet()}}) {
        std::vector<uint8_t> out;
        EXPECT_FALSE(bEncodeDibAsGif(c.dib, 256, false, 0, false, &out)) << c.name;
        const std::string path = "/tmp/qx-gif-refused-" + std::to_string(getpid()) + ".gif";
        // Widening char by char works because the path is plain ASCII.
        const std::u16string name(path.begin(), path.end());
        EXPECT_FALSE(bSaveDibAsGifFile(c.dib, reinterpret_cast<LPCWSTR>(name.c_str()), 256, false,
                                       0, nullptr))
            << c.name;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
    }
}

TEST(GifWriter, TwentyFourBitsAreReducedToTheColourCount) {
    std::vector<uint8_t> rgb(40 * 30 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t((i * 37) ^ (i / 90));
    CGlobalBlock dib(MakeDib(40, 30, 0, rgb, 24));
    const std::vector<uint8_t> file = Encode(dib.hGet(), 16);
    // The field value 3 stands for 2^4 entries; the 4 expected further down means at least 32.
    EXPECT_LE(file[10] & 7, 3);  // at most 16 entries
    int32_t width = 0;
    EXPECT_EQ(ReadIndexes(file, &width).size(), 40u * 30u);
    EXPECT_GE(Encode(dib.hGet(), 4)[10] & 7, 4);  // a count below 8 is taken as 256
}

// Random 8-bit pictures, long enough to fill the code table and clear it: each written to
// `folder` as N.gif, its indexes (top row first) kept in `expected`.
struct RandomGifs {
    std::filesystem::path folder;
    std::vector<std::filesystem::path> files;
    std::vector<std::vector<uint8_t>> expected;

    // The process id in the name keeps parallel runs apart. The files exist only while the object
    // does, so it must outlive the steps that read them.
    explicit RandomGifs(const std::string& name)
        : folder(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        struct Case {
            int32_t width, height;
            uint32_t colours;
            bool runs;
        };
        std::filesystem::create_directories(folder);
        // A fixed seed gives the same pictures on each run, so a failure can be repeated.
        uint32_t seed = 7;
        const auto random = [&seed] {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after a short cycle, so the upper 16 are
            // used.
            return seed >> 16;
        };
        // Sizes run from a single pixel to 300 x 300, and counts such as 5 and 17 aren't the power
        // of two that a GIF table must have.
        const std::vector<Case> cases = {
            {1, 1, 1, false},    {1, 37, 2, false},     {300, 200, 256, false}, {255, 64, 17, true},
            {97, 131, 5, false}, {300, 300, 256, true}, {64, 64, 3, true}};
        for (size_t k = 0; k < cases.size(); ++k) {
            const Case& c = cases[k];
            std::vector<uint8_t> pixels(size_t(c.width) * c.height);
            uint8_t value = 0;
            for (auto& p : pixels) {
                // With runs, a new value is drawn for about one pixel in eight and the others
                // repeat the last one, which gives the encoder long matches; without runs each
                // pixel is drawn anew.
                if (!c.runs || random() % 8 == 0) value = uint8_t(random() % c.colours);
                p = value;
            }
            CGlobalBlock dib(MakeDib(c.width, c.height, c.colours, pixels));
            const std::vector<uint8_t> file = Encode(dib.hGet());
            files.push_back(folder / (std::to_string(k) + ".gif"));
            // The temporary stream closes at the end of this statement, so the file is complete
            // before another program opens it.
            std::ofstream(files.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
            expected.push_back(pixels);
        }
    }
    // Also removes the .raw and .rebuilt files that the tests write beside the pictures.
    ~RandomGifs() { std::filesystem::remove_all(folder); }
};

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Random pictures read back the same by the module's reader and by Pillow.
TEST(GifWriter, RoundTripsThroughBothReaders) {
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) {
        // A missing tool skips the test on a developer's machine but fails it under CI, where a
        // skip could go unnoticed.
        if (std::getenv("CI") != nullptr) FAIL() << "python3-pil is missing";
        GTEST_SKIP() << "python3-pil is missing";
    }
    const RandomGifs gifs("qx-gif");
    std::string list;
    for (size_t k = 0; k < gifs.files.size(); ++k) {
        int32_t width = 0;
        EXPECT_EQ(ReadIndexes(ReadFile(gifs.files[k]), &width), gifs.expected[k]) << k;
        list += " " + gifs.files[k].string();
    }
    // For a palette image tobytes gives the indexes, one byte each without row padding, so the
    // dump compares directly with expected.
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image\n"
        "for p in sys.argv[1:]: open(p + '.raw', 'wb').write(Image.open(p).tobytes())\"" +
        list;
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (size_t k = 0; k < gifs.files.size(); ++k)
        EXPECT_EQ(ReadFile(gifs.files[k].string() + ".raw"), gifs.expected[k]) << k;
}

// giflib both ways: its reader (giftext -r) gives the indexes written, and the file that
// giflib's own encoder rebuilds from its dump (gifbuild -d, gifbuild) reads back the same
// through the module's reader.
TEST(GifWriter, RoundTripsThroughGiflib) {
    if (std::system("command -v gifbuild >/dev/null && command -v giftext >/dev/null") != 0) {
        if (std::getenv("CI") != nullptr) FAIL() << "giflib-tools is missing";
        GTEST_SKIP() << "giflib-tools (gifbuild, giftext) is missing";
    }
    const RandomGifs gifs("qx-giflib");
    for (size_t k = 0; k < gifs.files.size(); ++k) {
        const std::string path = gifs.files[k].string();
        // giftext must succeed for the rest to run, but of the two gifbuild calls in the pipe the
        // shell reports only the last one's status.
        const std::string command = "giftext -r '" + path + "' > '" + path +
                                    ".raw' && gifbuild -d '" + path + "' | gifbuild > '" + path +
                                    ".rebuilt'";
        ASSERT_EQ(std::system(command.c_str()), 0) << k;
        EXPECT_EQ(ReadFile(path + ".raw"), gifs.expected[k]) << k;
        const std::vector<uint8_t> rebuilt = ReadFile(path + ".rebuilt");
        // A dump that failed can show up here: a usable file is longer than its 13 bytes of header
        // and screen.
        ASSERT_GT(rebuilt.size(), 13u) << k;
        int32_t width = 0;
        // Equal indexes also need the colour table to keep its order through the text dump.
        EXPECT_EQ(ReadIndexes(rebuilt, &width), gifs.expected[k]) << k;
    }
}
