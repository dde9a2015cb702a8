// The colours and positions a gradient paint's stops give a GDI+ preset blend.
#pragma once

#include <vector>

#include "platform/gdiplus/gdiplus_types.h"

class CPathPaint;

struct CPresetBlend {
    std::vector<ARGB> colours;
    std::vector<REAL> positions;
};

// `extension` e > 0 stretches the stops into the middle 1 / (2e + 1) of the blend, padded
// with the end colours; otherwise the ends are padded only where a stop does not reach them.
// `reversed` runs the blend from the last stop (path gradients run rim to centre). Empty
// without stops.
CPresetBlend BuildPresetBlend(const CPathPaint& paint, bool reversed, double extension);
