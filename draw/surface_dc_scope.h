// CSurfaceDcScope: the device context of a surface (or of a context's surface) for one
// operation, given back at the end. Null without a surface or a DC side.
#pragma once

#include "draw/draw_context.h"
#include "draw/draw_surface.h"

class CSurfaceDcScope {
public:
    explicit CSurfaceDcScope(IDrawContext* context)
        : m_pSurface(context != nullptr ? context->pGetSurface() : nullptr) {
        Take(m_pSurface);
    }
    explicit CSurfaceDcScope(IDrawSurface* surface) { Take(surface); }
    ~CSurfaceDcScope() {
        if (m_pSide != nullptr) m_pSide->ReleaseDC(m_hDc);
        if (m_pSurface != nullptr) m_pSurface->Release();
    }
    CSurfaceDcScope(const CSurfaceDcScope&) = delete;
    CSurfaceDcScope& operator=(const CSurfaceDcScope&) = delete;

    HDC hGet() const { return m_hDc; }

private:
    void Take(IDrawSurface* surface) {
        m_pSide = surface != nullptr ? surface->pGetDcSide() : nullptr;
        m_hDc = m_pSide != nullptr ? m_pSide->hGetDC() : nullptr;
    }

    IDrawSurface* m_pSurface = nullptr;  // referenced when taken from a context
    ISurfaceDc* m_pSide = nullptr;
    HDC m_hDc = nullptr;
};
