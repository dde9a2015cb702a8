/*
 * Turns a paint's gradient stops into the parallel colour and position lists of a GDI+ preset
 * blend. GDI+ requires such a blend to begin at 0 and end at 1, hence the padding entries.
 */
#include "draw/gdiplus/gdip_preset_blend.h"

#include <algorithm>

#include "draw/gdiplus/gdip_colour.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/path_paint.h"

CPresetBlend BuildPresetBlend(const CPathPaint& paint, bool reversed, double extension) {
    CPresetBlend blend;
    const int32_t count = paint.nGetStopCount();
    const bool extended = extension > 0;
    REAL previous = 0;
    for (int32_t i = 0; i < count; ++i) {
        const STGradientStop* stop = paint.pGetStop(i);
        const ARGB colour = nGdipArgb(nResolveColour(&stop->colour), stop->nAlpha);
        // With extension 1, offsets 0, 0.5 and 1 become 1/3, 1/2 and 2/3.
        REAL t = static_cast<REAL>(extended ? (extension + stop->dOffset) / (2 * extension + 1)
                                            : stop->dOffset);
        if (i == 0 && (extended || t != 0)) {
            blend.colours.push_back(colour);
            blend.positions.push_back(0);
        }
        // Positions must not go backwards: a stop at 0.3 after one at 0.6 is placed at 0.6.
        t = std::max(t, previous);
        blend.colours.push_back(colour);
        blend.positions.push_back(t);
        previous = t;
        if (i == count - 1 && (extended || t != 1)) {
            blend.colours.push_back(colour);
            blend.positions.push_back(1);
        }
    }
    // Positions are mirrored as well as reordered, so they still ascend: 0, 0.25, 1 becomes 0,
    // 0.75, 1.
    if (reversed) {
        std::reverse(blend.colours.begin(), blend.colours.end());
        std::reverse(blend.positions.begin(), blend.positions.end());
        for (REAL& p : blend.positions)
            p = 1 - p;
    }
    return blend;
}
