/*
 * Creates the GDI brush for a descriptor in order: effective kind, then colour, then handle. Solid
 * and hatched kinds get a new object, while none and unpaintable colours share the stock null
 * brush.
 */
#include "draw/gdi/gdi_brush.h"

#include "draw/model/colour_resolution.h"
#include "draw/model/draw_brush.h"
#include "platform/win32/gdi.h"

int32_t nGdiHatchStyle(int32_t hatch) {
    switch (hatch) {
        case 0:
            return HS_BDIAGONAL;
        case 1:
            return HS_FDIAGONAL;
        case 2:
            return HS_CROSS;
        case 3:
            return HS_DIAGCROSS;
        case 5:
            return HS_VERTICAL;
        default:
            return HS_HORIZONTAL;
    }
}

HBRUSH hCreateGdiBrush(const CDrawBrush* brush, HDC dc) {
    if (brush == nullptr) return nullptr;
    const int32_t kind = brush->nEffectiveKind();
    // Kinds other than solid and none, unknown ones included, change the background mode, and it
    // is not put back here.
    if (kind != CDrawBrush::kSolid && kind != CDrawBrush::kNone && dc != nullptr) {
        SetBkMode(dc, TRANSPARENT);
    }
    HBRUSH nullBrush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    if (kind == CDrawBrush::kNone) return nullBrush;
    if (kind != CDrawBrush::kSolid && kind != CDrawBrush::kHatched) return nullptr;
    const ColourValue colour = brush->GetColour();
    COLORREF resolved = 0;
    if (!bResolveBrushColour(&colour, &resolved)) return nullBrush;
    if (kind == CDrawBrush::kSolid) return CreateSolidBrush(resolved);
    return CreateHatchBrush(nGdiHatchStyle(brush->nGetHatch()), resolved);
}
