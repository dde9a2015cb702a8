// Paths: recording figures between BeginPath and EndPath, then drawing them, turning them
// into regions or clipping with them.
#include <mutex>

#include "platform/win32/gdi_draw.h"
#include "platform/win32/gdi_path_recording.h"
#include "platform/win32/gdi_regions.h"
#include "platform/win32/kernel.h"

namespace qx::gdi {

void PathMoveTo(DcObject& dc, raster::PointD p) {
    // While pathFigureOpen is set, dc.path has a last figure. If that figure holds one point it is
    // only a starting position, so a second move overwrites it: moves to (1,1) and (5,5) and a
    // line to (9,9) leave one figure, (5,5) to (9,9).
    if (dc.pathFigureOpen && dc.path.back().points.size() == 1) {
        dc.path.back().points[0] = p;
        return;
    }
    dc.path.push_back(raster::Figure{{p}, false});
    dc.pathFigureOpen = true;
}

// `from` matters only when no figure is open, for instance right after PathCloseFigure or
// PathAddFigure; otherwise the points carry on from the figure's last one.
void PathLineTo(DcObject& dc, raster::PointD from, const std::vector<raster::PointD>& points) {
    if (!dc.pathFigureOpen) {
        dc.path.push_back(raster::Figure{{from}, false});
        dc.pathFigureOpen = true;
    }
    raster::Figure& figure = dc.path.back();
    figure.points.insert(figure.points.end(), points.begin(), points.end());
}

void PathAddFigure(DcObject& dc, raster::Figure figure) {
    // A lone starting point left by MoveToEx gives way to the figure.
    if (dc.pathFigureOpen && dc.path.back().points.size() == 1) dc.path.pop_back();
    figure.closed = true;
    dc.path.push_back(std::move(figure));
    // Ends the figure, so a following line starts its own instead of extending this one.
    dc.pathFigureOpen = false;
}

// Without an open figure this changes nothing. Otherwise the next line begins a new figure at its
// `from` point.
void PathCloseFigure(DcObject& dc) {
    if (dc.pathFigureOpen) dc.path.back().closed = true;
    dc.pathFigureOpen = false;
}

// The limit handed to RasterizeFill for paths and polygon regions: -16384 to 16384 on both axes.
raster::Box PathLimit() {
    constexpr int32_t kExtent = 1 << 14;
    return raster::Box{-kExtent, -kExtent, kExtent, kExtent};
}

}  // namespace qx::gdi

using namespace qx::gdi;

namespace {

// Takes no lock itself; callers hold GdiLock before calling and for as long as they use the
// pointer.
DcObject* LockedDc(HDC handle) {
    DcObject* dc = FindDc(handle);
    if (dc == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

// The three fields are reset together: a pathFigureOpen left set over an empty path would make
// PathMoveTo and PathLineTo call back() on an empty vector.
void DiscardPath(DcObject& dc) {
    dc.path.clear();
    dc.pathFigureOpen = false;
    dc.pathStatus = DcObject::PathStatus::None;
}

// The finished path, or null (and ERROR_CAN_NOT_COMPLETE) when there is none.
DcObject* DcWithPath(HDC handle) {
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return nullptr;
    // A path still being recorded is refused as well, so EndPath has to come first.
    if (dc->pathStatus != DcObject::PathStatus::Closed) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return nullptr;
    }
    return dc;
}

// Closes the figures in a copy, so it must run before DiscardPath empties the DC's path.
std::vector<qx::raster::Figure> ClosedFigures(const DcObject& dc) {
    std::vector<qx::raster::Figure> figures = dc.path;
    for (qx::raster::Figure& f : figures)
        f.closed = true;
    return figures;
}

}  // namespace

QX_PLATFORM_API BOOL WINAPI BeginPath(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    DiscardPath(*dc);
    dc->pathStatus = DcObject::PathStatus::Open;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI EndPath(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    if (dc->pathStatus != DcObject::PathStatus::Open) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    dc->pathStatus = DcObject::PathStatus::Closed;
    // Recording stops, but an unfinished figure keeps closed == false, which StrokePath passes on.
    dc->pathFigureOpen = false;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI AbortPath(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    DiscardPath(*dc);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI CloseFigure(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = LockedDc(handle);
    if (dc == nullptr) return FALSE;
    if (dc->pathStatus != DcObject::PathStatus::Open) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    PathCloseFigure(*dc);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI StrokePath(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = DcWithPath(handle);
    if (dc == nullptr) return FALSE;
    // Takes the path as recorded, without closing its open figures as the fill calls do. The copy
    // lets the DC's path be discarded first.
    const std::vector<qx::raster::Figure> figures = dc->path;
    DiscardPath(*dc);
    StrokeFigures(*dc, figures);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI FillPath(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = DcWithPath(handle);
    if (dc == nullptr) return FALSE;
    const std::vector<qx::raster::Figure> figures = ClosedFigures(*dc);
    DiscardPath(*dc);
    FillFigures(*dc, figures, DcFillRule(*dc), true, false);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI StrokeAndFillPath(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = DcWithPath(handle);
    if (dc == nullptr) return FALSE;
    const std::vector<qx::raster::Figure> figures = ClosedFigures(*dc);
    DiscardPath(*dc);
    // Differs from FillPath only in the last argument.
    FillFigures(*dc, figures, DcFillRule(*dc), true, true);
    return TRUE;
}

QX_PLATFORM_API HRGN WINAPI PathToRegion(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = DcWithPath(handle);
    if (dc == nullptr) return nullptr;
    // The figures are in device coordinates, so the region is too.
    qx::raster::Region region =
        qx::raster::RasterizeFill(ClosedFigures(*dc), DcFillRule(*dc), PathLimit());
    DiscardPath(*dc);
    return MakeRegion(std::move(region));
}

QX_PLATFORM_API BOOL WINAPI SelectClipPath(HDC handle, int mode) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = DcWithPath(handle);
    // A bad mode returns before DiscardPath, so the finished path is still there for another try.
    if (dc == nullptr || mode < RGN_AND || mode > RGN_COPY) return FALSE;
    const qx::raster::Region region =
        qx::raster::RasterizeFill(ClosedFigures(*dc), DcFillRule(*dc), PathLimit());
    DiscardPath(*dc);
    return CombineClip(*dc, &region, mode) != ERROR ? TRUE : FALSE;
}
