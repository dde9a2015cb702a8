// CRasterImage: a device-independent raster image, one packed DIB (40-byte header, palette of
// 2, 16 or 256 entries or none, bottom-up rows padded to 4 bytes) with an optional alpha plane
// beside it (one byte per pixel, no padding, rows in the same order). Coordinates count from
// the bottom row. Transforms build a whole new image and take it over only when it is
// complete, so a failure leaves the image as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/gdi_types.h"

class CRasterImage {
public:
    // The drawing services' limit: bigger images are refused rather than allocated.
    static constexpr int64_t kMaxPixels = 100'000'000;
    static constexpr size_t kMaxErrorChars = 255;

    CRasterImage();
    CRasterImage(int32_t width, int32_t height, int32_t bitsPerPixel);
    CRasterImage(const CRasterImage& source, bool copyPixels);
    virtual ~CRasterImage();
    CRasterImage(const CRasterImage&) = delete;
    CRasterImage& operator=(const CRasterImage&) = delete;

    void InitMembers();
    void FreeBuffers();
    // A new zero-filled DIB block (the alpha plane dropped); null, with the last-error text,
    // for a width or height of 0 or less, more than kMaxPixels or a failed allocation.
    // Depths round up to 1, 4, 8 or 24.
    uint8_t* Create(int32_t width, int32_t height, int32_t bitsPerPixel);
    // The source's settings, size and depth; its whole block with copyPixels, else its
    // palette; its alpha plane always. False when the block cannot be made.
    bool CopyFrom(const CRasterImage& source, bool copyPixels);
    void CopySettingsIfEmpty(const CRasterImage& source);
    // Takes the source's buffers and settings, leaving it empty.
    void MoveFrom(CRasterImage& source);

    bool bIsEmpty() const { return m_block.empty(); }
    int32_t nWidth() const { return m_header.biWidth; }
    int32_t nHeight() const { return m_header.biHeight; }
    int32_t nBitsPerPixel() const { return m_header.biBitCount; }
    uint32_t nPaletteCount() const { return m_header.biClrUsed; }
    uint32_t nRowBytes() const { return m_nRowBytes; }
    uint32_t nImageSize() const { return m_header.biSizeImage; }
    int32_t nDpiX() const { return m_nDpiX; }
    int32_t nDpiY() const { return m_nDpiY; }
    const char* pszLastError() const { return m_szLastError; }
    // The whole packed DIB (header, palette, rows), usable as a BITMAPINFO.
    const uint8_t* pDib() const { return m_block.empty() ? nullptr : m_block.data(); }
    size_t nDibBytes() const { return m_block.size(); }
    const BITMAPINFO* pBitmapInfo() const { return reinterpret_cast<const BITMAPINFO*>(pDib()); }

    // ---- Pixels and palette
    uint8_t* pPixelRows() { return m_pRows; }
    const uint8_t* pPixelRows() const { return m_pRows; }
    RGBQUAD* pPaletteEntries();
    const RGBQUAD* pPaletteEntries() const;
    RGBQUAD GetPaletteEntry(uint32_t index) const;
    void SetPaletteEntry(uint32_t index, RGBQUAD colour);
    void SetPaletteEntryRgb(uint32_t index, uint8_t red, uint8_t green, uint8_t blue);
    void SetPaletteEntries(const RGBQUAD* entries, uint32_t count);
    void SetGreyPalette();
    void SetStandardPalette();
    bool bContainsPoint(int32_t x, int32_t y) const;
    uint32_t nIndexAt(int32_t x, int32_t y) const;
    uint32_t nIndexAtUnchecked(int32_t x, int32_t y) const;
    void SetIndexAt(int32_t x, int32_t y, uint32_t index);
    RGBQUAD GetColourAt(int32_t x, int32_t y) const;
    RGBQUAD GetColourAtUnchecked(int32_t x, int32_t y) const;
    void SetColourAt(int32_t x, int32_t y, RGBQUAD colour, bool setAlpha);
    void SetColourRefAt(int32_t x, int32_t y, COLORREF colour);
    void BlendColourAt(int32_t x, int32_t y, RGBQUAD colour, float weight, bool setAlpha);
    // The first of the nearest entries by squared RGB distance; the last answer is cached.
    uint32_t nNearestPaletteIndex(RGBQUAD colour) const;
    uint8_t* pPixelAddress(int32_t x, int32_t y);
    const uint8_t* pPixelAddress(int32_t x, int32_t y) const;

    // ---- Alpha plane
    bool bHasAlphaPlane() const { return !m_alpha.empty(); }
    uint8_t* pAlphaPlane() { return m_alpha.empty() ? nullptr : m_alpha.data(); }
    const uint8_t* pAlphaPlane() const { return m_alpha.empty() ? nullptr : m_alpha.data(); }
    // A fully transparent plane; null without block or memory.
    uint8_t* pCreateAlphaPlane();
    void FreeAlphaPlane() { std::vector<uint8_t>().swap(m_alpha); }
    bool bCopyAlphaPlane(const CRasterImage& source);
    void SetAlphaAt(int32_t x, int32_t y, uint8_t value);
    uint8_t nAlphaAt(int32_t x, int32_t y) const;
    uint8_t* pAlphaAddress(int32_t x, int32_t y);
    bool bPaletteHasAlpha() const;
    bool bFlipAlphaPlane();
    bool bMirrorAlphaPlane();

    // ---- Conversions and drawing
    bool bApplyLookupTable(const uint8_t* table);
    bool bCreateFromPixels(const void* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                           int32_t bytesPerSourceRow);
    void CreateFromBitmapHandle(HBITMAP bitmap, bool keepAlpha);
    // 1 when drawn. A negative width or height stands for the image's own.
    int32_t Draw(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height,
                 const RECT* clip) const;

    // ---- Transforms
    bool bFlipVertical();
    bool bMirrorHorizontal();
    // Top-down coordinates, clamped and normalised.
    bool bCrop(int32_t left, int32_t top, int32_t right, int32_t bottom);
    bool bRotateKeepSize(float angleDegrees, const RGBQUAD* background);
    bool bReduceBitsPerPixel(int32_t bitsPerPixel, const RGBQUAD* palette);
    bool bExpandBitsPerPixel(int32_t bitsPerPixel);

    // ---- Sampling. Overflow modes: 3 the replacement, 4 wrap, 5 clamp, 6 reflect; others
    // the replacement (null: white with fourth byte 0). Interpolation 1 nearest, 2 bilinear.
    RGBQUAD GetColourOrReplacement(int32_t x, int32_t y, int32_t overflowMode,
                                   const RGBQUAD* replacement) const;
    RGBQUAD SampleColour(float x, float y, int32_t interpolation, int32_t overflowMode,
                         const RGBQUAD* replacement) const;

private:
    void SetLastError(const char* text);
    const uint8_t* pRow(int32_t y) const { return m_pRows + size_t(y) * m_nRowBytes; }
    uint8_t* pRow(int32_t y) { return m_pRows + size_t(y) * m_nRowBytes; }
    size_t nAlphaOffset(int32_t x, int32_t y) const {
        return size_t(y) * size_t(m_header.biWidth) + size_t(x);
    }
    void InvalidateCache() const { m_bCacheValid = false; }

    BITMAPINFOHEADER m_header{};  // kept equal to the block's header
    uint32_t m_nRowBytes = 0;
    std::vector<uint8_t> m_block;
    uint8_t* m_pRows = nullptr;
    int32_t m_nDpiX = 96;
    int32_t m_nDpiY = 96;
    char m_szLastError[kMaxErrorChars + 1] = {};
    std::vector<uint8_t> m_alpha;
    mutable uint32_t m_nCachedColour = 0;
    mutable uint32_t m_nCachedIndex = 0;
    mutable bool m_bCacheValid = false;
};
