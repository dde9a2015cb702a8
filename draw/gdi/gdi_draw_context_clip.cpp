// CDrawContextGdi: clipping. The new area is given in drawing coordinates; regions are device
// coordinates, so those made by hand are moved by the window and viewport origins.
#include "draw/gdi/clip_mode.h"
#include "draw/gdi/context_dc.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdi/gdi_point_list.h"
#include "draw/model/draw_path.h"
#include "draw/model/matrix.h"
#include "draw/model/path_list.h"
#include "platform/win32/gdi.h"

namespace {

// Moves a region made in logical coordinates to device coordinates and combines it with the
// clip; the region is deleted.
void SelectLogicalRegion(HDC dc, HRGN region, const POINT& window, int32_t mode) {
    // Only the origins are applied here, not scaling or rotation. With the window origin at x 10
    // and the viewport origin at 0, a region made at x 30 moves to device x 20.
    if (region == nullptr) return;
    POINT viewport{};
    GetViewportOrgEx(dc, &viewport);
    OffsetRgn(region, viewport.x - window.x, viewport.y - window.y);
    ExtSelectClipRgn(dc, region, nClipModeToRegionMode(mode));
    DeleteObject(region);
}

// The matrix is read as row, column with the translation in its third column, while XFORM is laid
// out for row vectors. The off-diagonal entries therefore change places: At(1, 0) becomes eM12 and
// At(0, 1) becomes eM21.
XFORM ToXform(const CMatrix& matrix) {
    return XFORM{static_cast<float>(matrix.At(0, 0)), static_cast<float>(matrix.At(1, 0)),
                 static_cast<float>(matrix.At(0, 1)), static_cast<float>(matrix.At(1, 1)),
                 static_cast<float>(matrix.At(0, 2)), static_cast<float>(matrix.At(1, 2))};
}

}  // namespace

void CDrawContextGdi::ClipToRect(const CIntRect* rect, int32_t mode) {
    if (rect == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    const int right = rect->x + rect->width;
    const int bottom = rect->y + rect->height;
    // Modes 2 and 1 have GDI calls that take logical coordinates directly, with right and bottom
    // exclusive. The other modes need a region to combine, so the rectangle goes through
    // ClipToPath.
    if (mode == 2) {
        IntersectClipRect(dc.hGet(), rect->x, rect->y, right, bottom);
    } else if (mode == 1) {
        ExcludeClipRect(dc.hGet(), rect->x, rect->y, right, bottom);
    } else {
        CDrawPath path;
        path.AddRectangleInt(rect);
        ClipToPath(&path, mode);
    }
}

void CDrawContextGdi::ClipToPolygon(const POINT* points, int32_t count, int32_t mode) {
    if (points == nullptr || count <= 0) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    POINT window{};
    GetWindowOrgEx(dc.hGet(), &window);
    const CGdiPointList list(points, count, &window);
    if (list.nGetCount() == 0) return;
    HRGN region = CreatePolygonRgn(list.pGetPoints(), list.nGetCount(), ALTERNATE);
    // The point list was already given the window origin, so a zero origin is passed on; passing
    // the real one would take it off twice.
    SelectLogicalRegion(dc.hGet(), region, POINT{0, 0}, mode);
}

void CDrawContextGdi::ClipToEllipse(const CIntRect* box, int32_t mode) {
    if (box == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    POINT window{};
    GetWindowOrgEx(dc.hGet(), &window);
    // The region is made without a device context, so it is still in logical coordinates and the
    // helper takes the window origin off.
    HRGN region = CreateEllipticRgn(box->x, box->y, box->x + box->width, box->y + box->height);
    SelectLogicalRegion(dc.hGet(), region, window, mode);
}

void CDrawContextGdi::ClipToRoundRect(const CIntRect* rect, int32_t corner, int32_t mode) {
    ClipToRoundRectXY(rect, corner, corner, mode);
}

void CDrawContextGdi::ClipToRoundRectXY(const CIntRect* rect, int32_t cornerWidth,
                                        int32_t cornerHeight, int32_t mode) {
    if (rect == nullptr) return;
    CDrawPath path;
    path.AddRoundRect(rect, cornerWidth, cornerHeight);
    ClipToPath(&path, mode);
}

void CDrawContextGdi::ClipToPath(const CDrawPath* path, int32_t mode) {
    if (path == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    // This region comes back in device pixels with the world transform applied, so it is not
    // offset like the hand-made ones. A path that gives no region leaves the clip as it was.
    HRGN region = hPathToRegion(dc.hGet(), path, false);
    if (region == nullptr) return;
    ExtSelectClipRgn(dc.hGet(), region, nClipModeToRegionMode(mode));
    DeleteObject(region);
}

void CDrawContextGdi::ClipToPathList(const CPathList* list) {
    if (list == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    // Starts empty and gathers the union of the paths. CombineRgn needs an existing region as its
    // destination.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (clip == nullptr) return;
    {
        XFORM saved{};
        const bool haveSaved = GetWorldTransform(dc.hGet(), &saved) != FALSE;
        for (int32_t i = 0; i < list->nGetCount(); ++i) {
            CDrawPath* path = nullptr;
            CMatrix* matrix = nullptr;
            list->GetItem(i, &path, &matrix);
            if (path == nullptr) continue;
            // Each path under its own matrix alone; a matrix never set counts as the identity.
            XFORM transform{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
            if (matrix != nullptr && (matrix->nDimension == 3 || matrix->nDimension == 4)) {
                transform = ToXform(*matrix);
            }
            // SetWorldTransform fails unless the graphics mode is GM_ADVANCED, so the mode is set
            // first.
            SetGraphicsMode(dc.hGet(), GM_ADVANCED);
            SetWorldTransform(dc.hGet(), &transform);
            if (HRGN region = hPathToRegion(dc.hGet(), path, false)) {
                CombineRgn(clip, clip, region, RGN_OR);
                DeleteObject(region);
            }
        }
        // Without this, later drawing would run under the last path's matrix.
        if (haveSaved) SetWorldTransform(dc.hGet(), &saved);
    }
    // The union is in device pixels, so the restored transform does not move it. If no path gave a
    // region the union is empty, and the intersection clips everything away.
    ExtSelectClipRgn(dc.hGet(), clip, RGN_AND);
    DeleteObject(clip);
}
