// Scoped GDI objects of the image drawing bodies: memory DCs with a bitmap selected, off-screen
// bitmaps that can be handed over to the rendered-bitmap cache, the screen DC.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

// A memory DC with a bitmap the caller keeps selected into it for a scope.
class CBitmapDc {
public:
    CBitmapDc(HDC reference, HBITMAP bitmap) {
        if (!bitmap) return;
        m_hDc = CreateCompatibleDC(reference);
        if (m_hDc) m_hOld = SelectObject(m_hDc, bitmap);
        if (m_hDc && (!m_hOld || m_hOld == HGDI_ERROR)) {
            DeleteDC(std::exchange(m_hDc, nullptr));
            m_hOld = nullptr;
        }
    }
    ~CBitmapDc() {
        if (!m_hDc) return;
        SelectObject(m_hDc, m_hOld);
        DeleteDC(m_hDc);
    }
    CBitmapDc(const CBitmapDc&) = delete;
    CBitmapDc& operator=(const CBitmapDc&) = delete;
    HDC hGet() const { return m_hDc; }

private:
    HDC m_hDc = nullptr;
    HGDIOBJ m_hOld = nullptr;
};

// A bitmap of its own in a memory DC: a 24- or 32-bit bottom-up DIB section, a 1-bit bitmap,
// or (bits 0) a bitmap compatible with the reference DC. The bitmap is deleted at the end
// unless it was handed over with hDetach.
class COffscreenBitmap {
public:
    COffscreenBitmap(HDC reference, int32_t width, int32_t height, int32_t bitsPerPixel);
    ~COffscreenBitmap();
    COffscreenBitmap(const COffscreenBitmap&) = delete;
    COffscreenBitmap& operator=(const COffscreenBitmap&) = delete;

    bool bIsValid() const { return m_hDc != nullptr; }
    HDC hGetDc() const { return m_hDc; }
    HBITMAP hGetBitmap() const { return m_hBitmap; }
    // Rows of a DIB section (bottom-up, 4-byte aligned); null for other bitmaps.
    uint8_t* pGetBits() const { return m_pBits; }
    int32_t nGetStride() const { return m_nStride; }
    // Deselects the bitmap and gives it to the caller; the object is empty afterwards.
    HBITMAP hDetach();

private:
    HDC m_hDc = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
    uint8_t* m_pBits = nullptr;
    int32_t m_nStride = 0;
};

// The screen DC for a scope.
class CScreenDcScope {
public:
    CScreenDcScope() : m_hDc(GetDC(nullptr)) {}
    ~CScreenDcScope() {
        if (m_hDc) ReleaseDC(nullptr, m_hDc);
    }
    CScreenDcScope(const CScreenDcScope&) = delete;
    CScreenDcScope& operator=(const CScreenDcScope&) = delete;
    HDC hGet() const { return m_hDc; }

private:
    HDC m_hDc;
};

// The stretch mode of a DC set for a scope.
class CStretchModeScope {
public:
    CStretchModeScope(HDC dc, int mode) : m_hDc(dc), m_nOld(dc ? SetStretchBltMode(dc, mode) : 0) {}
    ~CStretchModeScope() {
        if (m_hDc && m_nOld) SetStretchBltMode(m_hDc, m_nOld);
    }
    CStretchModeScope(const CStretchModeScope&) = delete;
    CStretchModeScope& operator=(const CStretchModeScope&) = delete;

private:
    HDC m_hDc;
    int m_nOld;
};
