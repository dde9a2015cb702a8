// The WEBP decoder against files made by libwebp's encoder and by Pillow: 24-bit rows without
// alpha, 32-bit premultiplied rows with it, bottom-up, padded to 4 bytes; lossy pixels equal
// libwebp's own decode; animations, damaged and foreign bytes fail without an image.
#include <gtest/gtest.h>
#include <unistd.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "codec_test_support.h"
#include "codecs/webp_codec.h"
#include "foundation/xerror.h"

namespace {

// One of these holds the outcome of a single decode. Each test, and each case in the failure loop,
// declares its own, so an error left by one file cannot show up in the next.
struct STDecoded {
    bool bOk = false;
    ImagePtr image;
    _CXErrorModule61 error;
};

// The flag and the error are written through pointers into the struct while the image comes back
// as the return value, so `out` must not be null.
void Decode(const std::vector<uint8_t>& file, STDecoded* out) {
    out->image = DecodeWith<CCodecWebp>(file, 1, &out->bOk, &out->error);
}

// A picture with a different value in every sample, `channels` bytes a pixel, top row first.
std::vector<uint8_t> Pattern(int width, int height, int channels) {
    // The product is formed in int before the cast to size_t, so the sizes passed here have to
    // stay small.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * channels));
    // 37 is odd, so the bytes run through all 256 values before they repeat. Samples 0, 1 and 2
    // are 11, 48 and 85; sample 7 wraps from 270 to 14. Neighbouring samples differ, so swapped
    // channels are noticed.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 37 + 11);
    return pixels;
}

// Takes over the encoder's buffer: the bytes are copied out and the buffer goes back to libwebp,
// so the caller must not touch `output` afterwards.
std::vector<uint8_t> Encoded(uint8_t* output, size_t size) {
    std::vector<uint8_t> file(output, output + size);
    WebPFree(output);
    return file;
}

// Row y (0 = top) of the decoded block.
const uint8_t* Row(const CDibData& data, int y) {
    const BITMAPINFOHEADER& header = data.pGetHeader()->bmiHeader;
    // Rounds the bytes of a row up to a multiple of 4: 5 pixels of 24 bits are 15 bytes, and (15 +
    // 3) & ~3 is 16. Rows of 32 bits are multiples already.
    const int64_t stride = (int64_t{header.biWidth} * (header.biBitCount / 8) + 3) & ~int64_t{3};
    // Memory starts with the bottom row, so with a height of 2 the top row (y = 0) lies one stride
    // in and row 1 lies at the start.
    return data.pGetBits() + (header.biHeight - 1 - y) * stride;
}

TEST(WebpDecoder, LosslessBgrLoadsExactlyBottomRowFirst) {
    const int w = 5, h = 2;
    std::vector<uint8_t> bgr = Pattern(w, h, 3);
    uint8_t* out = nullptr;
    // Lossless encoding is what allows the byte-for-byte comparison with the source below.
    const size_t size = WebPEncodeLosslessBGR(bgr.data(), w, h, w * 3, &out);
    ASSERT_GT(size, 0u);
    STDecoded decoded;
    Decode(Encoded(out, size), &decoded);
    ASSERT_TRUE(decoded.bOk);
    const CDibData* data = pDibDataOf(decoded.image.get());
    ASSERT_NE(data, nullptr);
    const BITMAPINFOHEADER& header = data->pGetHeader()->bmiHeader;
    EXPECT_EQ(header.biWidth, w);
    EXPECT_EQ(header.biHeight, h);
    EXPECT_EQ(header.biBitCount, 24);
    // Stride 16 (15 rounded up): the top row is the second row in memory.
    EXPECT_EQ(Row(*data, 0), data->pGetBits() + 16);
    // Only the 15 pixel bytes of a row are compared; the padding byte has no counterpart in the
    // tightly packed source.
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(0, std::memcmp(Row(*data, y), bgr.data() + y * w * 3, w * 3)) << "row " << y;
}

TEST(WebpDecoder, AlphaGivesPremultipliedThirtyTwoBits) {
    const int w = 4, h = 3;
    std::vector<uint8_t> bgra = Pattern(w, h, 4);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessBGRA(bgra.data(), w, h, w * 4, &out);
    ASSERT_GT(size, 0u);
    STDecoded decoded;
    Decode(Encoded(out, size), &decoded);
    ASSERT_TRUE(decoded.bOk);
    const CDibData* data = pDibDataOf(decoded.image.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->pGetHeader()->bmiHeader.biBitCount, 32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The expected colour is (c * alpha + 255) >> 8. Pixel 0 is 11, 48, 85 with alpha 122,
            // so its blue becomes 1597 >> 8 = 6. With alpha 255 the formula gives c back
            // unchanged.
            const uint8_t* want = bgra.data() + (y * w + x) * 4;
            const uint8_t* got = Row(*data, y) + x * 4;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(got[3], want[3]);
            // Rows of 4 pixels take the rounded vector path.
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(got[c], (want[c] * want[3] + 255) >> 8);
        }
    }
}

TEST(WebpDecoder, LossyPixelsEqualTheLibrarysOwnDecode) {
    const int w = 37, h = 21;
    std::vector<uint8_t> bgr = Pattern(w, h, 3);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeBGR(bgr.data(), w, h, w * 3, 75.0f, &out);
    ASSERT_GT(size, 0u);
    const std::vector<uint8_t> file = Encoded(out, size);
    int rw = 0, rh = 0;
    // The reference comes from the same encoded bytes, so the encoder's loss is the same on both
    // sides and exact equality can be asked for. Its rows are top first and unpadded, 111 bytes
    // each, against a stride of 112 in the decoded block.
    uint8_t* reference = WebPDecodeBGR(file.data(), file.size(), &rw, &rh);
    ASSERT_NE(reference, nullptr);
    STDecoded decoded;
    Decode(file, &decoded);
    ASSERT_TRUE(decoded.bOk);
    const CDibData* data = pDibDataOf(decoded.image.get());
    ASSERT_NE(data, nullptr);
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(0, std::memcmp(Row(*data, y), reference + y * w * 3, w * 3)) << "row " << y;
    WebPFree(reference);
}

// Bytes Pillow writes for a script: `save` is Python code saving `im` to `path`.
std::vector<uint8_t> PillowFile(const std::string& save) {
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("qx_webp_" + std::to_string(::getpid()) + ".webp");
    // The shell sees the script in double quotes and Python sees the path in single quotes, so
    // `save` may only use single quotes itself.
    const std::string command = "/usr/bin/python3 -c \"from PIL import Image; path = '" +
                                path.string() + "'; " + save + "\"";
    // A failed script gives an empty vector, which the caller has to check before using the bytes.
    if (std::system(command.c_str()) != 0) return {};
    std::vector<uint8_t> bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        // An int, because EOF must stay distinct from the byte 0xFF.
        int c;
        while ((c = std::fgetc(in)) != EOF)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(in);
    }
    std::filesystem::remove(path);
    return bytes;
}

TEST(WebpDecoder, FailuresLeaveNoImage) {
    // Without Pillow the test is skipped on a developer's machine but fails where CI is set, so
    // the coverage cannot vanish there unnoticed.
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) {
        if (std::getenv("CI") != nullptr) FAIL() << "python3-pil is missing";
        GTEST_SKIP() << "python3-pil is missing";
    }
    const std::vector<uint8_t> animated = PillowFile(
        "a = Image.new('RGB', (8, 8), 'red'); b = Image.new('RGB', (8, 8), 'blue'); "
        "a.save(path, save_all=True, append_images=[b], duration=100, lossless=True)");
    ASSERT_FALSE(animated.empty());
    // The RIFF size 4 covers just the WEBP tag, so the container is complete at 12 bytes but holds
    // no chunk.
    const std::vector<uint8_t> empty = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'};
    std::vector<uint8_t> truncated = animated;
    truncated.resize(40);
    // RIFF counts what follows the 8 bytes of tag and size, so 40 bytes in all give 32.
    truncated[4] = 32;  // the RIFF size of the shortened file
    std::vector<uint8_t> trailing = animated;
    // The size field stays as it was, so this byte lies beyond the container.
    trailing.push_back(0);

    struct STCase {
        const char* name;
        std::vector<uint8_t> file;
        bool bReported;  // 250001 "webp" in the error object
    };
    const STCase cases[] = {
        {"animation", animated, false},
        {"empty container", empty, true},
        {"truncated", truncated, false},
        {"bytes after the container", trailing, false},
        {"fewer than 12 bytes", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, false},
    };
    for (const STCase& c : cases) {
        SCOPED_TRACE(c.name);
        STDecoded decoded;
        Decode(c.file, &decoded);
        EXPECT_FALSE(decoded.bOk);
        EXPECT_EQ(pDibDataOf(decoded.image.get()), nullptr);
        EXPECT_EQ(decoded.error.bIsError(), c.bReported);
        if (c.bReported) {
            EXPECT_EQ(decoded.error.nGetErrorNumber(), 250001u);
            // A null message becomes an empty text, so the search below fails the expectation
            // instead of reading through null.
            const std::u16string message =
                decoded.error.pGetMessage() ? decoded.error.pGetMessage() : u"";
            EXPECT_NE(message.find(u"not enough data"), std::u16string::npos);
        }
    }
}

}  // namespace
