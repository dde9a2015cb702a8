// Test helpers for the image functions: Image values made from exact pixels, their pixels read
// back, and small BMP files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "component/image_type/zep_image_type.h"
#include "draw/bitmap_effects.h"
#include "draw/model/colour.h"
#include "foundation/xerror.h"
#include "platform/win32/gdi.h"

namespace qx_test {

struct ReleaseImage {
    void operator()(CZEPImage* image) const {
        if (image != nullptr) image->Release();
    }
};
using ImageHold = std::unique_ptr<CZEPImage, ReleaseImage>;

// Colours as 0x00BBGGRR, per pixel (x, y from the top).
using PixelFunction = std::function<COLORREF(int32_t x, int32_t y)>;

// Rows of 24-bit B, G, R pixels, top first, padded to 4 bytes as in BMP files or packed as
// pictures take raw pixels handed without a row length.
inline std::vector<uint8_t> BgrRows(int32_t width, int32_t height, const PixelFunction& colour,
                                    bool padded = true) {
    const int32_t stride = padded ? (width * 3 + 3) / 4 * 4 : width * 3;
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * height, 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const COLORREF c = colour(x, y);
            uint8_t* pixel = &rows[static_cast<size_t>(y) * stride + x * 3];
            pixel[0] = GetBValue(c);
            pixel[1] = GetGValue(c);
            pixel[2] = GetRValue(c);
        }
    }
    return rows;
}

// A new Image holding a 24-bit picture of exactly these pixels.
inline ImageHold NewImage(int32_t width, int32_t height, const PixelFunction& colour) {
    ImageHold image(CZEPImage::pCreate(nullptr));
    const std::vector<uint8_t> rows = BgrRows(width, height, colour, false);
    CXError error(61);
    if (image && !image->bSetPixels(rows.data(), 1, width, height, &error)) image.reset();
    return image;
}

inline ImageHold NewPlainImage(int32_t width, int32_t height, COLORREF colour) {
    return NewImage(width, height, [colour](int32_t, int32_t) { return colour; });
}

// The image's pixels as 0x00BBGGRR, row after row; empty when they cannot be read.
struct Pixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<COLORREF> colours;
    COLORREF At(int32_t x, int32_t y) const { return colours[static_cast<size_t>(y) * width + x]; }
};

inline Pixels ReadPixels(CZEPImage* image) {
    // The size first: reading it ends a lock of the pixels.
    Pixels out;
    const int32_t width = image->nGetWidth();
    const int32_t height = image->nGetHeight();
    CBitmapEffects* effects = image->pLockPixels();
    if (effects == nullptr) return out;
    out.width = width;
    out.height = height;
    for (int32_t y = 0; y < out.height; ++y) {
        for (int32_t x = 0; x < out.width; ++x) {
            const POINT at{x, y};
            PackedColour c{};
            effects->nGetPixel(&at, &c);
            out.colours.push_back(RGB(c.nRed, c.nGreen, c.nBlue));
        }
    }
    return out;
}

// A 24-bit bottom-up BMP file of these pixels.
inline std::vector<uint8_t> BmpBytes(int32_t width, int32_t height, const PixelFunction& colour) {
    const std::vector<uint8_t> top = BgrRows(width, height, colour);
    const uint32_t stride = (width * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = stride * height;
    std::vector<uint8_t> bytes;
    auto put16 = [&](uint32_t v) {
        bytes.push_back(v & 0xFF);
        bytes.push_back((v >> 8) & 0xFF);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0x4D42);
    put32(54 + imageBytes);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(24);
    put32(0);
    put32(imageBytes);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int32_t y = height - 1; y >= 0; --y) {
        bytes.insert(bytes.end(), top.begin() + static_cast<ptrdiff_t>(y) * stride,
                     top.begin() + static_cast<ptrdiff_t>(y + 1) * stride);
    }
    return bytes;
}

// A file removed when the test ends.
class TempBmpFile {
public:
    TempBmpFile(const std::string& stem, const std::vector<uint8_t>& bytes)
        : m_path(::testing::TempDir() + stem + "_" + std::to_string(getpid()) + ".bmp") {
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    ~TempBmpFile() { std::remove(m_path.c_str()); }
    TempBmpFile(const TempBmpFile&) = delete;
    TempBmpFile& operator=(const TempBmpFile&) = delete;

    std::u16string Wide() const { return std::u16string(m_path.begin(), m_path.end()); }

private:
    std::string m_path;
};

}  // namespace qx_test
