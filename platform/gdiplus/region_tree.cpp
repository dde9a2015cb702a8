/*
 * Describes a region as a tree of shapes: leaves are empty, infinite, a rectangle or a path, and
 * inner nodes combine two subtrees by a mode. Combining and transforming build new nodes and leave
 * existing ones as they were, so trees can share branches freely. TreeBounds walks a tree to find
 * a box around it, which may be larger than the area covered. A null tree counts as infinite in
 * the tests and bounds.
 */
#include "platform/gdiplus/region_tree.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/path_geometry.h"

namespace qx::gdip {

namespace {

using Kind = RegionNode::Kind;

// Runs from -4194304 to 4194304 on both axes; these values are powers of two and so exact in
// floats.
constexpr GpRectF kInfiniteBounds{-4194304.0f, -4194304.0f, 8388608.0f, 8388608.0f};

RegionTree Leaf(Kind kind) {
    auto node = std::make_shared<RegionNode>();
    node->kind = kind;
    return node;
}

// A side without area is ignored. Otherwise the {0, 0, 0, 0} of an empty tree would stretch the
// result to the origin.
GpRectF Unite(const GpRectF& a, const GpRectF& b) {
    if (a.Width <= 0 || a.Height <= 0) return b;
    if (b.Width <= 0 || b.Height <= 0) return a;
    const REAL x0 = std::min(a.X, b.X), y0 = std::min(a.Y, b.Y);
    const REAL x1 = std::max(a.X + a.Width, b.X + b.Width),
               y1 = std::max(a.Y + a.Height, b.Y + b.Height);
    return GpRectF{x0, y0, x1 - x0, y1 - y0};
}

// Rectangles that merely touch have no area in common and give the empty one. {0, 0, 10, 10} with
// {6, 4, 10, 10} gives {6, 4, 4, 6}.
GpRectF Meet(const GpRectF& a, const GpRectF& b) {
    const REAL x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
    const REAL x1 = std::min(a.X + a.Width, b.X + b.Width),
               y1 = std::min(a.Y + a.Height, b.Y + b.Height);
    if (x1 <= x0 || y1 <= y0) return GpRectF{0, 0, 0, 0};
    return GpRectF{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

RegionTree EmptyTree() {
    return Leaf(Kind::Empty);
}
RegionTree InfiniteTree() {
    return Leaf(Kind::Infinite);
}

RegionTree RectTree(const GpRectF& rect) {
    auto node = std::make_shared<RegionNode>();
    node->kind = Kind::Rect;
    // A rectangle of negative size covers the same area as its normalized form.
    node->rect = rect;
    if (node->rect.Width < 0) {
        // The origin must move before the sign is flipped: X 10 with width -4 becomes X 6 with
        // width 4.
        node->rect.X += node->rect.Width;
        node->rect.Width = -node->rect.Width;
    }
    if (node->rect.Height < 0) {
        node->rect.Y += node->rect.Height;
        node->rect.Height = -node->rect.Height;
    }
    return node;
}

RegionTree PathTree(const PathData& path) {
    auto node = std::make_shared<RegionNode>();
    node->kind = Kind::Path;
    node->path = path;
    return node;
}

// Simple cases are settled without a new node, which keeps trees small and lets an infinite or
// empty result keep its plain kind. Past the first line `other` must not be null, because its kind
// is read.
RegionTree CombineTrees(const RegionTree& base, const RegionTree& other, CombineMode mode) {
    if (mode == CombineModeReplace || !base) return other;
    const Kind a = base->kind, b = other->kind;
    if (mode == CombineModeIntersect && a == Kind::Infinite) return other;
    if (mode == CombineModeIntersect && b == Kind::Infinite) return base;
    if (mode == CombineModeUnion && a == Kind::Empty) return other;
    if (mode == CombineModeUnion && b == Kind::Empty) return base;
    // Nothing is left when either side of an intersection is empty, when the base of an exclusion
    // is empty, or when everything is excluded.
    if ((mode == CombineModeIntersect && (a == Kind::Empty || b == Kind::Empty)) ||
        (mode == CombineModeExclude && (a == Kind::Empty || b == Kind::Infinite))) {
        return EmptyTree();
    }
    auto node = std::make_shared<RegionNode>();
    node->kind = Kind::Combine;
    node->mode = mode;
    // The operands are shared, not copied. Order matters: Exclude keeps left without right,
    // Complement right without left.
    node->left = base;
    node->right = other;
    return node;
}

RegionTree TransformTree(const RegionTree& tree, const Affine& m) {
    if (!tree) return tree;
    switch (tree->kind) {
        case Kind::Empty:
        case Kind::Infinite:
            return tree;
        case Kind::Rect: {
            // Such a transform keeps the sides parallel to the axes, so two opposite corners are
            // enough. Scaling x by -2 takes X 1, width 3 to the corners -2 and -8, stored as X -8,
            // width 6.
            if (m.AxisAligned()) {
                double x0, y0, x1, y1;
                m.Apply(tree->rect.X, tree->rect.Y, &x0, &y0);
                m.Apply(tree->rect.X + tree->rect.Width, tree->rect.Y + tree->rect.Height, &x1,
                        &y1);
                return RectTree(GpRectF{
                    static_cast<REAL>(std::min(x0, x1)), static_cast<REAL>(std::min(y0, y1)),
                    static_cast<REAL>(std::fabs(x1 - x0)), static_cast<REAL>(std::fabs(y1 - y0))});
            }
            // A rotated or sheared rectangle no longer fits a rectangle node, so it goes on as a
            // path of its corners.
            PathData path = RectanglePath(tree->rect);
            for (GpPointF& p : path.points) {
                double x, y;
                m.Apply(p.X, p.Y, &x, &y);
                p = GpPointF{static_cast<REAL>(x), static_cast<REAL>(y)};
            }
            return PathTree(path);
        }
        case Kind::Path: {
            // Works on a copy: the points move, while the point types and fill mode stay.
            PathData path = tree->path;
            for (GpPointF& p : path.points) {
                double x, y;
                m.Apply(p.X, p.Y, &x, &y);
                p = GpPointF{static_cast<REAL>(x), static_cast<REAL>(y)};
            }
            return PathTree(path);
        }
        case Kind::Combine: {
            // Copying the node carries over its kind and mode; both children are then replaced by
            // transformed ones.
            auto node = std::make_shared<RegionNode>(*tree);
            node->left = TransformTree(tree->left, m);
            node->right = TransformTree(tree->right, m);
            return node;
        }
    }
    return tree;
}

bool IsInfiniteTree(const RegionTree& tree) {
    return !tree || tree->kind == Kind::Infinite;
}

// Works from the bounds of the parts, not their exact shapes. Excluding a hole or a whole side
// does not shrink the result.
GpRectF TreeBounds(const RegionTree& tree) {
    if (!tree) return kInfiniteBounds;
    switch (tree->kind) {
        case Kind::Empty:
            return GpRectF{0, 0, 0, 0};
        case Kind::Infinite:
            return kInfiniteBounds;
        case Kind::Rect:
            return tree->rect;
        case Kind::Path:
            return PathBounds(tree->path, Affine{});
        case Kind::Combine: {
            const GpRectF a = TreeBounds(tree->left), b = TreeBounds(tree->right);
            switch (tree->mode) {
                case CombineModeIntersect:
                    return Meet(a, b);
                // Exclude can only take away from the left side, and Complement from the right, so
                // that side's bounds are enough.
                case CombineModeExclude:
                    return a;
                case CombineModeComplement:
                    return b;
                // Takes union and xor, neither of which reaches outside the two boxes. Replace
                // does not get here from CombineTrees, which returns the other tree for it.
                default:
                    return Unite(a, b);
            }
        }
    }
    return GpRectF{0, 0, 0, 0};
}

}  // namespace qx::gdip
