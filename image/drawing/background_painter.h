// IBackgroundPainter: an object of the caller's that paints what lies behind an image when
// the device being drawn on cannot be read back (printers, metafiles): images with alpha are
// composed over what it paints.
#pragma once

#include "platform/win32/gdi_types.h"

class IBackgroundPainter {
public:
    // Paints into `area` of `memoryDc` what lies behind `target`, a rectangle on the device.
    virtual void PaintBackground(HDC memoryDc, const RECT* target, const RECT* area) = 0;

protected:
    ~IBackgroundPainter() = default;
};
