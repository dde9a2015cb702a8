// Creating pens and brushes.
#include <mutex>

#include "platform/win32/gdi_dc.h"
#include "platform/win32/kernel.h"

using namespace qx::gdi;

namespace {

HPEN AddPen(std::unique_ptr<PenObject> pen) {
    return static_cast<HPEN>(AddObject(std::move(pen)));
}

HBRUSH AddBrush(std::unique_ptr<BrushObject> brush) {
    return static_cast<HBRUSH>(AddObject(std::move(brush)));
}

// Reads the bitmap pixel by pixel into the brush, so later drawing into the bitmap does not change
// the pattern. A handle that is no bitmap returns false with the brush untouched.
bool CopyPattern(HBITMAP handle, BrushObject* brush) {
    BitmapObject* bitmap = FindAs<BitmapObject>(static_cast<HGDIOBJ>(handle), ObjectKind::Bitmap);
    if (bitmap == nullptr) return false;
    const qx::raster::PixelSurface surface = bitmap->Surface();
    brush->patternSource = handle;
    brush->patternWidth = bitmap->width;
    brush->patternHeight = bitmap->height;
    // A one-bit DIB section counts as a colour pattern, its pixels converted through ToColour;
    // only a one-bit device bitmap is kept as bits.
    brush->patternMonochrome = bitmap->bitsPerPixel == 1 && !bitmap->dibSection;
    // The cast makes the product size_t arithmetic, so large dimensions do not overflow int.
    const size_t count = static_cast<size_t>(bitmap->width) * bitmap->height;
    if (brush->patternMonochrome)
        brush->patternBits.resize(count);
    else
        brush->patternColours.resize(count);
    for (int y = 0; y < bitmap->height; ++y) {
        for (int x = 0; x < bitmap->width; ++x) {
            // Pixels are stored row by row without padding: in a pattern 8 wide, pixel (3, 2) is
            // at index 19.
            const size_t i = static_cast<size_t>(y) * bitmap->width + x;
            const uint32_t value = surface.Get(x, y);
            if (brush->patternMonochrome)
                brush->patternBits[i] = static_cast<uint8_t>(value & 1);
            else
                brush->patternColours[i] = surface.ToColour(value);
        }
    }
    return true;
}

}  // namespace

QX_PLATFORM_API HPEN WINAPI CreatePen(int style, int width, COLORREF colour) {
    std::lock_guard lock(GdiLock());
    // PS_USERSTYLE and PS_ALTERNATE lie above this range and are available only through
    // ExtCreatePen.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pen = std::make_unique<PenObject>();
    pen->style = static_cast<DWORD>(style);
    // A negative width becomes 0, which stands for one pixel.
    pen->width = width < 0 ? 0 : width;
    pen->colour = colour;
    return AddPen(std::move(pen));
}

QX_PLATFORM_API HPEN WINAPI CreatePenIndirect(const LOGPEN* logPen) {
    if (logPen == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only the x member of lopnWidth counts; y is ignored.
    return CreatePen(static_cast<int>(logPen->lopnStyle), logPen->lopnWidth.x, logPen->lopnColor);
}

QX_PLATFORM_API HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush,
                                         DWORD styleCount, const DWORD* styles) {
    std::lock_guard lock(GdiLock());
    const DWORD type = style & PS_TYPE_MASK;
    const DWORD kind = style & PS_STYLE_MASK;
    const bool geometric = type == PS_GEOMETRIC;
    // The checks gather in `valid` and share one error exit. Those reading the brush test it for
    // null first, and past that exit it is known to be non-null.
    bool valid = brush != nullptr && (type == PS_COSMETIC || geometric) && kind <= PS_ALTERNATE;
    // Cosmetic pens are one pixel wide and solid-coloured; PS_ALTERNATE is cosmetic only.
    if (!geometric && (width != 1 || (brush != nullptr && brush->lbStyle != BS_SOLID)))
        valid = false;
    if (geometric && kind == PS_ALTERNATE) valid = false;
    // A user style needs 1 to 16 lengths; other styles must pass a zero count and a null array.
    if (kind == PS_USERSTYLE) {
        if (styleCount == 0 || styleCount > 16 || styles == nullptr) valid = false;
    } else if (styleCount != 0 || styles != nullptr) {
        valid = false;
    }
    if (brush != nullptr && brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL &&
        brush->lbStyle != BS_HATCHED) {
        valid = false;
    }
    // A width above 0x7FFFFFFF would not fit the pen's int width.
    if (!valid || width > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pen = std::make_unique<PenObject>();
    pen->extended = true;
    pen->style = style;
    pen->width = static_cast<int>(width);
    pen->colour = brush->lbColor;
    pen->brushStyle = brush->lbStyle;
    pen->hatch = brush->lbHatch;
    // A null brush makes the pen invisible: the style bits become PS_NULL while type, cap and join
    // stay, so PS_GEOMETRIC | PS_DASH turns into PS_GEOMETRIC | PS_NULL. It has to follow the
    // plain assignment of style above.
    if (brush->lbStyle == BS_NULL) pen->style = (style & ~PS_STYLE_MASK) | PS_NULL;
    // The lengths are copied, so the caller's array need not outlive the call.
    if (kind == PS_USERSTYLE) pen->userStyle.assign(styles, styles + styleCount);
    return AddPen(std::move(pen));
}

QX_PLATFORM_API HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
    std::lock_guard lock(GdiLock());
    auto brush = std::make_unique<BrushObject>();
    brush->style = BS_SOLID;
    brush->colour = colour;
    return AddBrush(std::move(brush));
}

QX_PLATFORM_API HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF colour) {
    std::lock_guard lock(GdiLock());
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto brush = std::make_unique<BrushObject>();
    brush->style = BS_HATCHED;
    brush->colour = colour;
    brush->hatch = hatch;
    return AddBrush(std::move(brush));
}

QX_PLATFORM_API HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
    std::lock_guard lock(GdiLock());
    auto brush = std::make_unique<BrushObject>();
    brush->style = BS_PATTERN;
    // On failure the unique_ptr frees the brush, which has not reached the handle table yet.
    if (!CopyPattern(bitmap, brush.get())) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return AddBrush(std::move(brush));
}

QX_PLATFORM_API HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* logBrush) {
    if (logBrush == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The creating calls take the lock and validate their own arguments. The meaning of lbHatch
    // depends on the style: a hatch number for BS_HATCHED, a bitmap handle for BS_PATTERN.
    switch (logBrush->lbStyle) {
        case BS_SOLID:
            return CreateSolidBrush(logBrush->lbColor);
        case BS_HATCHED:
            return CreateHatchBrush(static_cast<int>(logBrush->lbHatch), logBrush->lbColor);
        case BS_PATTERN:
            return CreatePatternBrush(reinterpret_cast<HBITMAP>(logBrush->lbHatch));
        case BS_NULL:
            // Gives the shared stock brush instead of a new object.
            return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}
