// CDrawAttributes: the drawing state one destination keeps for the drawing functions. Created
// by the first drawing call on a destination and handed to it, which keeps it (and its first
// reference) for its lifetime.
#pragma once

#include <cstdint>
#include <vector>

#include "component/draw_attributes.h"
#include "foundation/qx_unknown.h"

class IZEPImage;

class CDrawAttributes final : public CQXUnknown, public IDrawAttributes {
public:
    // No reference yet: the destination takes the first one. Pen none, brush none, no font.
    CDrawAttributes();
    ~CDrawAttributes() override;
    CDrawAttributes(const CDrawAttributes&) = delete;
    CDrawAttributes& operator=(const CDrawAttributes&) = delete;

    // ---- IDrawAttributes ----
    int32_t nGetKind() override { return 2; }
    int32_t AddRef() override { return CQXUnknown::AddRef(); }
    int32_t Release() override { return CQXUnknown::Release(); }
    void SetFlags(uint32_t flags) override { m_nFlags = flags; }
    uint32_t nGetFlags() override { return m_nFlags; }
    CDrawPen* pGetPen() override { return &m_pen; }
    void SetPen(IDrawContext* context, const CDrawPen& pen) override;
    CDrawBrush* pGetBrush() override { return &m_brush; }
    void SetBrush(IDrawContext* context, const CDrawBrush& brush) override;
    CDrawFont* pGetFont() override { return m_pFont; }
    void SetFont(IDrawContext* context, const CFontDesc* desc) override;
    CDrawModeState* pGetDrawingState() override { return &m_drawMode; }
    int32_t nGetOption() override { return m_nOwnState; }
    void SetOption(int32_t value) override { m_nOwnState = value; }

private:
    uint32_t m_nFlags = 0;
    CDrawPen m_pen;
    CDrawBrush m_brush;
    CDrawFont* m_pFont = nullptr;  // one reference held
    CDrawModeState m_drawMode;
    int32_t m_nOwnState = 0;
    // The stored pen's dash lengths: a copy, so that the caller's array may go after the call.
    std::vector<double> m_dashes;
};

// The destination's attributes, or new ones handed to it; null for a null destination or one
// that does not keep attributes. No reference is added: the destination holds them.
IDrawAttributes* pGetDrawAttributes(IZEPImage* destination);
