// CGdipPen: a GDI+ pen and the status of its last failing call; the handle is deleted with the
// object. SetupGdipPen gives an existing pen the colour, width, dashes, caps and join of a pen
// descriptor.
#pragma once

#include "platform/gdiplus/gdiplus_types.h"

class CDrawPen;

class CGdipPen {
public:
    // A solid black pen of width 1 in pixels; its handle is null when GDI+ refused it.
    CGdipPen();
    ~CGdipPen();
    CGdipPen(const CGdipPen&) = delete;
    CGdipPen& operator=(const CGdipPen&) = delete;

    GpPen* hGet() const { return m_hPen; }
    GpStatus nGetLastStatus() const { return m_nLastStatus; }
    // Keeps `status` when it is a failure; answers whether it succeeded.
    bool bCheck(GpStatus status);

private:
    GpPen* m_hPen = nullptr;
    GpStatus m_nLastStatus = Ok;
};

// Nothing for a null descriptor or a pen without handle. Styles 5 and 6 leave the dash style
// as it was: the caller does not stroke with them.
void SetupGdipPen(const CDrawPen* descriptor, CGdipPen* pen);
