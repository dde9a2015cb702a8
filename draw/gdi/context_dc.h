// CContextDC: the device context of a GDI context's surface for the length of one operation:
// asked from the surface's DC side and given back at the end. Null without a surface.
#pragma once

#include "draw/draw_surface.h"
#include "draw/gdi/gdi_draw_context.h"

class CContextDC {
public:
    explicit CContextDC(const CDrawContextGdi* context)
        : m_pSide(context->pGetDcSide()), m_hDc(m_pSide ? m_pSide->hGetDC() : nullptr) {}
    ~CContextDC() {
        if (m_pSide) m_pSide->ReleaseDC(m_hDc);
    }
    CContextDC(const CContextDC&) = delete;
    CContextDC& operator=(const CContextDC&) = delete;

    HDC hGet() const { return m_hDc; }

private:
    ISurfaceDc* m_pSide;
    HDC m_hDc;
};
