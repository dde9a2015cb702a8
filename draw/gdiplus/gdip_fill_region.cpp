/*
 * Turns a GDI region and a brush descriptor into temporary GDI+ objects, fills with them and frees
 * both on every way out. Failing statuses go into the holder, where a later success does not clear
 * them.
 */
#include "draw/gdiplus/gdip_fill_region.h"

#include <memory>

#include "draw/gdiplus/gdip_brush.h"
#include "platform/gdiplus/gdiplus_flat.h"

namespace {

struct RegionDeleter {
    void operator()(GpRegion* region) const { GdipDeleteRegion(region); }
};

struct BrushReleaser {
    // Kept beside the brush because ReleaseGdipBrush needs the descriptor the brush was created
    // from.
    const CDrawBrush* descriptor;
    void operator()(CGdipBrush* brush) const { ReleaseGdipBrush(descriptor, brush); }
};

bool bKeep(CGraphicsHolder& holder, GpStatus status) {
    if (status != Ok) holder.nLastStatus = status;
    return status == Ok;
}

}  // namespace

void FillGdipRegion(CGraphicsHolder* holder, HRGN region, const CDrawBrush* brush) {
    if (region == nullptr || holder == nullptr || holder->hGraphics == nullptr) return;
    auto* graphics = static_cast<GpGraphics*>(holder->hGraphics);
    GpRegion* made = nullptr;
    if (!bKeep(*holder, GdipCreateRegionHrgn(region, &made))) return;
    // Takes ownership before the brush is made, so the early return below still deletes the
    // region.
    const std::unique_ptr<GpRegion, RegionDeleter> gdipRegion(made);
    const std::unique_ptr<CGdipBrush, BrushReleaser> gdipBrush(pCreateGdipBrush(brush),
                                                               BrushReleaser{brush});
    if (gdipBrush == nullptr || gdipBrush->hGet() == nullptr) return;
    bKeep(*holder, GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias));
    bKeep(*holder, GdipFillRegion(graphics, gdipBrush->hGet(), gdipRegion.get()));
    bKeep(*holder, GdipSetSmoothingMode(graphics, SmoothingModeNone));
}
