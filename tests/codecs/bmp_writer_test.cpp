// The BMP writers: the file header before the packed DIB as it is in memory, the pixel offset
// and size from the DIB's own layout, refusals of depths and of blocks shorter than their
// layout, the 4-bit reduction, and files re-read by the BMP decoder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bmp_builder.h"
#include "codec_test_support.h"
#include "codecs/bmp_codec.h"
#include "codecs/dib/bmp_writer.h"
#include "draw/standard_palette16.h"
#include "foundation/xerror.h"
#include "png_reference.h"
#include "support/dib_render.h"

namespace {

// The caller must make sure that at + 3 lies inside the vector, since nothing is checked here.
// Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more does not shift
// into the sign of an int.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes[at]} | (uint32_t{bytes[at + 1]} << 8) | (uint32_t{bytes[at + 2]} << 16) |
           (uint32_t{bytes[at + 3]} << 24);
}

using Picture = std::vector<std::vector<uint32_t>>;

// 5 x 3, palette indices below `levels` or 0x00RRGGBB colours.
Picture Indices(uint32_t levels) {
    // With 16 levels the largest index is 4 + 2 * 2 = 8, so a table of 9 entries is enough. With 2
    // levels the row term drops out and each row reads 0 1 0 1 0.
    Picture rows(3, std::vector<uint32_t>(5));
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            rows[y][x] = (x + 2 * y) % levels;
    return rows;
}

// Red grows by column and green by row while blue stays fixed, so swapped channels or a flipped
// picture show up as wrong pixels. No channel overflows: the last pixel is 0xC48E5A. All 15
// colours differ.
Picture Colours() {
    Picture rows(3, std::vector<uint32_t>(5));
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            rows[y][x] = (0x31 * x) << 16 | (0x47 * y) << 8 | 0x5A;
    return rows;
}

// Repacks each RGBQUAD as 0x00RRGGBB, the form that Picture values and rendered pixels are
// compared in.
std::vector<uint32_t> StandardColours() {
    std::vector<uint32_t> colours;
    for (const RGBQUAD& q : kStandardPalette16)
        colours.push_back(uint32_t{q.rgbRed} << 16 | uint32_t{q.rgbGreen} << 8 | q.rgbBlue);
    return colours;
}

// A paletted DIB of standard colours (a full table of 2^bits entries), or a direct one.
STBmpSpec Spec(uint16_t bits) {
    STBmpSpec spec;
    spec.nWidth = 5;
    spec.nHeight = 3;
    spec.nBitCount = bits;
    if (bits <= 8) {
        const std::vector<uint32_t> standard = StandardColours();
        // At 8 bits the 16 colours repeat through all 256 entries, so entry 20 equals entry 4.
        for (uint32_t i = 0; i < (1u << bits); ++i)
            spec.palette.push_back(standard[i % 16]);
        spec.pixels = EncodeRows(Indices(bits == 1 ? 2 : 16), bits, false);
    } else {
        spec.pixels = EncodeRows(Colours(), bits, false);
    }
    return spec;
}

// Must use the same pattern and level count as Spec, because it rebuilds the picture instead of
// decoding spec.pixels. Paletted values are looked up in the table of the spec passed in, so a
// shortened table still works while it covers index 8.
Picture Expected(const STBmpSpec& spec) {
    if (spec.nBitCount > 8) return Colours();
    Picture picture = Indices(spec.nBitCount == 1 ? 2 : 16);
    for (auto& row : picture)
        for (uint32_t& value : row)
            value = spec.palette[value];
    return picture;
}

void ExpectDecodesTo(const std::vector<uint8_t>& file, const Picture& expected) {
    bool ok = false;
    ImagePtr image = DecodeWith<CCodecBmp>(file, 1, &ok);
    // An ASSERT in this helper leaves the helper but not the calling test. It has to come before
    // the data block is dereferenced, and the size checks below before expected is indexed with
    // the rendered size.
    ASSERT_TRUE(ok);
    const STRendered rendered = RenderDib(*pDibDataOf(image.get()));
    ASSERT_EQ(rendered.nHeight, int32_t(expected.size()));
    ASSERT_EQ(rendered.nWidth, int32_t(expected[0].size()));
    for (int32_t y = 0; y < rendered.nHeight; ++y)
        for (int32_t x = 0; x < rendered.nWidth; ++x)
            EXPECT_EQ(rendered.At(x, y), expected[y][x]) << x << ", " << y;
}

// The stream form's bytes, or empty when it refused.
std::vector<uint8_t> Written(const std::vector<uint8_t>& dib, int32_t kind = 1) {
    CGlobalDib block(dib);
    CMemorySink sink;
    if (!bWritePackedDibToBmpStream(block.hGet(), sink.pGet(), kind, nullptr)) {
        // A refusal must come before the first byte is written. An empty result therefore means
        // refused, as a successful file has at least its 14-byte header.
        EXPECT_TRUE(sink.Bytes().empty());
        return {};
    }
    return sink.Bytes();
}

TEST(BmpWriter, FileHeaderThenTheDibByDepth) {
    // The offset is 14 + 40 + 4 * 2^bits for the paletted depths: 14 + 40 + 8 = 62 at 1 bit and 14
    // + 40 + 1024 = 1078 at 8 bits. Direct colour has no table, hence 54.
    const struct {
        uint16_t bits;
        uint32_t offset;
    } cases[] = {{1, 62}, {4, 118}, {8, 1078}, {24, 54}, {32, 54}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const STBmpSpec spec = Spec(c.bits);
        const std::vector<uint8_t> dib = BuildPackedDib(spec);
        const std::vector<uint8_t> file = Written(dib);
        // The size is asserted first because the checks below index the file and compare the whole
        // DIB from byte 14 on.
        ASSERT_EQ(file.size(), 14 + dib.size());
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        // In the file header the total size is at byte 2, the two reserved words at 6 and the
        // pixel offset at 10.
        EXPECT_EQ(Le32(file, 2), file.size());
        EXPECT_EQ(Le32(file, 6), 0u);
        EXPECT_EQ(Le32(file, 10), c.offset);
        EXPECT_TRUE(std::equal(dib.begin(), dib.end(), file.begin() + 14));
        ExpectDecodesTo(file, Expected(spec));
    }
}

TEST(BmpWriter, OffsetAndSizeFollowTheDibsOwnLayout) {
    // Image size 0: computed from the rows.
    STBmpSpec noSize;
    noSize.nWidth = 3;
    noSize.nHeight = 2;
    // Two rows of 12 bytes make 24, so the file size expected below is 14 + 40 + 24 = 78.
    noSize.pixels.assign(24, 0x5A);
    std::vector<uint8_t> dib = BuildPackedDib(noSize);
    // Bytes 20 to 23 of the info header are biSizeImage.
    dib[20] = dib[21] = dib[22] = dib[23] = 0;
    std::vector<uint8_t> file = Written(dib);
    EXPECT_EQ(Le32(file, 2), 78u);
    EXPECT_EQ(Le32(file, 10), 54u);

    // 20 colours used: an 80-byte table.
    STBmpSpec used = Spec(8);
    // The offset must follow biClrUsed and not the depth: 134 here, against 1078 for a full table.
    // The picture uses indices up to 8, so it still decodes with 20 entries.
    used.nUsedColours = 20;
    used.palette.resize(20);
    file = Written(BuildPackedDib(used));
    EXPECT_EQ(Le32(file, 10), 14u + 40 + 80);
    ExpectDecodesTo(file, Expected(used));

    // 32 bits with BI_BITFIELDS: the three masks before the pixels.
    STBmpSpec masked = Spec(32);
    masked.nCompression = BI_BITFIELDS;
    // These masks describe the usual byte order, so the colours are unchanged and just the 12
    // extra bytes move the pixels, from 54 to 66.
    masked.masks = {0xFF0000, 0xFF00, 0xFF};
    file = Written(BuildPackedDib(masked));
    EXPECT_EQ(Le32(file, 10), 14u + 40 + 12);
    ExpectDecodesTo(file, Colours());
}

TEST(BmpWriter, RefusesDepthsAndBlocksShorterThanTheirLayout) {
    STBmpSpec sixteen = Spec(24);
    sixteen.nBitCount = 16;
    // The block is complete for its depth, so the refusal can come from nothing but the 16 bits.
    sixteen.pixels = EncodeRows(Colours(), 16, false);
    STBmpSpec shortTable = Spec(8);
    shortTable.palette.resize(16);  // 256 entries implied by biClrUsed 0
    std::vector<uint8_t> bigSize = BuildPackedDib(Spec(24));
    // Byte 21 is the second byte of biSizeImage, so the field now claims at least 4096 bytes. The
    // whole block is 88: a 40-byte header and three rows of 15 bytes padded to 16.
    bigSize[21] = 0x10;  // biSizeImage beyond the block
    std::vector<uint8_t> cutRows = BuildPackedDib(Spec(24));
    cutRows.resize(cutRows.size() - 1);
    const struct {
        const char* name;
        std::vector<uint8_t> dib;
    } cases[] = {
        {"16 bits", BuildPackedDib(sixteen)},
        {"short colour table", BuildPackedDib(shortTable)},
        {"image size beyond the block", bigSize},
        {"rows cut short", cutRows},
        {"header cut short", std::vector<uint8_t>(cutRows.begin(), cutRows.begin() + 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Written(c.dib).empty());
        // The file form refuses before opening: an existing file stays as it was.
        CGlobalDib block(c.dib);
        // The process id keeps test processes running at the same time from sharing a file.
        const std::string path = "/tmp/qx-bmp-refused-" + std::to_string(getpid()) + ".bmp";
        const std::u16string name(path.begin(), path.end());
        // The temporary stream closes at the end of this statement, so the four bytes are on disk
        // before the writer is called.
        std::ofstream(path) << "kept";
        EXPECT_FALSE(bSavePackedDibToBmpFile(block.hGet(), name.c_str(), 1, nullptr));
        EXPECT_EQ(std::filesystem::file_size(path), 4u);
        std::filesystem::remove(path);
    }
    // The temporary sink lives until the end of the full expression, so its pointer is valid
    // during the call.
    EXPECT_FALSE(bWritePackedDibToBmpStream(nullptr, CMemorySink().pGet(), 1, nullptr));
    CGlobalDib block(BuildPackedDib(Spec(24)));
    EXPECT_FALSE(bWritePackedDibToBmpStream(block.hGet(), nullptr, 1, nullptr));
}

TEST(BmpWriter, KindsFourAndEight) {
    // Kind 4: an 8-bit DIB written at 4 bits with the standard colours; the caller's DIB
    // stays as it was.
    const STBmpSpec eight = Spec(8);
    const std::vector<uint8_t> dib = BuildPackedDib(eight);
    CGlobalDib block(dib);
    CMemorySink sink;
    // The reduction loses nothing here, because the colours of the 8-bit table are the 16 standard
    // ones. That is why the exact comparison below can hold.
    ASSERT_TRUE(bWritePackedDibToBmpStream(block.hGet(), sink.pGet(), kBmpKindFourBits, nullptr));
    const std::vector<uint8_t> file = sink.Bytes();
    // 14 + 40 + 16 * 4, the offset of a full 4-bit table.
    EXPECT_EQ(Le32(file, 10), 118u);
    EXPECT_EQ(file[14 + 14], 4);  // biBitCount
    ExpectDecodesTo(file, Expected(eight));
    // The reduction has to work on a copy, as the block still belongs to the caller.
    EXPECT_EQ(block.Bytes(), dib);

    // Kind 8: DIBs of 8 bits or fewer as they are; a 24-bit one reduced to its colours.
    EXPECT_EQ(Written(dib, kBmpKindEightBits).size(), 14 + dib.size());
    const STBmpSpec direct = Spec(24);
    // The picture has 15 different colours, so it fits an 8-bit table and must decode to the exact
    // originals.
    const std::vector<uint8_t> reduced = Written(BuildPackedDib(direct), kBmpKindEightBits);
    ASSERT_FALSE(reduced.empty());
    EXPECT_EQ(reduced[14 + 14], 8);                                      // biBitCount
    // The field at 14 + 32 is biClrUsed. The table is as long as that count, not padded to 256
    // entries.
    EXPECT_EQ(Le32(reduced, 10), 14 + 40 + 4 * Le32(reduced, 14 + 32));  // after the colours used
    ExpectDecodesTo(reduced, Expected(direct));
    // Kind 8 refuses 32 bits, although kind 1 writes them unchanged.
    EXPECT_TRUE(Written(BuildPackedDib(Spec(32)), kBmpKindEightBits).empty());
    std::vector<uint8_t> truncated = BuildPackedDib(direct);
    truncated.resize(truncated.size() - 4);
    EXPECT_TRUE(Written(truncated, kBmpKindEightBits).empty());
}

TEST(BmpWriter, FileFormOpensCreatesAndReportsOpenFailures) {
    const std::vector<uint8_t> dib = BuildPackedDib(Spec(24));
    CGlobalDib block(dib);
    const std::string path = "/tmp/qx-bmp-writer-" + std::to_string(getpid()) + ".bmp";
    const std::u16string name(path.begin(), path.end());
    std::ofstream(path) << "an older, longer file that the writer truncates ...........";
    _CXErrorModule61 error;
    ASSERT_TRUE(bSavePackedDibToBmpFile(block.hGet(), name.c_str(), 1, &error));
    EXPECT_FALSE(error.bIsError());
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    // Both forms must give the same bytes for the same DIB.
    EXPECT_EQ(file, Written(dib));
    std::filesystem::remove(path);

    // The directory does not exist, so the open fails. The error object was still clear after the
    // successful save, so what it reports now comes from this call.
    const std::u16string missing = u"/tmp/qx-no-such-directory/x.bmp";
    EXPECT_FALSE(bSavePackedDibToBmpFile(block.hGet(), missing.c_str(), 1, &error));
    EXPECT_TRUE(error.bIsError());
    EXPECT_EQ(error.nGetLevel(), 2);
}

// A full disk (or stream) gives the reason, as the PNG writer does.
void ExpectWriteError(const _CXErrorModule61& error) {
    EXPECT_EQ(error.nGetErrorNumber(), 250001u);
    // A missing message becomes an empty string, since a u16string cannot be built from a null
    // pointer. The search below then fails as an ordinary expectation.
    const std::u16string message = error.pGetMessage() != nullptr ? error.pGetMessage() : u"";
    EXPECT_NE(message.find(u"Write error"), std::u16string::npos)
        << std::string(message.begin(), message.end());
}

TEST(BmpWriter, AFailedWriteAnswersFalseWithTheWriteError) {
    CGlobalDib block(BuildPackedDib(Spec(24)));
    // At 10 bytes even the 14-byte file header does not fit. At 40 the header fits and the DIB is
    // cut off, so both writes are seen to fail.
    for (size_t capacity : {size_t{10}, size_t{40}}) {
        SCOPED_TRACE(capacity);
        CMemorySink full(capacity);
        _CXErrorModule61 error;
        EXPECT_FALSE(bWritePackedDibToBmpStream(block.hGet(), full.pGet(), 1, &error));
        ExpectWriteError(error);
        // The failing path must also cope with a caller that passes no error object.
        CMemorySink again(capacity);
        EXPECT_FALSE(bWritePackedDibToBmpStream(block.hGet(), again.pGet(), 1, nullptr));
    }
    // A file that cannot grow past 20 bytes, as on a full disk; in a child, whose limit goes
    // with it.
    const std::string path = "/tmp/qx-bmp-full-" + std::to_string(getpid()) + ".bmp";
    const std::u16string name(path.begin(), path.end());
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the writer can report.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20, 20};
        _CXErrorModule61 error;
        const bool saved = setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                           bSavePackedDibToBmpFile(block.hGet(), name.c_str(), 1, &error);
        const std::u16string message = error.pGetMessage() != nullptr ? error.pGetMessage() : u"";
        // The exit code carries the result, as expectations failing in the child would not reach
        // the parent. _exit skips the exit handlers and stream buffers inherited from the test
        // process.
        _exit(!saved && error.nGetErrorNumber() == 250001u &&
                      message.find(u"Write error") != std::u16string::npos
                  ? 0
                  : 1);
    }
    // The value -1 does not read as a normal exit. If fork fails, waitpid(-1) can answer -1 too
    // and pass the next check, but the last one then still fails.
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::filesystem::remove(path);
}

}  // namespace
