// CGdipDrawScope: the frame of one GDI+ drawing operation of CDrawContextGdiPlus: the
// graphics, smoothing while it lasts, a GDI+ pen of the descriptor when one is given; at the
// end smoothing goes back to the default and the fall-back's device context gets its mapping
// back.
#pragma once

#include <memory>

#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/gdiplus/gdip_pen.h"

class CGdipDrawScope {
public:
    CGdipDrawScope(CDrawContextGdiPlus* context, const CDrawPen* pen, bool smooth,
                   bool forceSync = false);
    ~CGdipDrawScope();
    CGdipDrawScope(const CGdipDrawScope&) = delete;
    CGdipDrawScope& operator=(const CGdipDrawScope&) = delete;

    // Null without graphics: the operation draws nothing.
    GpGraphics* pGraphics() const { return m_pGraphics; }
    GpPen* pPen() const { return m_pPen ? m_pPen->hGet() : nullptr; }
    // The pen is given and strokes something.
    bool bPenDraws() const { return m_bPenDraws; }
    // Keeps a failing status in the graphics holder.
    void Check(GpStatus status);

private:
    CDrawContextGdiPlus* m_pContext;
    CGraphicsHolder* m_pHolder;
    GpGraphics* m_pGraphics = nullptr;
    std::unique_ptr<CGdipPen> m_pPen;
    bool m_bSmooth;
    bool m_bForceSync;
    bool m_bPenDraws = false;
};
