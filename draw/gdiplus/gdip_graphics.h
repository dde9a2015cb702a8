// What the GDI+ surfaces do alike with their graphics holder.
#pragma once

#include "draw/draw_surface.h"
#include "platform/gdiplus/gdiplus_types.h"

// The holder's graphics, or null.
inline GpGraphics* pGraphicsOf(const CGraphicsHolder& holder) {
    return static_cast<GpGraphics*>(holder.hGraphics);
}
// Keeps `status` in the holder when it is a failure; answers whether it succeeded.
bool bKeepStatus(CGraphicsHolder& holder, GpStatus status);
// Takes a newly made graphics (null when `status` failed) and sets its page unit to pixels.
// The holder must be empty.
void AdoptGraphics(CGraphicsHolder& holder, GpGraphics* graphics, GpStatus status);
// Deletes the holder's graphics, if any.
void DeleteGraphics(CGraphicsHolder& holder);
// With a graphics and a scale 1e-5 or more away from `current`, the graphics' world transform
// becomes a scaling by `scale` on both axes; true when it did.
bool bApplyGraphicsScale(CGraphicsHolder& holder, double current, double scale);
