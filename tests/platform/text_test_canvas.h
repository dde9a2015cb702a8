// A 32-bit top-down memory DC for the text tests, with helpers to read its pixels back and
// to compare them with golden images (binary PGM files of the red channel).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/draw_text.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"

namespace qx::testing {

struct InkBox {
    // Starts inside out, so the first inked pixel sets all four sides through min and max. From
    // then on right is at least 1, which is why a negative right alone means empty.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right, bottom exclusive
    bool Empty() const { return right < 0; }
    int Width() const { return Empty() ? 0 : right - left; }
    int Height() const { return Empty() ? 0 : bottom - top; }
};

class CTextCanvas {
public:
    CTextCanvas(int width, int height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run from the top down. Pixel, Raw and Ink rely on this
        // when they index with y * width + x; 32-bit rows need no padding.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        // The pixel memory belongs to the bitmap and goes with it, so bits_ is never freed on its
        // own.
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        previous_ = SelectObject(dc_, bitmap_);
        Clear(RGB(255, 255, 255));
    }
    ~CTextCanvas() {
        // GDI objects must not be deleted while a DC has them selected. The DC's own bitmap and
        // font therefore go back in first, then ours are deleted, and the DC goes last.
        SelectObject(dc_, previous_);
        if (font_ != nullptr) {
            SelectObject(dc_, oldFont_);
            DeleteObject(font_);
        }
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    CTextCanvas(const CTextCanvas&) = delete;
    CTextCanvas& operator=(const CTextCanvas&) = delete;

    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Clear(COLORREF colour) {
        // COLORREF keeps red in the lowest byte, the bitmap keeps it in bits 16 to 23. RGB(255, 0,
        // 0) is 0x0000FF as a COLORREF and is stored as 0x00FF0000.
        uint32_t value = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
        for (int i = 0; i < width_ * height_; ++i)
            bits_[i] = value;
    }
    // Selects a new font (the previous one made here is deleted).
    void UseFont(const char16_t* face, int height, int weight = FW_NORMAL,
                 BYTE quality = NONANTIALIASED_QUALITY, int escapement = 0,
                 bool underline = false) {
        LOGFONTW logFont{};
        // A negative height asks for the size of the characters themselves, a positive one for the
        // height of the line cell.
        logFont.lfHeight = height;
        logFont.lfWeight = weight;
        logFont.lfQuality = quality;
        logFont.lfEscapement = escapement;
        logFont.lfUnderline = underline ? 1 : 0;
        // Copies at most LF_FACESIZE - 1 characters. The structure was zeroed, so the name always
        // ends in a zero, and a longer one is cut.
        for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i)
            logFont.lfFaceName[i] = face[i];
        HFONT font = CreateFontIndirectW(&logFont);
        HGDIOBJ old = SelectObject(dc_, font);
        // By now the new font is selected, so the previous one is free to be deleted. Only the
        // first call keeps `old`, the DC's own font; later on `old` is the font just deleted.
        if (font_ != nullptr)
            DeleteObject(font_);
        else
            oldFont_ = old;
        font_ = font;
    }

    // Neither this nor Raw checks its coordinates. This one drops the top byte of the pixel, while
    // Raw returns all 32 bits.
    COLORREF Pixel(int x, int y) const {
        uint32_t v = bits_[y * width_ + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    uint32_t Raw(int x, int y) const { return bits_[y * width_ + x]; }
    // The box of pixels that differ from `background`.
    InkBox Ink(COLORREF background = RGB(255, 255, 255)) const {
        InkBox box;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (Pixel(x, y) != background) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    // One is added because right and bottom are exclusive: a single pixel at 10,45
                    // gives the box 10,45 to 11,46, with a width of 1.
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }
    // A copy, so it keeps its values when the canvas is drawn on again.
    std::vector<uint32_t> Pixels() const {
        return std::vector<uint32_t>(bits_, bits_ + width_ * height_);
    }

    // Compares the red channel with a golden PGM in tests/fixtures/platform; at most
    // `tolerance` of the pixels may differ by more than 64 levels. QX_UPDATE_GOLDENS=1
    // rewrites the golden instead.
    void ExpectMatchesGolden(const std::string& name, double tolerance = 0.01) const {
        std::string path = std::string(QX_FIXTURES_DIR) + "/platform/" + name + ".pgm";
        // Only the presence of the variable counts, so any value switches to rewriting, even 0.
        // Nothing is compared then.
        if (std::getenv("QX_UPDATE_GOLDENS") != nullptr) {
            std::ofstream out(path, std::ios::binary);
            out << "P5\n" << width_ << " " << height_ << "\n255\n";
            for (int i = 0; i < width_ * height_; ++i)
                out.put(char((bits_[i] >> 16) & 0xFF));
            return;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "missing golden " << path;
        std::string magic;
        int width = 0, height = 0, maximum = 0;
        in >> magic >> width >> height >> maximum;
        // Takes the one whitespace byte after the maximum. Left in the stream, it would be read as
        // the first pixel and shift all the others by one.
        in.get();
        ASSERT_EQ(magic, "P5");
        ASSERT_EQ(width, width_);
        ASSERT_EQ(height, height_);
        int differing = 0;
        for (int i = 0; i < width_ * height_; ++i) {
            int expected = in.get();
            int actual = int((bits_[i] >> 16) & 0xFF);
            if (std::abs(expected - actual) > 64) ++differing;
        }
        // The allowance is cut to a whole number: 0.01 of a 200 x 60 canvas is 120 pixels.
        EXPECT_LE(differing, int(tolerance * width_ * height_))
            << name << ": " << differing << " pixels differ";
    }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    HFONT font_ = nullptr;
    // Holds a font only once font_ is set, which is why the destructor tests font_ before it
    // selects this one.
    HGDIOBJ oldFont_ = nullptr;
    uint32_t* bits_ = nullptr;
};

}  // namespace qx::testing
