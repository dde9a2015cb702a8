// A glyph's outline as path commands, in pixels with y growing downwards and the origin on
// the baseline at the glyph's pen position.
#pragma once

#include <vector>

namespace qx::fonts {

struct OutlinePoint {
    double x = 0;
    double y = 0;
};

struct OutlineCommand {
    enum Kind { kMoveTo, kLineTo, kQuadTo, kCubicTo, kClose };
    Kind kind = kMoveTo;
    OutlinePoint points[3];  // kQuadTo: control, end; kCubicTo: two controls, end
};

using GlyphOutline = std::vector<OutlineCommand>;

// A 2-D linear map in device orientation (y down): x' = xx*x + xy*y, y' = yx*x + yy*y.
struct GlyphTransform {
    double xx = 1, xy = 0, yx = 0, yy = 1;
    bool bIsIdentity() const { return xx == 1 && xy == 0 && yx == 0 && yy == 1; }
};

// A rendered glyph: coverage 0..255 per pixel, rows top-down. (left, top) is the pixel
// position of the first column and row relative to the pen position on the baseline (top
// grows downwards, so it is usually negative).
struct GlyphBitmap {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> coverage;
};

}  // namespace qx::fonts
