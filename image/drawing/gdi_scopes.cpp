/*
 * Creates a bitmap together with the memory DC it is selected into, and takes the pair apart
 * again. Construction that fails at any step leaves neither handle behind, so checking the DC is
 * enough. Afterwards either the destructor deletes the bitmap or hDetach passes it on.
 */
#include "image/drawing/gdi_scopes.h"

#include "draw/dib_section.h"

COffscreenBitmap::COffscreenBitmap(HDC reference, int32_t width, int32_t height,
                                   int32_t bitsPerPixel) {
    if (width <= 0 || height <= 0) return;
    void* bits = nullptr;
    if (bitsPerPixel == 24 || bitsPerPixel == 32) {
        m_hBitmap = hCreateDibSection(reference, width, height, bitsPerPixel, &bits);
        // Rounds up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, so 16 bytes.
        m_nStride = ((width * bitsPerPixel + 31) / 32) * 4;
    } else if (bitsPerPixel == 1) {
        m_hBitmap = CreateBitmap(width, height, 1, 1, nullptr);
    } else {
        m_hBitmap = CreateCompatibleBitmap(reference, width, height);
    }
    if (!m_hBitmap) return;
    m_pBits = static_cast<uint8_t*>(bits);
    m_hDc = CreateCompatibleDC(reference);
    if (m_hDc) m_hOld = SelectObject(m_hDc, m_hBitmap);
    if (m_hDc && (!m_hOld || m_hOld == HGDI_ERROR)) {
        DeleteDC(m_hDc);
        m_hDc = nullptr;
        m_hOld = nullptr;
    }
    if (!m_hDc) {
        DeleteObject(m_hBitmap);
        m_hBitmap = nullptr;
        m_pBits = nullptr;
    }
}

COffscreenBitmap::~COffscreenBitmap() {
    if (m_hDc) {
        SelectObject(m_hDc, m_hOld);
        DeleteDC(m_hDc);
    }
    if (m_hBitmap) DeleteObject(m_hBitmap);
}

HBITMAP COffscreenBitmap::hDetach() {
    if (m_hDc) {
        // A bitmap still selected here could not be selected into another DC.
        SelectObject(m_hDc, m_hOld);
        DeleteDC(m_hDc);
    }
    m_hDc = nullptr;
    m_hOld = nullptr;
    m_pBits = nullptr;
    return std::exchange(m_hBitmap, nullptr);
}
