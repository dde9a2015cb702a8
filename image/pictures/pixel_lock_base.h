// CPixelLockBase: the part every picture's pixel lock shares: the owner picture (referenced
// while the lock lives), the pixel rows, their geometry, and the row flip that gives the caller
// the row order it asked for. Rows are flipped in place once when the lock is made and once
// more when it ends, so the picture keeps its own order.
#pragma once

#include <cstdint>

#include "draw/pixel_lock.h"

class CPicture;

// Row orders a caller asks a lock for.
inline constexpr int32_t kRowOrderTopFirst = 1;
inline constexpr int32_t kRowOrderBottomFirst = 2;

// Whether rows stored top-first (or bottom-first) must be flipped for the asked row order;
// any order but 1 and 2 takes the rows as stored.
bool bRowsNeedFlip(int32_t rowOrder, bool storedTopFirst);
// Swaps the first and last of `height` rows, the second and last but one, and so on.
void FlipRows(uint8_t* bits, int32_t stride, int32_t height);

class CPixelLockBase : public IPixelLock {
public:
    // `stride` is positive; the rows are flipped now when `flip` is set.
    CPixelLockBase(CPicture* owner, uint8_t* bits, int32_t stride, int32_t width, int32_t height,
                   int32_t bitsPerPixel, bool alpha, bool flip);
    CPixelLockBase(const CPixelLockBase&) = delete;
    CPixelLockBase& operator=(const CPixelLockBase&) = delete;

    void Unlock() override;
    uint8_t* pGetBits() override { return m_pBits; }
    uint8_t* pGetBitsForWrite() override;
    int32_t nGetStride() override { return m_nStride; }
    int32_t nGetWidth() override { return m_nWidth; }
    int32_t nGetHeight() override { return m_nHeight; }
    int32_t nGetBitsPerPixel() override { return m_nBitsPerPixel; }
    bool bHasAlpha() override { return m_bAlpha; }

protected:
    // Flips back and releases the owner; a derived lock writes back in its own destructor,
    // which runs first.
    ~CPixelLockBase() override;

    bool bWasWritten() const { return m_bWritten; }
    CPicture* pGetOwner() const { return m_pOwner; }

private:
    CPicture* m_pOwner;
    uint8_t* m_pBits;
    bool m_bFlipped;
    int32_t m_nStride;
    int32_t m_nWidth;
    int32_t m_nHeight;
    int32_t m_nBitsPerPixel;
    bool m_bAlpha;
    bool m_bWritten = false;
};
