/*
 * Counts a surface's references atomically and destroys it on the last release; the creator's own
 * reference is the first one counted.
 */
#include "draw/draw_surface_base.h"

int32_t CDrawSurface::AddRef() {
    return m_nRefCount.fetch_add(1, std::memory_order_acq_rel) + 1;
}

int32_t CDrawSurface::Release() {
    const int32_t before = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel);
    // Destroyed through IDestructible, because IDrawSurface has a protected, non-virtual
    // destructor.
    if (before == 1) delete static_cast<IDestructible*>(this);
    return before;
}

SIZE* CDrawSurface::GetPixelSize(SIZE* out) {
    if (out) *out = SIZE{-1, -1};
    return out;
}
