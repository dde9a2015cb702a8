// CGdipBrush: a GDI+ brush (solid, hatch, linear or path gradient) and the status of its last
// failing call; the handle is deleted with the object. pCreateGdipBrush / ReleaseGdipBrush make
// and destroy the brush of a brush descriptor.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdiplus/gdiplus_types.h"

class CDrawBrush;

class CGdipBrush {
public:
    // Takes ownership of `brush` (may be null when its creation failed with `status`).
    CGdipBrush(GpBrush* brush, GpStatus status) : m_hBrush(brush), m_nLastStatus(status) {}
    ~CGdipBrush();
    CGdipBrush(const CGdipBrush&) = delete;
    CGdipBrush& operator=(const CGdipBrush&) = delete;

    GpBrush* hGet() const { return m_hBrush; }
    GpStatus nGetLastStatus() const { return m_nLastStatus; }
    // Keeps `status` when it is a failure; answers whether it succeeded.
    bool bCheck(GpStatus status);

private:
    GpBrush* m_hBrush;
    GpStatus m_nLastStatus;
};

// The descriptor's brush by its effective kind: 0 a solid fill of its ARGB colour and alpha,
// 1 a hatch of that colour on a transparent background, 3 (none) a solid fill of ARGB 0.
// Null for any other kind or a null descriptor. Destroy it with ReleaseGdipBrush.
CGdipBrush* pCreateGdipBrush(const CDrawBrush* descriptor);
// Destroys a brush made by pCreateGdipBrush (null is ignored).
void ReleaseGdipBrush(const CDrawBrush* descriptor, CGdipBrush* brush);
