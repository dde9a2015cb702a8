// The outline of a path's area under the winding rule: the boundary loops of what it fills,
// with the inner edges of overlapping figures removed.
#pragma once

#include "platform/gdiplus/gdiplus_objects.h"

namespace qx::gdip {

// The figures of `path` (flattened after `m`) replaced by the closed polygons around its
// winding-rule area, each with that area on the same side.
PathData WindingOutline(const PathData& path, const Affine& m);

// The outline of what `pen` covers when it strokes `path` (flattened after `m`): solid pens
// only, with their joins and caps.
PathData WidenOutline(const PathData& path, const PenImpl& pen, const Affine& m);

}  // namespace qx::gdip
