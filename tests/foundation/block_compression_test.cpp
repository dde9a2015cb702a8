#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "foundation/compressor.h"
#include "foundation/lzw_coder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(const Bytes& input) {
    CXLzwCoder coder;
    Bytes block(input.size() + 7);
    coder.SetSource(input.data(), static_cast<uint32_t>(input.size()));
    coder.SetDestination(block.data(), static_cast<uint32_t>(block.size()));
    const int32_t length = coder.nEncode();
    EXPECT_GT(length, 0);
    block.resize(static_cast<size_t>(length > 0 ? length : 0));
    return block;
}

// Decodes into `capacity` bytes (default: the header's unpacked length); the answer and the
// bytes written.
std::pair<int32_t, Bytes> Decode(const Bytes& block, int64_t capacity = -1) {
    CXLzwCoder coder;
    if (capacity < 0) capacity = block.size() >= 9 ? block[5] | block[6] << 8 | block[7] << 16 : 0;
    Bytes out(static_cast<size_t>(capacity) + 1);
    coder.SetSource(block.data(), static_cast<uint32_t>(block.size()));
    coder.SetDestination(out.data(), static_cast<uint32_t>(capacity));
    const int32_t result = coder.nDecode();
    out.resize(result > 0 ? static_cast<size_t>(result) : 0);
    return {result, out};
}

// Packs codes of the given widths, least significant bit first, behind a method-4 header.
Bytes PackedBlock(const std::vector<std::pair<uint32_t, int>>& codes, uint32_t unpacked) {
    Bytes stream;
    uint64_t accumulator = 0;
    int pending = 0;
    for (auto [code, width] : codes) {
        accumulator |= uint64_t{code} << pending;
        pending += width;
        while (pending >= 8) {
            stream.push_back(static_cast<uint8_t>(accumulator));
            accumulator >>= 8;
            pending -= 8;
        }
    }
    if (pending > 0) stream.push_back(static_cast<uint8_t>(accumulator));
    const auto p = static_cast<uint32_t>(stream.size());
    Bytes block = {4,
                   uint8_t(p),
                   uint8_t(p >> 8),
                   uint8_t(p >> 16),
                   uint8_t(p >> 24),
                   uint8_t(unpacked),
                   uint8_t(unpacked >> 8),
                   uint8_t(unpacked >> 16),
                   uint8_t(unpacked >> 24),
                   0,
                   0};
    block.insert(block.end(), stream.begin(), stream.end());
    return block;
}

Bytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(random());
    return out;
}

// Words from a small vocabulary: compressible, yet varied enough to fill the string table
// several times over and to meet ratio checks that keep and that reset a full table.
Bytes WordSoup(size_t n, uint32_t seed) {
    static const char* const kWords[] = {"alpha ", "beta ",  "gamma ", "delta ", "pixel ",
                                         "brush ", "pen ",   "path ",  "arc ",   "frame ",
                                         "tile ",  "scale ", "mode ",  "rgb ",   "x",
                                         "y",      "z",      "0",      "1",      "\n"};
    std::mt19937 random(seed);
    Bytes out;
    while (out.size() < n) {
        const char* word = kWords[random() % 20];
        while (*word && out.size() < n)
            out.push_back(static_cast<uint8_t>(*word++));
        if (random() % 7 == 0) out.push_back(static_cast<uint8_t>(random()));
    }
    return out;
}

TEST(BlockCompression, ShortInputIsStored) {
    const Bytes input = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    const Bytes block = Encode(input);
    ASSERT_EQ(block.size(), 24u);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 5), (Bytes{0, 19, 0, 0, 0}));
    EXPECT_EQ(Bytes(block.begin() + 5, block.end()), input);
    EXPECT_EQ(Decode(block, 19).second, input);

    EXPECT_EQ(Encode({}), (Bytes{0, 0, 0, 0, 0}));
}

TEST(BlockCompression, TwentyEqualBytesGiveTheExactPackedBlock) {
    const Bytes input(20, 0x61);
    const Bytes block = Encode(input);
    EXPECT_EQ(block, (Bytes{0x04, 0x08, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x62,
                            0x04, 0x0E, 0x24, 0x58, 0xB0, 0x60, 0x40}));
    const auto [result, output] = Decode(block);
    EXPECT_EQ(result, 20);
    EXPECT_EQ(output, input);
}

TEST(BlockCompression, ExactBlockOfAShortText) {
    const Bytes input = {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a',
                         'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'};
    // a b ab aba ba bab abab ababa b, then the end code, all of 9 bits.
    const Bytes expected = PackedBlock({{98, 9},
                                        {99, 9},
                                        {258, 9},
                                        {260, 9},
                                        {259, 9},
                                        {262, 9},
                                        {261, 9},
                                        {264, 9},
                                        {99, 9},
                                        {257, 9}},
                                       22);
    EXPECT_EQ(Encode(input), expected);
    EXPECT_EQ(Decode(expected).second, input);
}

TEST(BlockCompression, IncompressibleInputFallsBackToStored) {
    const Bytes input = RandomBytes(1000, 7);
    const Bytes block = Encode(input);
    ASSERT_EQ(block.size(), 1005u);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(Decode(block, 1000).second, input);
}

// Inputs that fill the 65536-code table, including one that ends right after a ratio check
// of a full table that stopped improving: every block must decode.
TEST(BlockCompression, RoundTripsIncludingTableFillingInputs) {
    struct Case {
        const char* name;
        Bytes input;
    };
    std::vector<Case> cases;
    cases.push_back({"twenty", Bytes(20, 'q')});
    cases.push_back({"ramp", [] {
                         Bytes b(5000);
                         for (size_t i = 0; i < b.size(); ++i)
                             b[i] = static_cast<uint8_t>(i * 7 / 3);
                         return b;
                     }()});
    cases.push_back({"long run", Bytes(300000, 0)});
    cases.push_back({"words", WordSoup(900000, 1)});
    cases.push_back({"mixed", [] {
                         Bytes b = WordSoup(400000, 2);
                         const Bytes noise = RandomBytes(200000, 3);
                         b.insert(b.end(), noise.begin(), noise.end());
                         const Bytes more = WordSoup(400000, 4);
                         b.insert(b.end(), more.begin(), more.end());
                         return b;
                     }()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = Encode(c.input);
        const auto [result, output] = Decode(block);
        EXPECT_EQ(result, static_cast<int32_t>(c.input.size()));
        EXPECT_TRUE(output == c.input);
    }
}

// Walks a packed block's code stream as the decoder does; answers the codes with their
// widths and, for each reset code, the output count at which it stands.
struct CodeWalk {
    std::vector<std::pair<uint32_t, int>> codes;
    std::vector<uint64_t> resetsAt;
};

CodeWalk WalkCodes(const Bytes& block) {
    CodeWalk walk;
    std::vector<uint32_t> lengths(65536, 1);
    uint64_t accumulator = 0;
    int pending = 0;
    size_t in = 11;
    int width = 9;
    uint32_t next = 258;
    uint32_t previous = 0;
    bool first = true;
    uint64_t count = 0;
    for (;;) {
        while (pending < width && in < block.size()) {
            accumulator |= uint64_t{block[in++]} << pending;
            pending += 8;
        }
        if (pending < width) break;
        const auto code = static_cast<uint32_t>(accumulator & ((1u << width) - 1));
        walk.codes.push_back({code, width});
        accumulator >>= width;
        pending -= width;
        if (code == 257) break;
        if (code == 0) {
            walk.resetsAt.push_back(count);
            width = 9;
            next = 258;
            first = true;
            continue;
        }
        if (first) {
            count += 1;
            previous = code;
            first = false;
            continue;
        }
        const bool known = code < next;
        const uint32_t length = known ? lengths[code] : lengths[previous] + 1;
        count += length;
        if (next < 65536) {
            lengths[next] = lengths[previous] + 1;
            ++next;
            if (width < 16 && next >= (1u << width)) ++width;
        }
        previous = known ? code : next - 1;
    }
    return walk;
}

// Noise of 4 letters that fills the table, then noise of 16 other letters that the full
// table cannot help with: the ratio stops improving and the encoder resets the table.
Bytes ChangingNoise(uint32_t seed) {
    std::mt19937 random(seed);
    Bytes input(1300000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<uint8_t>(i < 1000000 ? 'a' + random() % 4 : 'A' + random() % 16);
    return input;
}

// Input cut right where a full table stops improving the ratio: the last data code meets a
// ratio check that would reset the table, and a reset before the end code cannot decode.
TEST(BlockCompression, InputEndingAtAResettingRatioCheckDecodes) {
    const Bytes noise = ChangingNoise(11);
    const CodeWalk whole = WalkCodes(Encode(noise));
    ASSERT_FALSE(whole.resetsAt.empty());
    for (size_t i = 0; i < whole.resetsAt.size() && i < 3; ++i) {
        const Bytes input(noise.begin(), noise.begin() + static_cast<ptrdiff_t>(whole.resetsAt[i]));
        SCOPED_TRACE(input.size());
        const Bytes block = Encode(input);
        ASSERT_EQ(block[0], 4);
        const CodeWalk cut = WalkCodes(block);
        ASSERT_GE(cut.codes.size(), 2u);
        EXPECT_EQ(cut.codes.back().first, 257u);
        EXPECT_NE(cut.codes[cut.codes.size() - 2].first, 0u);
        const auto [result, output] = Decode(block);
        EXPECT_EQ(result, static_cast<int32_t>(input.size()));
        EXPECT_TRUE(output == input);
    }
}

TEST(BlockCompression, FullTableKeepsSixteenBitCodesUntilAResetThenNineAgain) {
    const Bytes input = ChangingNoise(11);
    const Bytes block = Encode(input);
    ASSERT_EQ(block[0], 4);
    const CodeWalk walk = WalkCodes(block);
    bool sawReset = false;
    for (size_t i = 1; i + 1 < walk.codes.size(); ++i) {
        if (walk.codes[i].first != 0) continue;
        sawReset = true;
        EXPECT_EQ(walk.codes[i].second, 16);
        EXPECT_EQ(walk.codes[i - 1].second, 16);
        EXPECT_EQ(walk.codes[i + 1].second, 9);
    }
    EXPECT_TRUE(sawReset);
    EXPECT_EQ(Decode(block).second, input);
}

TEST(BlockCompression, LengthOperations) {
    CXLzwCoder coder;
    const Bytes stored = {0, 3, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(coder.nGetBlockLength(stored.data(), 8), 8);
    EXPECT_EQ(coder.nGetUnpackedLength(stored.data()), 3);
    // A stored block longer than the bytes available is refused like a packed one.
    EXPECT_EQ(coder.nGetBlockLength(stored.data(), 7), -1);

    const Bytes packed = PackedBlock({{98, 9}, {257, 9}}, 1);
    EXPECT_EQ(coder.nGetBlockLength(packed.data(), static_cast<uint32_t>(packed.size())),
              static_cast<int32_t>(packed.size()));
    EXPECT_EQ(coder.nGetBlockLength(packed.data(), static_cast<uint32_t>(packed.size() - 1)), -1);
    EXPECT_EQ(coder.nGetBlockLength(packed.data(), 10), -1);  // header cut short
    EXPECT_EQ(coder.nGetUnpackedLength(packed.data()), 1);

    Bytes method2 = packed;
    method2[0] = 2;
    EXPECT_EQ(coder.nGetBlockLength(method2.data(), static_cast<uint32_t>(method2.size())),
              static_cast<int32_t>(method2.size()));
    EXPECT_EQ(Decode(method2, 16).first, 0);

    Bytes unknown = packed;
    unknown[0] = 3;
    EXPECT_EQ(coder.nGetBlockLength(unknown.data(), static_cast<uint32_t>(unknown.size())), -1);
    EXPECT_EQ(coder.nGetUnpackedLength(unknown.data()), -1);
    EXPECT_EQ(Decode(unknown, 16).first, 0);
    EXPECT_EQ(coder.nGetBound(100), 107);
}

TEST(BlockCompression, StoredBlockLargerThanTheDestinationDecodesToNothing) {
    const Bytes stored = {0, 3, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(Decode(stored, 2).first, 0);
    EXPECT_EQ(Decode(stored, 3).second, (Bytes{'a', 'b', 'c'}));
}

TEST(BlockCompression, MalformedPackedBlocksFail) {
    struct Case {
        const char* name;
        Bytes block;
        int64_t capacity;
        int32_t expected;
    };
    const Case cases[] = {
        {"first code not a byte", PackedBlock({{300, 9}, {257, 9}}, 1), 16, -1},
        {"first code is the end code", PackedBlock({{257, 9}}, 0), 16, -1},
        {"empty code stream", PackedBlock({}, 0), 16, -1},
        {"reset followed by the end code", PackedBlock({{98, 9}, {0, 9}, {257, 9}}, 2), 16, -1},
        // The stream ends early: less output than the header promises is not success.
        {"truncated output", PackedBlock({{98, 9}, {258, 9}, {257, 9}}, 10), 16, -1},
        // Without the end code but with exactly the promised output, the block is whole.
        {"no end code, full output", PackedBlock({{98, 9}, {258, 9}}, 3), 16, 3},
        {"output longer than promised", PackedBlock({{98, 9}, {258, 9}, {257, 9}}, 2), 16, -1},
        {"destination too small", PackedBlock({{98, 9}, {258, 9}, {257, 9}}, 3), 2, -1},
        // A header that promises far more than the code stream can give is refused before
        // anything is allocated for it.
        {"unpacked length beyond the codes", PackedBlock({{98, 9}, {257, 9}}, 0x7FFFFFF0), 16, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.block, c.capacity).first, c.expected);
    }
}

// Codes that name the entry being made, packed so that trailing bits behind the last whole
// 9-bit code form one more code: the decoder must stay inside its table.
TEST(BlockCompression, CraftedStreamStaysInsideTheDecoderTable) {
    std::vector<std::pair<uint32_t, int>> codes = {{98, 9}};
    uint32_t next = 258;
    int width = 9;
    for (int i = 0; i < 40; ++i) {
        codes.push_back({next, width});
        ++next;
        if (width < 16 && next >= (1u << width)) ++width;
    }
    Bytes block = PackedBlock(codes, 0);
    // Fill the last byte's unused high bits so that they read as an extra, non-zero code.
    block.back() |= 0xFE;
    // Strings of 1 to 41 bytes make 861; past that the extra code is read.
    for (auto [unpacked, expected] : {std::pair{861u, 861}, {900u, -1}, {5000u, -1}}) {
        block[5] = uint8_t(unpacked);
        block[6] = uint8_t(unpacked >> 8);
        EXPECT_EQ(Decode(block, 6000).first, expected) << unpacked;
    }
}

TEST(BlockCompression, CompressorDecodesWithTheBlocksOwnMethod) {
    CXCompressor compressor;
    EXPECT_EQ(compressor.nGetMethod(), CXCompressor::kMethodNone);
    compressor.SetMethod(9);
    EXPECT_EQ(compressor.nGetMethod(), CXLzwCoder::kMethodPacked);

    const Bytes input(40, 'z');
    Bytes block(47);
    compressor.SetSource(input.data(), 40);
    compressor.SetDestination(block.data(), 47);
    const int32_t length = compressor.nEncode();
    ASSERT_GT(length, 11);
    EXPECT_EQ(block[0], 4);

    Bytes output(40);
    compressor.SetSource(block.data(), static_cast<uint32_t>(length));
    compressor.SetDestination(output.data(), 40);
    EXPECT_EQ(compressor.nDecode(), 40);
    EXPECT_EQ(output, input);

    const Bytes stored = {0, 2, 0, 0, 0, 7, 8};
    compressor.SetSource(stored.data(), 7);
    EXPECT_EQ(compressor.nDecode(), 2);
    EXPECT_EQ(compressor.nGetMethod(), CXLzwCoder::kMethodPacked);
}

}  // namespace
