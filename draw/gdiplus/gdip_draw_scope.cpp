/*
 * Brackets one drawing operation: construction fetches the graphics, builds the pen and turns
 * smoothing on, and destruction resets smoothing before it syncs the fall-back device context.
 * Without graphics the destructor skips both steps.
 */
#include "draw/gdiplus/gdip_draw_scope.h"

#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_graphics.h"
#include "draw/model/draw_pen.h"
#include "platform/gdiplus/gdiplus_flat.h"

CGdipDrawScope::CGdipDrawScope(CDrawContextGdiPlus* context, const CDrawPen* pen, bool smooth,
                               bool forceSync)
    : m_pContext(context),
      m_pHolder(context->pGetGraphics()),
      m_bSmooth(smooth),
      m_bForceSync(forceSync) {
    if (m_pHolder == nullptr) return;
    m_pGraphics = pGraphicsOf(*m_pHolder);
    if (pen != nullptr) {
        m_pPen = std::make_unique<CGdipPen>();
        SetupGdipPen(pen, m_pPen.get());
        m_bPenDraws = pen->nEffectiveStyle() != CDrawPen::kNone && m_pPen->hGet() != nullptr;
        // The pen's own flag is stored in the member, not just applied, because the destructor
        // reads it to decide whether smoothing must be reset.
        if (pen->nGetAntiAlias() != 0) m_bSmooth = true;
    }
    if (m_bSmooth) Check(GdipSetSmoothingMode(m_pGraphics, SmoothingModeAntiAlias));
}

CGdipDrawScope::~CGdipDrawScope() {
    if (m_pGraphics == nullptr) return;
    if (m_bSmooth) Check(GdipSetSmoothingMode(m_pGraphics, SmoothingModeDefault));
    m_pContext->SyncFallbackDc(m_bForceSync);
}

void CGdipDrawScope::Check(GpStatus status) {
    if (m_pHolder) bKeepStatus(*m_pHolder, status);
}
