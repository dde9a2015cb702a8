// CMemoryDc: a memory device context with a bitmap of its own selected into it, undone by
// Destroy (or at the end of the object).
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

class CMemoryDc {
public:
    // Bitmap kinds of bCreate.
    static constexpr uint32_t kNoCompatibleBitmap = 0x1;  // bpp 0: a DIB section at once
    static constexpr uint32_t kTopDown32 = 0x4;           // bpp 32: top-down rows

    HDC hDc = nullptr;
    HBITMAP hBitmap = nullptr;
    HGDIOBJ hOldBitmap = nullptr;  // selected before ours
    void* pBits = nullptr;         // the DIB section's bits, for 32 bits per pixel or bpp 0
    int32_t nWidth = 0;
    int32_t nHeight = 0;

    CMemoryDc() = default;
    ~CMemoryDc() { Destroy(); }
    CMemoryDc(const CMemoryDc&) = delete;
    CMemoryDc& operator=(const CMemoryDc&) = delete;

    // A memory DC compatible with `reference` holding a width x height bitmap: with bpp not
    // 0, a DIB section of that depth (top-down for 32 bits with kTopDown32); with bpp 0, a
    // bitmap compatible with the reference unless kNoCompatibleBitmap, else (or when that
    // fails) a DIB section of the reference's depth. False when the DC or the bitmap cannot be
    // made or selected; what was made is undone by Destroy. What the object held before is
    // destroyed first.
    bool bCreate(HDC reference, int32_t width, int32_t height, int32_t bitsPerPixel,
                 uint32_t flags);
    // Selects the old bitmap back, deletes the bitmap and the DC.
    void Destroy();
};
