// A small drawing target for the GDI tests: a memory DC holding a 32-bit DIB section, and
// helpers that read its pixels back as text masks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/gdi.h"

namespace qx::test {

class DibCanvas {
public:
    // topDown: rows top to bottom in memory (negative height).
    DibCanvas(int width, int height, int bitsPerPixel = 32, bool topDown = true,
              const std::vector<RGBQUAD>& palette = {})
        : width_(width), height_(height) {
        std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = width;
        header->biHeight = topDown ? -height : height;
        header->biPlanes = 1;
        header->biBitCount = static_cast<WORD>(bitsPerPixel);
        header->biCompression = BI_RGB;
        header->biClrUsed = static_cast<DWORD>(palette.size());
        if (!palette.empty()) {
            std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), palette.data(),
                        palette.size() * sizeof(RGBQUAD));
        }
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                                   &bits_, nullptr, 0);
        previous_ = SelectObject(dc_, bitmap_);
        stride_ = ((width * bitsPerPixel + 31) / 32) * 4;
        topDown_ = topDown;
    }
    ~DibCanvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    HDC Dc() const { return dc_; }
    HBITMAP Bitmap() const { return bitmap_; }
    uint8_t* Bits() const { return static_cast<uint8_t*>(bits_); }
    int Width() const { return width_; }
    int Height() const { return height_; }

    uint8_t* Row(int y) const { return Bits() + (topDown_ ? y : height_ - 1 - y) * stride_; }
    // The raw 32-bit value (B, G, R, A bytes as 0xAARRGGBB) of a 32-bit canvas.
    uint32_t Raw(int x, int y) const {
        uint32_t v;
        std::memcpy(&v, Row(y) + 4 * x, 4);
        return v;
    }
    void SetRaw(int x, int y, uint32_t v) const { std::memcpy(Row(y) + 4 * x, &v, 4); }
    void Fill(uint32_t v) const {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                SetRaw(x, y, v);
    }
    uint8_t Index(int x, int y) const { return Row(y)[x]; }

    // Rows of '#' where the 32-bit value differs from `background`, '.' elsewhere.
    std::vector<std::string> Mask(uint32_t background = 0) const {
        std::vector<std::string> rows;
        for (int y = 0; y < height_; ++y) {
            std::string row;
            for (int x = 0; x < width_; ++x)
                row += Raw(x, y) == background ? '.' : '#';
            rows.push_back(row);
        }
        return rows;
    }

    // Rows of characters: `legend` names values, '?' any other.
    std::vector<std::string> Picture(const std::vector<std::pair<uint32_t, char>>& legend) const {
        std::vector<std::string> rows;
        for (int y = 0; y < height_; ++y) {
            std::string row;
            for (int x = 0; x < width_; ++x) {
                char c = '?';
                for (const auto& [value, name] : legend) {
                    if (Raw(x, y) == value) c = name;
                }
                row += c;
            }
            rows.push_back(row);
        }
        return rows;
    }

private:
    int width_;
    int height_;
    int stride_;
    bool topDown_ = true;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

// Selects an object for the life of the guard and deletes it afterwards.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object)
        : dc_(dc), object_(object), previous_(SelectObject(dc, object)) {}
    ~Selected() {
        SelectObject(dc_, previous_);
        DeleteObject(object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ previous_;
};

}  // namespace qx::test
