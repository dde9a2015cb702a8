// The mapping of a view box into a viewport rectangle that an "svg" element establishes.
#pragma once

struct CDblRect;
class CMatrix;

// The transformation from view-box units to the viewport's units, aligned and scaled as the
// preserveAspectRatio text asks (absent or empty: centred, meet). False when the view box or
// the viewport has no area.
bool bMapSvgViewBox(const double viewBox[4], const char* preserveAspectRatio,
                    const CDblRect& viewport, CMatrix* out);
