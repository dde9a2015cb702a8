// Rectangles of the drawing interfaces: {x, y, width, height} in 32-bit integers or doubles;
// some entry points take Windows rectangles {left, top, right, bottom} instead.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

struct CDblRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    // Both width and height exactly 0 (a rectangle of zero width alone is not empty).
    bool bIsEmpty() const { return width == 0.0 && height == 0.0; }
    // The overlap of the two, or all 0 when either is empty or they do not overlap.
    CDblRect* Intersect(CDblRect* out, const CDblRect& other) const;
};

struct CIntRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    CIntRect() = default;
    CIntRect(int32_t left, int32_t top, int32_t w, int32_t h)
        : x(left), y(top), width(w), height(h) {}
    CIntRect(const POINT* origin, int32_t w, int32_t h);
    CIntRect(const POINT* origin, const SIZE* size);
    explicit CIntRect(const RECT* rect);

    // {left, top, right - left, bottom - top}; spans beyond 32 bits are clamped.
    void SetFromRect(const RECT* rect);
    void SetFromCorners(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Each field floor(v + 0.5), clamped to the 32-bit range.
    void SetRounded(const CDblRect* rect);

    bool bIsEmpty() const { return width <= 0 || height <= 0; }
    bool bEquals(const CIntRect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// The value nearest to `value` in the 32-bit range, as GDI clamps its coordinates.
int32_t nClampToInt32(int64_t value);

// {x, y, x + width, y + height}, the sums taken in 64 bits and clamped to the 32-bit range.
RECT CornersOf(const CIntRect& rect);

// The overlap of two Windows rectangles: true when both are non-empty (left < right and
// top < bottom) and they overlap strictly; otherwise out is cleared and the answer is false.
bool bIntersectRect(RECT* out, const RECT* a, const RECT* b);

POINT* ZeroPoint(POINT* point);
