// The one blit engine behind BitBlt, StretchBlt, PatBlt, StretchDIBits and SetDIBitsToDevice:
// maps source pixels onto a destination box (stretching or mirroring them) and combines
// pattern, source and destination with a ROP3 code, inside the DC's visible region.
#pragma once

#include "platform/win32/gdi_dc.h"

namespace qx::gdi {

struct BlitSource {
    raster::PixelSurface surface;
    // A monochrome device bitmap: its 0 and 1 pixels take the destination's text and
    // background colours.
    bool monochrome = false;
    COLORREF background = RGB(255, 255, 255);  // the source DC's, for colour to monochrome
    // The source rectangle in the surface's pixels (widths may be negative: mirrored).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// `destBox` in device coordinates of `dest`, before clipping; mirrorX/mirrorY flip the source.
bool Blit(DcObject& dest, const raster::Box& destBox, bool mirrorX, bool mirrorY,
          const BlitSource* source, DWORD rop);

}  // namespace qx::gdi
