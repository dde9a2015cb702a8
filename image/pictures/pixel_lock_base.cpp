/*
 * Holds a picture's pixel rows for a caller between the lock's construction and Unlock, which
 * deletes the object; the same flip runs at both ends, so the second undoes the first.
 */
#include "image/pictures/pixel_lock_base.h"

#include <algorithm>
#include <memory>

#include "draw/picture.h"

bool bRowsNeedFlip(int32_t rowOrder, bool storedTopFirst) {
    if (rowOrder == kRowOrderTopFirst) return !storedTopFirst;
    if (rowOrder == kRowOrderBottomFirst) return storedTopFirst;
    return false;
}

void FlipRows(uint8_t* bits, int32_t stride, int32_t height) {
    if (bits == nullptr || stride <= 0 || height < 2) return;
    uint8_t* top = bits;
    uint8_t* bottom = bits + static_cast<int64_t>(stride) * (height - 1);
    // With three rows only the outer two swap; the pointers then meet on the middle row and the
    // loop ends.
    while (top < bottom) {
        std::swap_ranges(top, top + stride, bottom);
        top += stride;
        bottom -= stride;
    }
}

CPixelLockBase::CPixelLockBase(CPicture* owner, uint8_t* bits, int32_t stride, int32_t width,
                               int32_t height, int32_t bitsPerPixel, bool alpha, bool flip)
    : m_pOwner(owner),
      m_pBits(bits),
      m_bFlipped(flip),
      m_nStride(stride),
      m_nWidth(width),
      m_nHeight(height),
      m_nBitsPerPixel(bitsPerPixel),
      m_bAlpha(alpha) {
    if (m_pOwner != nullptr) m_pOwner->AddRef();
    if (m_bFlipped) FlipRows(m_pBits, m_nStride, m_nHeight);
}

CPixelLockBase::~CPixelLockBase() {
    // The rows return to their stored order while the owner is still referenced, since the release
    // may free it.
    if (m_bFlipped) FlipRows(m_pBits, m_nStride, m_nHeight);
    if (m_pOwner != nullptr) m_pOwner->Release();
}

void CPixelLockBase::Unlock() {
    delete this;
}

uint8_t* CPixelLockBase::pGetBitsForWrite() {
    m_bWritten = true;
    return m_pBits;
}
