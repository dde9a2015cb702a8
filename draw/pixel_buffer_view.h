// CPixelBufferView: a view of a locked or raw pixel buffer with pixel addressing. Rows are
// stored bottom-up: storage row 0 is the bottom row of the picture and rows lie |stride| bytes
// apart upward from `pData`, whatever the stride's sign. Pixels are B, G, R (24 bits) or
// B, G, R, A (32 bits). The view owns its data only when CopyFrom made it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win32/gdi_types.h"

class IPixelLock;

class CPixelBufferView {
public:
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nBitsPerPixel = 0;
    int32_t nStride = 0;    // its absolute value is the number of bytes per row
    int32_t bHasAlpha = 0;  // non-zero: the fourth byte of a pixel is its alpha
    uint8_t* pData = nullptr;

    CPixelBufferView() = default;
    ~CPixelBufferView() = default;
    CPixelBufferView(CPixelBufferView&&) noexcept = default;
    CPixelBufferView& operator=(CPixelBufferView&&) noexcept = default;
    // A copy of a view would share an owned buffer: CopyFrom copies the pixels instead.
    CPixelBufferView(const CPixelBufferView&) = delete;
    CPixelBufferView& operator=(const CPixelBufferView&) = delete;

    // Sets the fields as given. A buffer the view owns stays owned (until FreeData, CopyFrom
    // or the view's end) even when `data` points elsewhere.
    CPixelBufferView& Init(uint8_t* data, int32_t width, int32_t height, int32_t bitsPerPixel,
                           int32_t stride, int32_t hasAlpha);
    // Width, height, bits per pixel, stride, alpha flag and the pixels for writing (which marks
    // the lock written) from the lock. A null lock leaves an empty view.
    CPixelBufferView& InitFromLock(IPixelLock* lock);
    // The other view's geometry and a new buffer of |stride| x height bytes, owned by this
    // view, holding a copy of its pixels; a buffer this view owned before is freed. Without
    // the other's data, or when the size is negative, above 0x7FFFFFFF bytes or cannot be
    // allocated, this view takes the geometry without data.
    CPixelBufferView& CopyFrom(const CPixelBufferView& other);
    // Frees the buffer the view owns (and forgets it when `pData` points at it).
    void FreeData();
    bool bOwnsData() const { return m_pOwned != nullptr; }

    // data + row x |stride| + column x (bits per pixel / 8), row in storage order; no range
    // check. Null without data.
    uint8_t* pPixelAt(int32_t row, int32_t column) const;
    // The pixel (x, y) with y counted from the top: pPixelAt(height - y - 1, x). Null without
    // data or point.
    uint8_t* pPixelAtPoint(const POINT* point) const;
    // There is data and 0 <= x < width and 0 <= y < height.
    bool bContains(const POINT* point) const;
    // |stride| in 64 bits (a stride of INT32_MIN has no 32-bit absolute value).
    int64_t nRowBytes() const { return nStride < 0 ? -int64_t{nStride} : int64_t{nStride}; }

private:
    uint8_t* pAt(int64_t row, int64_t column) const;

    std::unique_ptr<uint8_t[]> m_pOwned;
};
