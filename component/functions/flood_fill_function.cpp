// Function 19: flood fill, by GDI on a destination with its own device context, on the
// pixels of any other destination.
#include "component/draw_attributes.h"
#include "component/drawing_composante.h"
#include "component/functions/draw_attributes.h"
#include "component/functions/pixel_access_guard.h"
#include "draw/bitmap_effects.h"
#include "draw/colour_brush.h"
#include "draw/model/draw_brush.h"
#include "platform/win32/gdi.h"
#include "vm/protocol/zep_image.h"

namespace {

bool bGiven(uint32_t colour) {
    return colour != kColourNotGiven;
}

void FillOnDeviceContext(IZEPImage* destination, int32_t x, int32_t y, uint32_t fill,
                         uint32_t border) {
    IDrawAttributes* attributes = pGetDrawAttributes(destination);
    // With neither a fill colour nor a current brush there is nothing to paint with, so the call
    // ends before a device context is requested.
    if (!bGiven(fill) && attributes != nullptr &&
        attributes->pGetBrush()->nKind == CDrawBrush::kNone)
        return;
    HDC dc = destination->hGetDC(attributes != nullptr ? attributes->nGetFlags() : 0, 32);
    if (dc == nullptr) return;
    // Without a fill colour the brush already selected in the device context fills.
    HBRUSH brush = nullptr;
    HGDIOBJ previous = nullptr;
    if (bGiven(fill)) {
        const ColourValue colour{fill};
        brush = hCreateColourBrush(&colour);
        // If the brush could not be created, the null brush is selected, so the fill does not run
        // with whichever brush was selected before.
        previous = SelectObject(
            dc, brush != nullptr ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    }
    if (bGiven(border)) {
        // With a border colour, the fill spreads until it meets that colour. The mask clears the
        // top byte, which is 0 in an RGB COLORREF.
        ExtFloodFill(dc, x, y, border & 0x00FFFFFF, FLOODFILLBORDER);
    } else {
        // Without a border, the fill covers the connected area that has the colour of the starting
        // pixel.
        ExtFloodFill(dc, x, y, GetPixel(dc, x, y), FLOODFILLSURFACE);
    }
    // The former brush goes back first, because a GDI brush must not be deleted while it is
    // selected in a device context.
    if (previous != nullptr) SelectObject(dc, previous);
    if (brush != nullptr) DeleteObject(brush);
    destination->Invalidate(nullptr, TRUE);
}

}  // namespace

void CDrawingComposante::FillArea(IZEPImage* destination, int32_t x, int32_t y, uint32_t fill,
                                  uint32_t border) {
    if (destination == nullptr) return;
    if (destination->bHasDC()) {
        FillOnDeviceContext(destination, x, y, fill, border);
        return;
    }
    ColourValue colour{fill};
    if (!bGiven(fill)) {
        // Attributes are looked up but not created here: a destination without them has no current
        // brush, so nothing is filled.
        IDrawAttributes* attributes = destination->pGetDrawAttributes();
        if (attributes == nullptr || attributes->pGetBrush()->nKind == CDrawBrush::kNone) return;
        colour = attributes->pGetBrush()->GetColour();
    }
    CPixelAccessGuard guard(destination, true);
    CBitmapEffects* const effects = guard.pGetEffects();
    if (effects == nullptr) return;
    const POINT seed{x, y};
    const ColourValue stop{border};
    // A null stop colour tells the fill that no border was given. The seed and both colours are
    // locals, passed by address for the duration of this call.
    effects->bFloodFill(&seed, &colour, bGiven(border) ? &stop : nullptr);
}
