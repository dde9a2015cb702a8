/*
 * Puts a mark in each pixel's alpha byte before drawing and turns what the drawing left there back
 * into real alpha afterwards. Begin and End bracket the drawing and share the pixel pointer, the
 * count and the saved bytes, which both walk in the same order. No surface reference is kept
 * between them, so the pixels must stay in place until End.
 */
#include "draw/gdi_alpha_marks.h"

#include <new>

#include "draw/draw_context.h"
#include "draw/draw_surface.h"

namespace {

constexpr int64_t kBytesPerPixel = 4;
constexpr int64_t kAlphaByte = 3;
constexpr uint8_t kUntouched = 1;  // GDI writes 0, so 1 marks a pixel nothing wrote

}  // namespace

void CGdiAlphaMarks::Begin(IDrawContext* context) {
    if (context == nullptr) return;
    IDrawSurface* surface = context->pGetSurface();
    if (surface == nullptr) return;
    SIZE size{};
    surface->GetPixelSize(&size);
    ISurfaceDc* side = surface->pGetDcSide();
    const bool gdiBits = surface->nGetBitsPerPixel() == 32 &&
                         surface->pGetGdiPlusSide() == nullptr && side != nullptr &&
                         side->pGetBits() != nullptr && size.cx > 0 && size.cy > 0;
    uint8_t* bits = gdiBits ? static_cast<uint8_t*>(side->pGetBits()) : nullptr;
    surface->Release();
    if (bits == nullptr) return;
    const int64_t pixels = int64_t{size.cx} * size.cy;
    try {
        m_savedAlpha.resize(static_cast<size_t>(pixels));
    } catch (const std::bad_alloc&) {
        m_savedAlpha.clear();
        return;  // drawn as GDI draws
    }
    for (int64_t i = 0; i < pixels; ++i) {
        uint8_t& alpha = bits[i * kBytesPerPixel + kAlphaByte];
        m_savedAlpha[static_cast<size_t>(i)] = alpha;
        alpha = kUntouched;
    }
    // Set only after the marks are in, so End does nothing when Begin gave up early.
    m_pBits = bits;
    m_nPixels = pixels;
}

void CGdiAlphaMarks::End() {
    if (m_pBits == nullptr) return;
    for (int64_t i = 0; i < m_nPixels; ++i) {
        uint8_t& alpha = m_pBits[i * kBytesPerPixel + kAlphaByte];
        const int32_t old = m_savedAlpha[static_cast<size_t>(i)];
        if (alpha == 0) {
            alpha = 255;  // written by GDI: opaque
        } else if (alpha == kUntouched) {
            alpha = static_cast<uint8_t>(old);
        } else {
            // Blended over the mark: the blend's coverage composed over the old alpha.
            const int32_t drawn = alpha;
            // Drawn 128 over old 100 gives 128 + (100 * 127 + 127) / 255 = 178; over old 255 it
            // gives exactly 255, so the byte cannot overflow.
            alpha = static_cast<uint8_t>(drawn + (old * (255 - drawn) + 127) / 255);
        }
    }
    m_pBits = nullptr;
    m_nPixels = 0;
    m_savedAlpha.clear();
}
