// Helpers of the display-mode drawing tests: raster images and 32-bit targets written and
// read as rows of letters, one letter a colour, so that a whole expected picture fits in a
// table cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/dib_section.h"
#include "draw/model/draw_params.h"
#include "image/dib_geometry.h"
#include "image_test_support.h"
#include "platform/win32/gdi.h"

// Letters: '.' black, '-' grey 0x808080 (the targets' background), 'R', 'G', 'B', 'W', 'M'
// magenta, 'Y' yellow, 'C' cyan; '?' any other colour.
inline COLORREF LetterColour(char letter) {
    switch (letter) {
        case 'R':
            return RGB(255, 0, 0);
        case 'G':
            return RGB(0, 255, 0);
        case 'B':
            return RGB(0, 0, 255);
        case 'W':
            return RGB(255, 255, 255);
        case 'M':
            return RGB(255, 0, 255);
        case 'Y':
            return RGB(255, 255, 0);
        case 'C':
            return RGB(0, 255, 255);
        case '-':
            return RGB(128, 128, 128);
        default:
            return RGB(0, 0, 0);
    }
}

inline char ColourLetter(COLORREF colour) {
    for (char letter : std::string(".-RGBWMYC")) {
        if (LetterColour(letter) == (colour & 0xFFFFFF)) return letter;
    }
    return '?';
}

// A 24-bit bottom-up raster image of the rows (top row first).
inline ImagePtr LetterImage(const std::vector<std::string>& rows) {
    const int32_t height = static_cast<int32_t>(rows.size());
    const int32_t width = static_cast<int32_t>(rows[0].size());
    const int64_t stride = nDibStride(width, 24, 1);
    std::vector<uint8_t> bits(static_cast<size_t>(stride * height));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bits.data() + (height - 1 - y) * stride;
        for (int32_t x = 0; x < width; ++x) {
            const COLORREF colour = LetterColour(rows[y][x]);
            row[x * 3] = GetBValue(colour);
            row[x * 3 + 1] = GetGValue(colour);
            row[x * 3 + 2] = GetRValue(colour);
        }
    }
    return MakeImage(pMakeDib(width, height, 24, {}, bits, 0));
}

// A 32-bit image with alpha of top-first B, G, R, A pixels.
inline ImagePtr AlphaImage(int32_t width, int32_t height, const std::vector<uint8_t>& topFirst) {
    std::vector<uint8_t> bits(topFirst.size());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(bits.data() + (height - 1 - y) * stride, topFirst.data() + y * stride, stride);
    }
    ImagePtr image = MakeImage(pMakeDib(width, height, 32, {}, bits, 0));
    static_cast<CDibImage*>(image.get())->SetAlpha(true);
    return image;
}

// A memory DC holding a 32-bit top-down DIB section filled with one colour.
class CLetterTarget {
public:
    CLetterTarget(int32_t width, int32_t height, char fill = '-')
        : m_nWidth(width), m_nHeight(height) {
        m_hDc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        m_hBitmap = hCreateDibSection(nullptr, width, -height, 32, &bits);
        m_pBits = static_cast<uint8_t*>(bits);
        m_hOld = SelectObject(m_hDc, m_hBitmap);
        Fill(fill);
    }
    ~CLetterTarget() {
        SelectObject(m_hDc, m_hOld);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hDc);
    }
    CLetterTarget(const CLetterTarget&) = delete;
    CLetterTarget& operator=(const CLetterTarget&) = delete;

    HDC hDc() const { return m_hDc; }
    void Fill(char letter) {
        const COLORREF colour = LetterColour(letter);
        for (int32_t i = 0; i < m_nWidth * m_nHeight; ++i) {
            m_pBits[i * 4] = GetBValue(colour);
            m_pBits[i * 4 + 1] = GetGValue(colour);
            m_pBits[i * 4 + 2] = GetRValue(colour);
            m_pBits[i * 4 + 3] = 0;
        }
    }
    // B, G, R, A of (x, y).
    const uint8_t* pPixel(int32_t x, int32_t y) const {
        return m_pBits + (int64_t{y} * m_nWidth + x) * 4;
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < m_nHeight; ++y) {
            std::string row;
            for (int32_t x = 0; x < m_nWidth; ++x) {
                const uint8_t* p = pPixel(x, y);
                row += ColourLetter(RGB(p[2], p[1], p[0]));
            }
            rows.push_back(row);
        }
        return rows;
    }

private:
    int32_t m_nWidth;
    int32_t m_nHeight;
    HDC m_hDc = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
    uint8_t* m_pBits = nullptr;
};

// Draw parameters shared with an image: natural mode, the image's own transparency.
struct STDisplayParams {
    CDrawParamsRef* p = new CDrawParamsRef();
    STDisplayParams() {
        p->SetDisplayFlags(CDrawParams::kModeNatural);
        p->SetTransparencyMode(CDrawParams::kTransparencyImage);
    }
    ~STDisplayParams() { p->Release(); }
    STDisplayParams(const STDisplayParams&) = delete;
    STDisplayParams& operator=(const STDisplayParams&) = delete;
};
