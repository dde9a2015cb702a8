/*
 * Describes a pixel buffer, borrowed or owned, and turns rows and columns into addresses in it.
 * Addressing goes through pData while m_pOwned decides what is freed, so the two may point at
 * different buffers. Addresses are not range-checked: bContains tells beforehand whether a point
 * lies inside.
 */
#include "draw/pixel_buffer_view.h"

#include <cstring>
#include <new>

#include "draw/pixel_lock.h"

namespace {
// A 32-bit program never had a pixel buffer beyond this.
constexpr int64_t kLargestBuffer = 0x7FFFFFFF;
}  // namespace

CPixelBufferView& CPixelBufferView::Init(uint8_t* data, int32_t width, int32_t height,
                                         int32_t bitsPerPixel, int32_t stride, int32_t hasAlpha) {
    nWidth = width;
    nHeight = height;
    nBitsPerPixel = bitsPerPixel;
    nStride = stride;
    bHasAlpha = hasAlpha;
    pData = data;
    return *this;
}

CPixelBufferView& CPixelBufferView::InitFromLock(IPixelLock* lock) {
    if (lock == nullptr) return Init(nullptr, 0, 0, 0, 0, 0);
    const int32_t width = lock->nGetWidth();
    const int32_t height = lock->nGetHeight();
    const int32_t bitsPerPixel = lock->nGetBitsPerPixel();
    const int32_t stride = lock->nGetStride();
    const int32_t hasAlpha = lock->bHasAlpha() ? 1 : 0;
    // The view keeps the pixel pointer but not the lock, so ending the lock stays with the caller.
    return Init(lock->pGetBitsForWrite(), width, height, bitsPerPixel, stride, hasAlpha);
}

CPixelBufferView& CPixelBufferView::CopyFrom(const CPixelBufferView& other) {
    // Read everything first: `other` may be this view.
    const int64_t bytes = other.nRowBytes() * int64_t{other.nHeight};
    const uint8_t* source = other.pData;
    std::unique_ptr<uint8_t[]> copy;
    if (source != nullptr && other.nHeight >= 0 && bytes <= kLargestBuffer) {
        // A size of 0 still allocates one byte, so the copy of an empty picture has non-null data.
        copy.reset(new (std::nothrow) uint8_t[bytes > 0 ? static_cast<size_t>(bytes) : 1]);
        if (copy != nullptr && bytes > 0)
            std::memcpy(copy.get(), source, static_cast<size_t>(bytes));
    }
    Init(copy.get(), other.nWidth, other.nHeight, other.nBitsPerPixel, other.nStride,
         other.bHasAlpha);
    // Frees the buffer owned before, which may be the very source just copied, so it has to come
    // after the copy.
    m_pOwned = std::move(copy);
    return *this;
}

void CPixelBufferView::FreeData() {
    if (m_pOwned == nullptr) return;
    // A borrowed buffer set through Init stays in view; only a pointer to the buffer about to be
    // freed is cleared.
    if (pData == m_pOwned.get()) pData = nullptr;
    m_pOwned.reset();
}

uint8_t* CPixelBufferView::pPixelAt(int32_t row, int32_t column) const {
    return pAt(row, column);
}

uint8_t* CPixelBufferView::pPixelAtPoint(const POINT* point) const {
    if (point == nullptr) return nullptr;
    // Flips y to storage order: with height 10, y 0 gives row 9 and y 9 gives row 0. The 64-bit
    // subtraction cannot overflow, even for extreme y.
    return pAt(int64_t{nHeight} - point->y - 1, point->x);
}

uint8_t* CPixelBufferView::pAt(int64_t row, int64_t column) const {
    if (pData == nullptr) return nullptr;
    // With stride -12 and 24 bits, row 2, column 1 lies at 2 x 12 + 1 x 3 = 27 bytes.
    return pData + row * nRowBytes() + column * (nBitsPerPixel / 8);
}

bool CPixelBufferView::bContains(const POINT* point) const {
    return pData != nullptr && point != nullptr && point->x >= 0 && point->x < nWidth &&
           point->y >= 0 && point->y < nHeight;
}
