// Reads back the image files that scripts save, without the module: the size and colour type
// of a PNG from its header, and the pixels of an uncompressed BMP. Also a scratch folder for
// the files.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace qx_test {

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PngHeader {
    uint32_t width;
    uint32_t height;
    uint8_t bitDepth;
    uint8_t colourType;  // 2 RGB, 6 RGBA, 3 palette
};

// The header of a PNG file, or nothing when the bytes do not start with a PNG signature and
// an IHDR chunk.
inline std::optional<PngHeader> ReadPngHeader(const std::vector<uint8_t>& bytes) {
    static constexpr uint8_t kStart[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                         0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (bytes.size() < 33) return std::nullopt;
    for (size_t i = 0; i < sizeof(kStart); ++i)
        if (bytes[i] != kStart[i]) return std::nullopt;
    auto big32 = [&](size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
               uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    return PngHeader{big32(16), big32(20), bytes[24], bytes[25]};
}

// An uncompressed BMP decoded to 0xBBGGRR pixels, rows from the top.
struct BmpImage {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int32_t x, int32_t y) const { return pixels.at(size_t(y) * size_t(width) + x); }
};

// Nothing when the bytes are not a BMP of 4, 8, 24 or 32 bits per pixel without compression,
// or are cut short.
inline std::optional<BmpImage> DecodeBmp(const std::vector<uint8_t>& bytes) {
    auto le = [&](size_t at, int count) {
        uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = value << 8 | bytes[at + i];
        return value;
    };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const uint32_t offset = le(10, 4);
    const uint32_t headerSize = le(14, 4);
    BmpImage image;
    image.width = static_cast<int32_t>(le(18, 4));
    const int32_t storedHeight = static_cast<int32_t>(le(22, 4));
    image.bitsPerPixel = static_cast<uint16_t>(le(28, 2));
    const uint32_t compression = le(30, 4);
    const bool bottomUp = storedHeight > 0;
    image.height = bottomUp ? storedHeight : -storedHeight;
    if (compression != 0 || image.width <= 0 || image.height <= 0 ||
        (image.bitsPerPixel != 4 && image.bitsPerPixel != 8 && image.bitsPerPixel != 24 &&
         image.bitsPerPixel != 32))
        return std::nullopt;
    const size_t stride = (size_t(image.width) * image.bitsPerPixel + 31) / 32 * 4;
    if (bytes.size() < offset + stride * image.height) return std::nullopt;
    const size_t palette = 14 + headerSize;
    image.pixels.resize(size_t(image.width) * image.height);
    for (int32_t y = 0; y < image.height; ++y) {
        const size_t row = offset + stride * size_t(bottomUp ? image.height - 1 - y : y);
        for (int32_t x = 0; x < image.width; ++x) {
            uint32_t bgr = 0;
            if (image.bitsPerPixel >= 24) {
                bgr = le(row + size_t(x) * (image.bitsPerPixel / 8), 3);
            } else {
                const uint8_t byte = bytes[row + size_t(x) * image.bitsPerPixel / 8];
                const uint32_t index =
                    image.bitsPerPixel == 8 ? byte : (x % 2 == 0 ? byte >> 4 : byte & 0x0F);
                if (palette + index * 4 + 4 > offset) return std::nullopt;
                bgr = le(palette + index * 4, 3);
            }
            // Stored B, G, R: the script's colours have red in the low byte.
            image.pixels[size_t(y) * image.width + x] =
                (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
        }
    }
    return image;
}

// A fresh folder for the files a test saves, removed afterwards.
class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qximagescripts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

    std::string m_folder;
};

}  // namespace qx_test
