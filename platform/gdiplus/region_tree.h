// Building, combining and transforming region trees (regions and graphics clips).
#pragma once

#include "platform/gdiplus/gdiplus_objects.h"

namespace qx::gdip {

RegionTree EmptyTree();
RegionTree InfiniteTree();
RegionTree RectTree(const GpRectF& rect);
RegionTree PathTree(const PathData& path);
RegionTree CombineTrees(const RegionTree& base, const RegionTree& other, CombineMode mode);
RegionTree TransformTree(const RegionTree& tree, const Affine& m);
bool IsInfiniteTree(const RegionTree& tree);
// The bounds of the tree (conservative where parts are subtracted); the bounds GDI+ answers
// for an infinite region when there are none.
GpRectF TreeBounds(const RegionTree& tree);

}  // namespace qx::gdip
