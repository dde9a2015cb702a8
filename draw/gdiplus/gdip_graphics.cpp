/*
 * Manages the GDI+ graphics kept in a holder: adopting it, scaling it and deleting it. Failing
 * statuses are stored in the holder, and a success leaves an earlier failure in place.
 */
#include "draw/gdiplus/gdip_graphics.h"

#include <cmath>

#include "platform/gdiplus/gdiplus_flat.h"

bool bKeepStatus(CGraphicsHolder& holder, GpStatus status) {
    if (status != Ok) holder.nLastStatus = status;
    return status == Ok;
}

void AdoptGraphics(CGraphicsHolder& holder, GpGraphics* graphics, GpStatus status) {
    if (!bKeepStatus(holder, status) || graphics == nullptr) return;
    holder.hGraphics = graphics;
    bKeepStatus(holder, GdipSetPageUnit(graphics, UnitPixel));
}

void DeleteGraphics(CGraphicsHolder& holder) {
    if (holder.hGraphics == nullptr) return;
    GdipDeleteGraphics(pGraphicsOf(holder));
    holder.hGraphics = nullptr;
}

// True means a new scale was sent to GDI+, even if a call failed; a difference below 1e-5 counts
// as no change.
bool bApplyGraphicsScale(CGraphicsHolder& holder, double current, double scale) {
    GpGraphics* graphics = pGraphicsOf(holder);
    if (graphics == nullptr || std::fabs(current - scale) < 1e-5) return false;
    const auto s = static_cast<REAL>(scale);
    // Resetting first makes the scale absolute: going from 1.5 to 2 gives 2, not 3.
    bKeepStatus(holder, GdipResetWorldTransform(graphics));
    bKeepStatus(holder, GdipScaleWorldTransform(graphics, s, s, MatrixOrderPrepend));
    return true;
}
