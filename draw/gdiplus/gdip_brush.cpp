/*
 * Turns a brush descriptor into an owned GDI+ brush and destroys it again. The effective kind
 * picks the GDI+ call, and the handle and its status go together into one CGdipBrush, whose
 * destructor deletes the handle.
 */
#include "draw/gdiplus/gdip_brush.h"

#include "draw/gdi/gdi_brush.h"
#include "draw/gdiplus/gdip_colour.h"
#include "draw/model/draw_brush.h"
#include "platform/gdiplus/gdiplus_flat.h"

CGdipBrush::~CGdipBrush() {
    if (m_hBrush != nullptr) GdipDeleteBrush(m_hBrush);
}

bool CGdipBrush::bCheck(GpStatus status) {
    // A later success does not clear an earlier failure.
    if (status != Ok) m_nLastStatus = status;
    return status == Ok;
}

CGdipBrush* pCreateGdipBrush(const CDrawBrush* descriptor) {
    if (descriptor == nullptr) return nullptr;
    const int32_t kind = descriptor->nEffectiveKind();
    const ARGB colour = nGdipFillColour(descriptor->GetColour(), descriptor->nGetAlpha());
    GpStatus status = Ok;
    GpBrush* handle = nullptr;
    switch (kind) {
        case CDrawBrush::kSolid:
        case CDrawBrush::kNone: {
            GpSolidFill* solid = nullptr;
            status = GdipCreateSolidFill(kind == CDrawBrush::kNone ? 0 : colour, &solid);
            handle = solid;
            break;
        }
        case CDrawBrush::kHatched: {
            // GDI+ numbers its hatch styles as GDI does.
            const auto style = static_cast<GpHatchStyle>(nGdiHatchStyle(descriptor->nGetHatch()));
            GpHatch* hatch = nullptr;
            status = GdipCreateHatchBrush(style, colour, 0, &hatch);
            handle = hatch;
            break;
        }
        default:
            return nullptr;
    }
    // A failed GDI+ call still gives an object, with a null handle and the failing status; a null
    // result means a null descriptor or a kind without a brush. The caller owns the object.
    return std::make_unique<CGdipBrush>(status == Ok ? handle : nullptr, status).release();
}

void ReleaseGdipBrush(const CDrawBrush*, CGdipBrush* brush) {
    // Whatever the descriptor says now, the brush was made for one of the kinds that have one.
    std::unique_ptr<CGdipBrush> owned(brush);
}
