// The GIF reader: hand-built files for the exact cases and the damage, files made by Pillow
// and ImageMagick checked against the frames Pillow composes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "codec_test_support.h"
#include "codecs/gif_codec.h"
#include "foundation/xstring.h"
#include "support/dib_render.h"

namespace {

// Low byte first, as GIF stores its numbers; bits above 16 are dropped.
void Put16(std::vector<uint8_t>& out, int32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// Root codes only, each code as wide as the decoder expects it; a clear code every
// `clearEvery` codes (0: never, which overflows the table on long data).
std::vector<uint8_t> EncodeRoots(const std::vector<uint8_t>& indexes, int32_t minCode,
                                 int32_t clearEvery = 2000) {
    // The codes never refer to the table, yet their width must follow the table the decoder
    // builds. With minCode 2 the clear code is 4, the end code 5 and the first free code 6, so
    // each index has to be below 4.
    std::vector<uint8_t> bytes;
    uint32_t buffer = 0;
    int32_t bits = 0;
    // Codes are packed from the low bit up. At most 7 bits wait in the buffer when a code of up to
    // 12 is added, so 19 of its 32 bits are enough.
    const auto put = [&](int32_t code, int32_t size) {
        buffer |= uint32_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            bytes.push_back(uint8_t(buffer));
            buffer >>= 8;
            bits -= 8;
        }
    };
    const int32_t clear = 1 << minCode;
    int32_t size = minCode + 1;
    // The decoder adds no entry for the first code after a clear and one for each later code, so
    // next moves only from the second root on. With minCode 2 it stands at 6, 7 and 8 after one,
    // two and three roots, and the fourth root is written 4 bits wide.
    int32_t next = clear + 2;
    int32_t sinceClear = 0;
    put(clear, size);
    for (uint8_t index : indexes) {
        if (clearEvery > 0 && sinceClear == clearEvery) {
            // The clear code still goes out at the old width; the narrow one applies after it.
            // With the default 2000 and minCode 2, next is 2005 here, inside the 11-bit range.
            put(clear, size);
            size = minCode + 1;
            next = clear + 2;
            sinceClear = 0;
        }
        if (sinceClear > 0) {
            // Twelve bits is the widest code GIF allows, so the width stays there even when next
            // reaches 4096.
            if (next >= (1 << size) && size < 12) ++size;
        }
        put(index, size);
        if (sinceClear > 0) ++next;
        ++sinceClear;
    }
    // The last root may have filled the current width too, and the end code must be as wide as the
    // decoder expects.
    if (next >= (1 << size) && size < 12) ++size;
    put(clear + 1, size);
    if (bits > 0) bytes.push_back(uint8_t(buffer));
    return bytes;
}

// A length byte can say 255 at most, so 600 bytes become blocks of 255, 255 and 90, and the 0 ends
// the chain. Empty data writes the 0 alone.
void PutSubBlocks(std::vector<uint8_t>& out, const std::vector<uint8_t>& data) {
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t length = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(length));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + length));
    }
    out.push_back(0);
}

// One image of the file. The indexes are written as given, so for an interlaced frame they must
// already be in interlaced row order. The delay is in hundredths of a second; it and the
// transparent index reach the file only when disposal is 0 or more, because they live in the
// control block.
struct STFrame {
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indexes;  // rows in file order
    int32_t disposal = -1;         // -1: no graphic control block
    int32_t delay = 0;
    int32_t transparent = -1;
    std::vector<uint8_t> localRgb;  // 3 bytes an entry, a power of two of entries
    bool interlaced = false;
    int32_t minCode = 2;
};

// The default table is black, white, red, blue, so index 1 shows as 0xFFFFFF, 2 as 0xFF0000 and 3
// as 0x0000FF. A table given here needs a power of two of entries, from 2 to 256, since the file
// stores only the exponent; an empty one leaves the table out.
struct STGifFile {
    int32_t width = 4, height = 4, background = 0;
    std::vector<uint8_t> globalRgb = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255};
    bool loop = false;
    std::vector<STFrame> frames;
};

STFrame Frame(int32_t left, int32_t top, int32_t width, int32_t height,
              std::vector<uint8_t> indexes, int32_t disposal, int32_t delay = 0,
              int32_t transparent = -1, std::vector<uint8_t> localRgb = {}) {
    STFrame frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.indexes = std::move(indexes);
    frame.disposal = disposal;
    frame.delay = delay;
    frame.transparent = transparent;
    frame.localRgb = std::move(localRgb);
    return frame;
}

// The stored field n stands for 2^(n+1) entries: 2 entries give 0, 4 give 1 and 8 give 2.
int32_t nTableBits(size_t entries) {
    int32_t n = 0;
    while ((2u << n) < entries)
        ++n;
    return n;
}

// The damage tests patch bytes by offset and so depend on this layout. With the default table, no
// loop block and a control block, 13 bytes of header and screen, 12 of table, 8 of control block
// and 10 of descriptor put the first frame's code size at byte 43.
std::vector<uint8_t> BuildGif(const STGifFile& file) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, file.width);
    Put16(out, file.height);
    const size_t entries = file.globalRgb.size() / 3;
    out.push_back(entries ? uint8_t(0x80 | nTableBits(entries)) : 0);
    out.push_back(uint8_t(file.background));
    out.push_back(0);
    out.insert(out.end(), file.globalRgb.begin(), file.globalRgb.end());
    if (file.loop) {
        const char app[] = "\x21\xFF\x0BNETSCAPE2.0\x03\x01\x03\x00\x00";
        // The block ends in the loop count 3 and a zero terminator; the minus 1 leaves out only
        // the literal's own closing NUL.
        out.insert(out.end(), app, app + sizeof(app) - 1);
    }
    for (const STFrame& f : file.frames) {
        if (f.disposal >= 0) {
            out.insert(out.end(), {0x21, 0xF9, 4});
            // Disposal starts at bit 2, and bit 0 says that the transparent index counts: disposal
            // 2 with a transparent entry gives 9.
            out.push_back(uint8_t((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)));
            Put16(out, f.delay);
            out.push_back(uint8_t(std::max(f.transparent, 0)));
            out.push_back(0);
        }
        out.push_back(0x2C);
        Put16(out, f.left);
        Put16(out, f.top);
        Put16(out, f.width);
        Put16(out, f.height);
        const size_t local = f.localRgb.size() / 3;
        // 0x80 announces a local table and 0x40 interlacing; a two-entry table that isn't
        // interlaced gives just 0x80.
        out.push_back(uint8_t((local ? 0x80 | nTableBits(local) : 0) | (f.interlaced ? 0x40 : 0)));
        out.insert(out.end(), f.localRgb.begin(), f.localRgb.end());
        out.push_back(uint8_t(f.minCode));
        PutSubBlocks(out, EncodeRoots(f.indexes, f.minCode));
    }
    out.push_back(0x3B);
    return out;
}

ImagePtr Decode(std::vector<uint8_t> bytes, bool* ok) {
    return DecodeWith<CCodecGif>(std::move(bytes), 1, ok);
}
// The cast is unchecked, so pass only images that Decode made.
CCodecGif* Gif(const ImagePtr& image) {
    return static_cast<CCodecGif*>(image.get());
}

// A file that can't be opened gives an empty vector, which FramesMatchThePeer catches by the size
// check on its reference.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const BITMAPINFOHEADER& Header(const ImagePtr& image) {
    return pDibDataOf(image.get())->pGetHeader()->bmiHeader;
}

// The 1 x 1 transparent file with an all-black two-entry table.
const std::vector<uint8_t> kTinyTransparent = {
    'G', 'I', 'F', '8', '9', 'a',  1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0, 0,    0, 0x21, 0xF9, 4,
    1,   0,   0,   0,   0,   0x2C, 0, 0, 0, 0, 1,    0, 1, 0, 0, 2, 2, 0x44, 1, 0,    0x3B};

}  // namespace

// Both table entries are black, so a black key colour would also match the opaque one; the reader
// moves the transparent entry to (0, 0, 10). A single frame leaves the records empty, so mode and
// key are read from the image itself.
TEST(GifDecoder, TransparentEntrySharingItsColourIsRecoloured) {
    bool ok = false;
    ImagePtr image = Decode(kTinyTransparent, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Header(image).biBitCount, 8);
    EXPECT_EQ(image->nGetFrameCountY(), 1);
    EXPECT_TRUE(Gif(image)->rGetFrameRecords().empty());
    EXPECT_EQ(image->nGetOwnTransparencyMode(), kTransparencyColour);
    // COLORREF keeps blue in the high byte and RenderDib red, so one colour is 0x0A0000 here and
    // 0x00000A in the pixel below.
    EXPECT_EQ(image->nGetOwnTransparentColour(), 0x0A0000u);  // (R, G, B) = (0, 0, 10)
    EXPECT_TRUE(Gif(image)->bHasOwnTransparency());
    EXPECT_EQ(RenderDib(*pDibDataOf(image.get())).At(0, 0), 0x00000Au);
    EXPECT_NE(pDibDataOf(image.get())->hGetPalette(), nullptr);

    // Two such frames: their key colour follows the recoloured entry.
    STGifFile file;
    file.width = file.height = 1;
    file.globalRgb = {0, 0, 0, 0, 0, 0};
    for (int32_t k = 0; k < 2; ++k)
        file.frames.push_back(Frame(0, 0, 1, 1, {0}, 0, 0, 0));
    image = Decode(BuildGif(file), &ok);
    ASSERT_TRUE(ok);
    const auto& records = Gif(image)->rGetFrameRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].nTransparencyMode, kTransparencyColour);
    EXPECT_EQ(records[1].nKeyColour, 0x0A0000u);
}

// Frame k is filled with index k + 1, so a strip in the wrong order shows in its colours. Delays 5
// and 20 come out as 50 and 200 ms, while a delay of 0 becomes 100 ms.
TEST(GifDecoder, ThreeFramesMakeAStripWithTheirDurationsAndLoop) {
    STGifFile file;
    file.loop = true;
    for (int32_t k = 0; k < 3; ++k) {
        STFrame f =
            Frame(0, 0, 4, 4, std::vector<uint8_t>(16, uint8_t(k + 1)), 0, std::array{0, 5, 20}[k]);
        file.frames.push_back(f);
    }
    bool ok = false;
    ImagePtr image = Decode(BuildGif(file), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Header(image).biHeight, 12);
    EXPECT_EQ(image->nGetFrameCountX(), 1);
    EXPECT_EQ(image->nGetFrameCountY(), 3);
    EXPECT_TRUE(Gif(image)->bGetLoop());
    const auto& records = Gif(image)->rGetFrameRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].nDurationMs, 100);
    EXPECT_EQ(records[1].nDurationMs, 50);
    EXPECT_EQ(records[2].nDurationMs, 200);
    const STRendered pixels = RenderDib(*pDibDataOf(image.get()));
    EXPECT_EQ(pixels.At(0, 0), 0xFFFFFFu);  // frame 0 (index 1) at the top
    EXPECT_EQ(pixels.At(3, 7), 0xFF0000u);
    EXPECT_EQ(pixels.At(2, 11), 0x0000FFu);
}

// Disposal 0 and 1 leave frame 1's square for frame 2 to start from. 2 and 3 both give the
// background index 3: for disposal 3 the reader doesn't go back to frame 0, where the square would
// show index 1.
TEST(GifDecoder, DisposalDecidesWhatTheNextFrameStartsFrom) {
    // Frame 1 (index 2) covers 10 x 10 at (5, 5); frame 2 draws one pixel at (0, 0).
    struct Case {
        int32_t disposal;
        uint32_t insideFrame2;
    };
    for (const Case c : {Case{0, 2}, Case{1, 2}, Case{2, 3}, Case{3, 3}}) {
        STGifFile file;
        file.width = file.height = 20;
        file.background = 3;
        // Entry i of the first five is the grey 10 * i, so dividing a pixel by 0x0A0A0A gives its
        // index back; the last three only fill the table up to 8.
        file.globalRgb = {0,  0,  0,  10, 10, 10, 20, 20, 20, 30, 30, 30,
                          40, 40, 40, 0,  0,  0,  0,  0,  0,  0,  0,  0};
        file.frames.push_back(Frame(0, 0, 20, 20, std::vector<uint8_t>(400, 1), 0));
        file.frames.push_back(Frame(5, 5, 10, 10, std::vector<uint8_t>(100, 2), c.disposal));
        file.frames.push_back(Frame(0, 0, 1, 1, {0}, 0));
        bool ok = false;
        ImagePtr image = Decode(BuildGif(file), &ok);
        ASSERT_TRUE(ok) << c.disposal;
        const STRendered pixels = RenderDib(*pDibDataOf(image.get()));
        // Frame 2 begins at row 40 of the strip, after two frames of 20 rows.
        const auto index = [&](int32_t x, int32_t y) { return pixels.At(x, 40 + y) / 0x0A0A0A; };
        EXPECT_EQ(index(0, 0), 0u) << c.disposal;
        EXPECT_EQ(index(5, 5), c.insideFrame2) << c.disposal;
        // The square covers 5 to 14 both ways, so (14, 14) is its last pixel and (15, 14) lies
        // just outside.
        EXPECT_EQ(index(14, 14), c.insideFrame2) << c.disposal;
        EXPECT_EQ(index(15, 14), 1u) << c.disposal;
        EXPECT_EQ(index(4, 5), 1u) << c.disposal;
        EXPECT_EQ(pixels.At(5, 25), 0x141414u) << c.disposal;  // frame 1 itself
    }
}

// The strip has room for one palette, so frames with different tables are stored as colours. Frame
// 1 is 2 x 2 at (1, 1), which puts its first pixel at (1, 5) in the strip; (0, 4) lies outside it
// and keeps frame 0's white.
TEST(GifDecoder, DifferingLocalTablesGiveTwentyFourBits) {
    STGifFile file;
    file.frames.push_back(Frame(0, 0, 4, 4, std::vector<uint8_t>(16, 1), 0));
    file.frames.push_back(Frame(1, 1, 2, 2, {0, 1, 1, 0}, 0, 0, 1, {9, 8, 7, 6, 5, 4}));
    bool ok = false;
    ImagePtr image = Decode(BuildGif(file), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Header(image).biBitCount, 24);
    EXPECT_EQ(pDibDataOf(image.get())->hGetPalette(), nullptr);
    const STRendered pixels = RenderDib(*pDibDataOf(image.get()));
    EXPECT_EQ(pixels.At(1, 5), 0x090807u);
    EXPECT_EQ(pixels.At(2, 5), 0xFFFFFFu);  // transparent index 1 shows frame 0
    EXPECT_EQ(pixels.At(0, 4), 0xFFFFFFu);
}

TEST(GifDecoder, FileCutAfterAFrameKeepsTheDecodedFrames) {
    STGifFile file;
    for (int32_t k = 0; k < 3; ++k)
        file.frames.push_back(Frame(0, 0, 4, 4, std::vector<uint8_t>(16, uint8_t(k + 1)), 0));
    std::vector<uint8_t> bytes = BuildGif(file);
    // Cut just before the second frame's control block.
    const size_t cut = 13 + 12 + 8 + 10 + 1;
    // Follows the length bytes of frame 0's sub-blocks from byte 44 to the 0 that ends them.
    // Keeping that 0 leaves the first frame whole and the file without a trailer.
    size_t at = cut;
    while (bytes[at] != 0)
        at += bytes[at] + 1;
    bytes.resize(at + 1);
    bool ok = false;
    ImagePtr image = Decode(bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Header(image).biHeight, 4);
    EXPECT_EQ(image->nGetFrameCountY(), 1);
    EXPECT_EQ(RenderDib(*pDibDataOf(image.get())).At(3, 3), 0xFFFFFFu);
}

// One change each to a valid file; each loads what is valid or fails, never overreads.
TEST(GifDecoder, DamagedFiles) {
    const auto frameFile = [](STFrame frame) {
        STGifFile file;
        file.frames.push_back(frame);
        return BuildGif(file);
    };
    const STFrame good = Frame(0, 0, 4, 4, std::vector<uint8_t>(16, 2), 0);
    const size_t minCodeAt = 13 + 12 + 8 + 10;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    std::vector<Case> cases;
    // Codes start one bit wider than this size, so 12 and 40 would need 13 and 41 bits, past the
    // limit of 12; 0 is refused as well.
    for (uint8_t size : {0, 12, 40}) {
        std::vector<uint8_t> bytes = frameFile(good);
        bytes[minCodeAt] = size;
        cases.push_back({"minimum code size", bytes, false});
    }
    {
        // After the clear code: code 5 (the end code + 0) is no root; 3-bit codes 4, 6.
        std::vector<uint8_t> bytes = frameFile(good);
        bytes.resize(minCodeAt + 1);
        // 0x34 is binary 00110100: the low three bits are 4, the clear code, and the next three
        // are 6, a table code that nothing has defined yet.
        bytes.insert(bytes.end(), {2, 0x34, 0x00, 0, 0x3B});
        cases.push_back({"non-root after clear", bytes, false});
    }
    // An empty frame is accepted while it lies within the screen, and the picture is still the
    // whole screen. In the next case top 4 plus height 0 just reaches the bottom edge.
    cases.push_back({"width 0", frameFile(Frame(0, 0, 0, 4, {}, 0)), true});
    cases.push_back({"height 0 at the bottom", frameFile(Frame(0, 4, 4, 0, {}, 0)), true});
    // Left 2 plus width 4 is 6 on a screen 4 wide, and the reader refuses instead of clipping.
    cases.push_back({"outside the screen",
                     frameFile(Frame(2, 0, 4, 4, std::vector<uint8_t>(16, 1), 0)), false});
    {
        std::vector<uint8_t> bytes = frameFile(good);
        bytes[minCodeAt + 1] = 200;  // a sub-block longer than the file
        cases.push_back({"sub-block cut short", bytes, true});
    }
    {
        std::vector<uint8_t> bytes = frameFile(good);
        // Byte 27 is the control block's length, after 0x21 and 0xF9.
        bytes[13 + 12 + 2] = 5;
        cases.push_back({"control block of size 5", bytes, false});
    }
    {
        std::vector<uint8_t> bytes = frameFile(good);
        // Keeps the code size, the block length and one byte of data, enough for the clear code
        // and one root.
        bytes.resize(minCodeAt + 3);
        cases.push_back({"file ends inside the data", bytes, true});
    }
    {
        std::vector<uint8_t> bytes = frameFile(good);
        // Leaves 7 of the table's 12 bytes.
        bytes.resize(20);
        cases.push_back({"short colour table", bytes, false});
    }
    {
        // 5000 root codes with no clear: the table runs full.
        STFrame big = Frame(0, 0, 100, 50, std::vector<uint8_t>(5000, 1), 0);
        // The frame is appended by hand because BuildGif would put in a clear code every 2000
        // codes. Without one, next rises from 6 by one per root after the first and reaches 4096
        // at root 4091 of 5000.
        STGifFile file;
        file.width = 100;
        file.height = 50;
        std::vector<uint8_t> bytes = BuildGif(file);
        bytes.pop_back();
        bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0, 100, 0, 50, 0, 0, 2});
        PutSubBlocks(bytes, EncodeRoots(big.indexes, 2, 0));
        bytes.push_back(0x3B);
        cases.push_back({"table overflow", bytes, false});
    }
    {
        // The frame is a single pixel, but the screen around it asks for 4,294,836,225.
        std::vector<uint8_t> bytes = {'G', 'I', 'F', '8',  '9', 'a',  0xFF, 0xFF, 0xFF, 0xFF,
                                      0,   0,   0,   0x2C, 0,   0,    0,    0,    1,    0,
                                      1,   0,   0,   2,    2,   0x44, 1,    0,    0x3B};
        cases.push_back({"65535 x 65535 screen", bytes, false});
    }
    for (const Case& c : cases) {
        bool ok = true;
        ImagePtr image = Decode(c.bytes, &ok);
        EXPECT_EQ(ok, c.loads) << c.name;
        if (ok) {
            // The cases that load have a 4 x 4 screen and one frame, hence 16 pixels.
            EXPECT_EQ(RenderDib(*pDibDataOf(image.get())).pixels.size(), 16u) << c.name;
        } else {
            EXPECT_EQ(pDibDataOf(image.get())->pGetBits(), nullptr) << c.name;
        }
    }
}

// Files made by Pillow and ImageMagick decode to the frames Pillow composes.
TEST(GifDecoder, FramesMatchThePeer) {
    for (const char* name : {"pillow_anim", "interlaced", "large", "magick_local"}) {
        const std::string base = std::string(QX_FIXTURES_DIR "/gif/") + name;
        const std::vector<uint8_t> reference = ReadFile(base + ".frames");
        ASSERT_GE(reference.size(), 6u) << name;
        // The reference starts with width, height and frame count, two bytes each, low byte first.
        // Three bytes per pixel follow, with the frames one below the other as in the strip.
        const int32_t width = reference[0] | reference[1] << 8;
        const int32_t height = reference[2] | reference[3] << 8;
        const int32_t count = reference[4] | reference[5] << 8;
        bool ok = false;
        ImagePtr image = Decode(ReadFile(base + ".gif"), &ok);
        ASSERT_TRUE(ok) << name;
        const STRendered pixels = RenderDib(*pDibDataOf(image.get()));
        ASSERT_EQ(pixels.nWidth, width) << name;
        // Asserted, because the loops below index both pictures by these sizes.
        ASSERT_EQ(pixels.nHeight, height * count) << name;
        int32_t wrong = 0;
        for (int32_t y = 0; y < height * count; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* rgb = reference.data() + 6 + 3 * (size_t(y) * width + x);
                const uint32_t expected = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
                // Counts each differing pixel but names only the first five, so a wrong frame
                // doesn't flood the log.
                if (pixels.At(x, y) != expected && wrong++ < 5) {
                    ADD_FAILURE() << name << " (" << x << ", " << y << ")";
                }
            }
        }
        EXPECT_EQ(wrong, 0) << name;
    }
    bool ok = false;
    ImagePtr image = Decode(ReadFile(QX_FIXTURES_DIR "/gif/pillow_anim.gif"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(Gif(image)->bGetLoop());
    const auto& records = Gif(image)->rGetFrameRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].nDurationMs, 50);
    EXPECT_EQ(records[2].nDurationMs, 200);
    image = Decode(ReadFile(QX_FIXTURES_DIR "/gif/magick_local.gif"), &ok);
    EXPECT_EQ(Header(image).biBitCount, 24);
}

TEST(GifDecoder, InfoGivesOneScreenAndTheDepth) {
    CMemorySource source(std::vector<uint8_t>(kTinyTransparent), u"t.gif");
    SIZE size{};
    int32_t bits = 0;
    CXString text;
    ASSERT_TRUE(CCodecGif::bGetInfo(source.pGet(), 1, nullptr, &size, &bits, &text));
    EXPECT_EQ(size.cx, 1);
    EXPECT_EQ(size.cy, 1);
    // The file's table needs one bit, but the depth given is that of the decoded 8-bit picture.
    EXPECT_EQ(bits, 8);
    // The stream is back at its start, so a load from the same source can follow.
    EXPECT_EQ(source->nGetPosition(), 0u);
}
