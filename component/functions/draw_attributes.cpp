#include "component/functions/draw_attributes.h"

#include "draw/draw_context.h"
#include "draw/draw_font.h"
#include "foundation/counted_ref.h"
#include "vm/zep_image.h"

CDrawAttributes::CDrawAttributes() {
    m_pen.nStyle = CDrawPen::kNone;
    m_brush.nKind = CDrawBrush::kNone;
}

CDrawAttributes::~CDrawAttributes() {
    if (m_pFont != nullptr) m_pFont->Release();
}

void CDrawAttributes::SetPen(IDrawContext* context, const CDrawPen& pen) {
    CDrawPen stored;
    stored.nStyle = pen.nGetStyle();
    stored.nWidth = pen.nGetWidth();
    stored.colour = pen.GetColour();
    stored.nAntiAlias = pen.nGetAntiAlias();
    stored.nAlpha = pen.nGetAlpha();
    stored.nEndCap = pen.nGetEndCap();
    // A record too short for the join or the miter limit was drawn with join 3 and limit 10;
    // only a field the record holds whole is read.
    stored.nLineJoin = pen.nGetLineJoin();
    stored.dMiterLimit = pen.dGetMiterLimit();
    stored.nDashCap = pen.nGetDashCap();
    int32_t count = 0;
    const double* dashes = pen.pGetDashes(&count);
    // Through a new array: the record may be the stored pen itself.
    std::vector<double> copy;
    if (dashes != nullptr && count > 0) copy.assign(dashes, dashes + count);
    m_dashes.swap(copy);
    stored.pDashes = m_dashes.empty() ? nullptr : m_dashes.data();
    stored.nDashCount = static_cast<int32_t>(m_dashes.size());
    stored.dWidth = pen.dGetWidth();
    m_pen = stored;
    if (context != nullptr) context->SelectPen(&pen);
}

void CDrawAttributes::SetBrush(IDrawContext* context, const CDrawBrush& brush) {
    m_brush = brush;
    if (context != nullptr) context->SelectBrush(&brush);
}

void CDrawAttributes::SetFont(IDrawContext* context, const CFontDesc* desc) {
    if (context == nullptr) return;
    if (m_pFont != nullptr) {
        m_pFont->Release();
        m_pFont = nullptr;
    }
    CDrawFont* font = context->pCreateFont();
    if (font == nullptr) return;
    font->SetDesc(desc);
    m_pFont = font;
    context->SelectFont(font);
}

IDrawAttributes* pGetDrawAttributes(IZEPImage* destination) {
    if (destination == nullptr) return nullptr;
    if (IDrawAttributes* own = destination->pGetDrawAttributes()) return own;
    // Held while the destination takes its reference: a destination that does not keep
    // attributes leaves them to be freed here.
    CXCountedRef<CDrawAttributes> created(new CDrawAttributes());
    destination->SetDrawAttributes(created.pGet());
    created.Reset();
    return destination->pGetDrawAttributes();
}
