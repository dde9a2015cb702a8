// FillRect, FrameRect, InvertRect and the system-colour brushes.
#include <cmath>
#include <mutex>

#include "platform/win32/gdi_blit.h"
#include "platform/win32/kernel.h"
#include "platform/win32/user.h"

using namespace qx::gdi;

namespace {

// Must match the number of entries GetSysColor knows, indexes 0 to 30.
constexpr int kSystemColours = 31;

// Creates each brush on first use and returns the same one afterwards. The array has no lock of
// its own, so callers must hold GdiLock.
BrushObject* SystemColourBrush(int index) {
    static BrushObject* brushes[kSystemColours] = {};
    if (index < 0 || index >= kSystemColours) return nullptr;
    if (brushes[index] == nullptr) {
        auto brush = std::make_unique<BrushObject>();
        brush->style = BS_SOLID;
        brush->colour = GetSysColor(index);
        brush->stock = true;
        // The array keeps this pointer for later calls, so the object has to stay alive in the
        // object table.
        brushes[index] = static_cast<BrushObject*>(AddObject(std::move(brush)));
    }
    return brushes[index];
}

// A brush handle, or a system colour index plus one in its place.
BrushObject* ResolveBrush(HBRUSH handle) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    // Small values cannot be real handles here: 16 means COLOR_BTNFACE (15) plus one. Zero is left
    // to the handle lookup.
    if (value >= 1 && value <= kSystemColours)
        return SystemColourBrush(static_cast<int>(value - 1));
    return FindAs<BrushObject>(static_cast<HGDIOBJ>(handle), ObjectKind::Brush);
}

// Rounds halves upwards, so 2.5 gives 3 and -0.5 gives 0. The clamp to about 2^30 keeps the cast
// in range and leaves room for the one-pixel adjustments made to boxes later.
int Round(double v) {
    return static_cast<int>(std::clamp(std::floor(v + 0.5), -1073741824.0, 1073741823.0));
}

// A logical rectangle in device pixels; empty when its right or bottom is not past its left
// or top (user rectangles are not reordered).
qx::raster::Box DeviceRect(const DcObject& dc, const RECT& rect) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return qx::raster::Box{};
    const Matrix m = LogicalToDevice(dc);
    const qx::raster::PointD a = m.Apply(rect.left, rect.top);
    const qx::raster::PointD b = m.Apply(rect.right, rect.bottom);
    // A mirroring or negative scale swaps the mapped corners, so they are put back in order here.
    qx::raster::Box box{std::min(Round(a.x), Round(b.x)), std::min(Round(a.y), Round(b.y)),
                        std::max(Round(a.x), Round(b.x)), std::max(Round(a.y), Round(b.y))};
    // Mirroring turns the excluded right edge into an excluded left one, and the shift restores
    // the usual form. If x maps to 99 - x, logical 10 to 20 gives 79 to 89, while the pixels
    // covered are 80 to 89, so the box becomes 80 to 90.
    if (dc.state.layout & LAYOUT_RTL) {
        ++box.left;
        ++box.right;
    }
    return box;
}

void FillBoxWith(DcObject& dc, const qx::raster::Box& box, const BrushObject* brush) {
    qx::raster::Paint paint = qx::raster::Paint::Solid(0);
    // Without a paint for the brush nothing is drawn, and FillRect still reports success.
    if (!BrushPaint(dc, brush, &paint)) return;
    PaintBox(dc, box, paint, R2_COPYPEN);
}

}  // namespace

QX_PLATFORM_API HBRUSH WINAPI GetSysColorBrush(int index) {
    std::lock_guard lock(GdiLock());
    BrushObject* brush = SystemColourBrush(index);
    return brush == nullptr
               ? nullptr
               : static_cast<HBRUSH>(qx::gdi::HandleOf(static_cast<GdiObject*>(brush)));
}

QX_PLATFORM_API int WINAPI FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    BrushObject* brush = ResolveBrush(brushHandle);
    if (dc == nullptr || rect == nullptr || brush == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // FillRect copies the brush whatever the DC's raster mode.
    FillBoxWith(*dc, DeviceRect(*dc, *rect), brush);
    return 1;
}

QX_PLATFORM_API int WINAPI FrameRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    BrushObject* brush = ResolveBrush(brushHandle);
    if (dc == nullptr || rect == nullptr || brush == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const qx::raster::Box box = DeviceRect(*dc, *rect);
    // An empty or reversed rectangle is not an error; it just draws nothing.
    if (box.Empty()) return 1;
    // One-pixel sides: top and bottom full width, left and right between them.
    const qx::raster::Box sides[4] = {{box.left, box.top, box.right, box.top + 1},
                                      {box.left, box.bottom - 1, box.right, box.bottom},
                                      {box.left, box.top + 1, box.left + 1, box.bottom - 1},
                                      {box.right - 1, box.top + 1, box.right, box.bottom - 1}};
    // For a box from 0,0 to 4,3 the sides are rows 0 and 2 plus one pixel at each end of row 1: 10
    // pixels, with the 2 inner ones untouched.
    qx::raster::Region frame(std::span<const qx::raster::Box>(sides, 4));
    qx::raster::Paint paint = qx::raster::Paint::Solid(0);
    if (BrushPaint(*dc, brush, &paint)) PaintArea(*dc, frame, paint, R2_COPYPEN);
    return 1;
}

QX_PLATFORM_API BOOL WINAPI InvertRect(HDC handle, const RECT* rect) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    if (dc == nullptr || rect == nullptr) return FALSE;
    // R2_NOT inverts the pixels already there and takes nothing from the paint colour, so a second
    // call on the same rectangle restores them.
    PaintBox(*dc, DeviceRect(*dc, *rect), qx::raster::Paint::Solid(0), R2_NOT);
    return TRUE;
}
