/*
 * Scales and shifts a view box into a viewport: each axis gets its own ratio, then, unless the
 * mode is stretch, both take one common ratio and the alignment bits place the box in the space
 * left over. The matrix is written before the finiteness check, so it may have changed even when
 * the answer is false.
 */
#include "svg/svg_viewport.h"

#include <algorithm>
#include <cmath>

#include "draw/model/matrix.h"
#include "draw/model/rects.h"
#include "svg/svg_value_parsers.h"

namespace {

// Where the box sits in the free space: 0 at the start, 1 centred, 2 at the end.
double dAlignOffset(uint32_t alignment, double free) {
    return alignment == 1 ? free / 2 : (alignment == 2 ? free : 0.0);
}

}  // namespace

bool bMapSvgViewBox(const double viewBox[4], const char* preserveAspectRatio,
                    const CDblRect& viewport, CMatrix* out) {
    // Negated comparisons refuse NaN as well.
    if (!(viewBox[2] > 0) || !(viewBox[3] > 0) || !(viewport.width > 0) || !(viewport.height > 0))
        return false;
    const bool absent = preserveAspectRatio == nullptr || *preserveAspectRatio == '\0';
    const uint32_t word =
        absent ? (0x50000u | kSvgDisplayMeet) : nParsePreserveAspectRatio(preserveAspectRatio);
    double sx = viewport.width / viewBox[2];
    double sy = viewport.height / viewBox[3];
    double tx = viewport.x;
    double ty = viewport.y;
    const uint32_t mode = word & 0xF;
    if (mode != kSvgDisplayStretch) {
        const double scale = mode == kSvgDisplaySlice ? std::max(sx, sy) : std::min(sx, sy);
        sx = sy = scale;
        // Centred, a 100 x 50 box meeting 200 x 200 scales by 2 and moves down 50; slicing makes
        // the free space negative.
        tx += dAlignOffset((word >> 18) & 3, viewport.width - viewBox[2] * scale);
        ty += dAlignOffset((word >> 16) & 3, viewport.height - viewBox[3] * scale);
    }
    out->SetAffine(sx, 0, 0, sy, tx - viewBox[0] * sx, ty - viewBox[1] * sy);
    return std::isfinite(sx) && std::isfinite(sy) && std::isfinite(out->At(0, 2)) &&
           std::isfinite(out->At(1, 2));
}
