/*
 * Switches the text rendering hint of a context's graphics for the lifetime of a scope object. The
 * constructor finds the graphics through the context's surface, and the destructor undoes the hint
 * only if the constructor changed it. A process-wide atomic flag, shared by the scopes, decides
 * which of them runs the warm-up.
 */
#include "draw/gdiplus/gdip_text_hint_scope.h"

#include <atomic>

#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/gdiplus/gdip_font_maker.h"
#include "draw/gdiplus/gdip_graphics.h"
#include "platform/gdiplus/gdiplus_flat.h"

namespace {

// Set at load; the first scope clears it. Racing first scopes at worst warm up twice.
std::atomic<bool> gbWarmUpRequest{true};

// GDI+ text's first measurement is slow: one of "A" on a scratch bitmap pays it up front.
void WarmUp() {
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap) != Ok) return;
    GpGraphics* graphics = nullptr;
    // Each object is released at the level where it was made, so an early failure leaks nothing,
    // and the graphics goes before the bitmap it draws on.
    if (GdipGetImageGraphicsContext(bitmap, &graphics) == Ok) {
        GdipSetTextRenderingHint(graphics, TextRenderingHintSystemDefault);
        STGdipFont font;
        CreateGdipFontOrSansSerif(&font, 10.0f, u"", 0);
        if (font.hFont != nullptr) {
            const GpRectF layout{0, 0, 0, 0};
            GpRectF box{};
            GdipMeasureString(graphics, u"A", -1, font.hFont, &layout, nullptr, &box, nullptr,
                              nullptr);
            GdipDeleteFont(font.hFont);
        }
        GdipDeleteGraphics(graphics);
    }
    GdipDisposeImage(bitmap);
}

}  // namespace

CGdipTextHintScope::CGdipTextHintScope(CDrawContextGdiPlus* context) {
    IDrawSurface* surface = context != nullptr ? context->pGetSurface() : nullptr;
    if (surface == nullptr) return;
    m_pSide = surface->pGetGdiPlusSide();
    // The reference is given back at once and the side and holder are only borrowed, so something
    // else must keep the surface alive until the scope ends.
    surface->Release();
    if (m_pSide == nullptr) return;
    m_pHolder = m_pSide->pGetGraphics();
    GpGraphics* graphics = m_pHolder != nullptr ? pGraphicsOf(*m_pHolder) : nullptr;
    if (graphics != nullptr && m_pSide->nGetKind() == 4) {
        bKeepStatus(*m_pHolder,
                    GdipSetTextRenderingHint(graphics, TextRenderingHintAntiAliasGridFit));
        m_bChanged = 1;
    }
    // The exchange lets just one of several concurrent scopes take the request. It comes first in
    // the condition, so the request is used up even when there is no graphics.
    if (gbWarmUpRequest.exchange(false) && graphics != nullptr) {
        TextRenderingHint hint = TextRenderingHintSystemDefault;
        // A graphics still at the system default hint (0) does not trigger the warm-up.
        if (GdipGetTextRenderingHint(graphics, &hint) == Ok && hint != 0) WarmUp();
    }
}

CGdipTextHintScope::~CGdipTextHintScope() {
    if (!m_bChanged || m_pHolder == nullptr) return;
    // The graphics is looked up again because the holder's may have been deleted or replaced
    // during the scope.
    if (GpGraphics* graphics = pGraphicsOf(*m_pHolder))
        bKeepStatus(*m_pHolder, GdipSetTextRenderingHint(graphics, TextRenderingHintSystemDefault));
}

void CGdipTextHintScope::RequestWarmUp() {
    gbWarmUpRequest.store(true);
}

bool CGdipTextHintScope::bWarmUpPending() {
    return gbWarmUpRequest.load();
}
