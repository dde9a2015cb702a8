/*
 * Builds a GDI pen from a pen descriptor. The colour is resolved first, since a pen that paints
 * nothing needs no GDI object; then three switches turn style, end cap and join into flag bits,
 * with solid and round as fallbacks. The device context supplies the world transform that helps to
 * choose between the two creation calls.
 */
#include "draw/gdi/gdi_pen.h"

#include <cstdint>

#include "draw/model/colour_resolution.h"
#include "draw/model/draw_pen.h"
#include "platform/win32/gdi.h"

namespace {

DWORD nGdiPenStyle(int32_t style) {
    switch (style) {
        case CDrawPen::kDash:
            return PS_DASH;
        case CDrawPen::kDot:
            return PS_DOT;
        case CDrawPen::kDashDot:
            return PS_DASHDOT;
        case CDrawPen::kDashDotDot:
            return PS_DASHDOTDOT;
        case CDrawPen::kNullPattern:
            return PS_NULL;
        case CDrawPen::kAlternate:
            return PS_ALTERNATE;
        default:
            return PS_SOLID;
    }
}

DWORD nGdiEndCap(int32_t cap) {
    switch (cap) {
        case 1:
            return PS_ENDCAP_SQUARE;
        case 4:
            return PS_ENDCAP_FLAT;
        default:
            return PS_ENDCAP_ROUND;
    }
}

DWORD nGdiJoin(int32_t join) {
    switch (join) {
        case 1:
            return PS_JOIN_BEVEL;
        case 3:
            return PS_JOIN_MITER;
        default:
            return PS_JOIN_ROUND;
    }
}

}  // namespace

HPEN hCreateGdiPen(const CDrawPen* pen, HDC dc) {
    HPEN nullPen = static_cast<HPEN>(GetStockObject(NULL_PEN));
    if (pen == nullptr) return nullPen;
    const int32_t descriptorStyle = pen->nEffectiveStyle();
    if (descriptorStyle == CDrawPen::kNone) return nullPen;
    const ColourValue colourValue = pen->GetColour();
    COLORREF colour = 0;
    if (!bResolveBrushColour(&colourValue, &colour)) return nullPen;

    const DWORD style = nGdiPenStyle(descriptorStyle);
    const int32_t width = pen->nGetWidth();
    const int32_t join = pen->nGetLineJoin();
    const int32_t endCap = pen->nGetEndCap();

    bool geometric = false;
    XFORM transform{};
    if (width > 0 && dc != nullptr && GetWorldTransform(dc, &transform)) {
        // Only the horizontal scale counts. A dashed pen of width 2 is geometric at scale 1 (2.0)
        // but not at 0.5 (1.0). Without a DC or a readable transform the pen stays non-geometric.
        geometric = static_cast<double>(width) * transform.eM11 >= 1.5 &&
                    (style != PS_SOLID || endCap != 0);
    }

    HPEN created;
    // CreatePen can express neither a join nor PS_ALTERNATE, so either need alone leads to
    // ExtCreatePen.
    if (!geometric && join == 2 && style != PS_ALTERNATE) {
        created = CreatePen(static_cast<int>(style), width, colour);
    } else {
        DWORD fullStyle = style | nGdiEndCap(endCap) | nGdiJoin(join);
        // GDI offers PS_ALTERNATE for cosmetic pens only.
        if (style != PS_ALTERNATE) fullStyle |= PS_GEOMETRIC;
        const LOGBRUSH brush{BS_SOLID, colour, 0};
        created = ExtCreatePen(fullStyle, static_cast<DWORD>(width), &brush, 0, nullptr);
    }
    // In opaque mode GDI would fill the gaps between dashes with the background colour.
    if (descriptorStyle != CDrawPen::kSolid && dc != nullptr) SetBkMode(dc, TRANSPARENT);
    return created;
}
