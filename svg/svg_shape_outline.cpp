/*
 * Turns the attributes of a shape, path or image element into drawing commands on a path, and
 * tests whether a finished path spans an area. bAppendSvgShapeOutline picks a branch by element
 * handler, reads lengths through a CLengths bound to the caller's length basis, and hands the
 * numbers to an append helper. The rect, ellipse and point list helpers check their input before
 * they touch the path, so a refusal leaves it as it was. bSvgOutlineHasArea walks a path's
 * commands and coordinates in step.
 */
#include "svg/svg_shape_outline.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw/model/draw_path.h"
#include "svg/svg_path_cache.h"
#include "svg/svg_path_data.h"
#include "svg/svg_value_parsers.h"
#include "vm/protocol/xml_components.h"

namespace {

class CLengths {
public:
    CLengths(IXmlNode* node, const STSvgLengthBasis& basis) : m_node(node), m_basis(basis) {}
    double X(const char* name) const { return Read(name, ESvgLengthAxis::kHorizontal); }
    double Y(const char* name) const { return Read(name, ESvgLengthAxis::kVertical); }
    double Other(const char* name) const { return Read(name, ESvgLengthAxis::kOther); }

private:
    double Read(const char* name, ESvgLengthAxis axis) const {
        return dReadSvgGeometryLength(m_node->pGetAttribute(name), axis, m_basis);
    }
    IXmlNode* m_node;
    // A reference, so the basis must outlive the reader, which here lives within one
    // bAppendSvgShapeOutline call.
    const STSvgLengthBasis& m_basis;
};

bool bAppendRect(const CLengths& read, CDrawPath* path, STSvgShapeOutline* info) {
    const double x = read.X("x");
    const double y = read.Y("y");
    const double width = read.X("width");
    const double height = read.Y("height");
    // The negated tests refuse NaN along with zero and negative sizes.
    if (!(width > 0) || !(height > 0)) return false;
    double rx = read.X("rx");
    double ry = read.Y("ry");
    // A radius that is not positive takes the other's value, and this must come before the limits
    // below. For a 100 by 40 rect with rx 30 and ry 0, ry becomes 30 and is then cut to 20, while
    // rx stays 30.
    if (rx > 0 && !(ry > 0)) ry = rx;
    if (ry > 0 && !(rx > 0)) rx = ry;
    rx = std::min(width / 2, rx);
    ry = std::min(height / 2, ry);
    const bool rounded = rx > 0 || ry > 0;
    if (info != nullptr) info->bRounded = rounded;
    if (rounded) {
        const double right = x + width;
        const double bottom = y + height;
        path->AddLine(x + rx, y, right - rx, y);
        // Angles are in degrees, clockwise, with 270 at the top of the arc's box. The edges and
        // arcs join end to end: this one runs from (right - rx, y) to (right, y + ry).
        path->AddArc(right - 2 * rx, y, 2 * rx, 2 * ry, 270, 90);
        path->AddLine(right, y + ry, right, bottom - ry);
        path->AddArc(right - 2 * rx, bottom - 2 * ry, 2 * rx, 2 * ry, 0, 90);
        path->AddLine(right - rx, bottom, x + rx, bottom);
        path->AddArc(x, bottom - 2 * ry, 2 * rx, 2 * ry, 90, 90);
        path->AddLine(x, bottom - ry, x, y + ry);
        path->AddArc(x, y, 2 * rx, 2 * ry, 180, 90);
    } else {
        path->AddLine(x, y, x + width, y);
        path->AddLine(x + width, y, x + width, y + height);
        path->AddLine(x + width, y + height, x, y + height);
        path->AddLine(x, y + height, x, y);
    }
    path->AddClose();
    return true;
}

// Circles and ellipses: two half arcs in the box, closed so that a stroke has no ends.
bool bAppendEllipse(double cx, double cy, double rx, double ry, CDrawPath* path) {
    if (!(rx > 0) || !(ry > 0)) return false;
    // For centre 50,50 with radii 20 and 10, the first arc runs from (70,50) to (30,50) and the
    // second returns.
    path->AddArc(cx - rx, cy - ry, 2 * rx, 2 * ry, 0, 180);
    path->AddArc(cx - rx, cy - ry, 2 * rx, 2 * ry, 180, 180);
    path->AddClose();
    return true;
}

// A number of a point list: digits, or a sign and/or "." before them ("-.5" too).
bool bStartsPointNumber(const char* p) {
    if (*p == '+' || *p == '-') ++p;
    if (*p == '.') ++p;
    return *p >= '0' && *p <= '9';
}

// "points": numbers up to the first text that does not start like one (the reader would not
// move past it); an x without its y refuses the whole list.
bool bAppendPoints(const char* text, bool closed, CDrawPath* path) {
    if (text == nullptr) return false;
    std::vector<double> numbers;
    const char* p = text;
    while (IsSvgSpace(*p))
        ++p;
    while (bStartsPointNumber(p))
        numbers.push_back(ReadSvgNumber(&p));
    // "0,0 10,0 5" holds five numbers and is refused, while "0,0 10,0 x" stops at the x and gives
    // two points.
    if (numbers.empty() || numbers.size() % 2 != 0) return false;
    std::vector<CDblPoint> points(numbers.size() / 2);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = CDblPoint{numbers[2 * i], numbers[2 * i + 1]};
    const auto count = static_cast<int32_t>(std::min<size_t>(points.size(), INT32_MAX));
    if (closed)
        path->AddPolygon(points.data(), count);
    else
        path->AddPolyline(points.data(), count);
    return true;
}

bool bAppendPathData(const char* text, CSvgPathCache* cache, CDrawPath* path) {
    if (text == nullptr || *text == '\0') return false;
    // Assign replaces the target's contents, so the cache serves an empty path; one that already
    // has commands gets the text parsed onto its end.
    if (cache == nullptr || path->nGetCommandCount() != 0) {
        ParseSvgPathData(path, text);
    } else {
        const CDrawPath& parsed = cache->rFind(text);
        // The caller's fill mode is saved because Assign would put the cached path's mode in its
        // place.
        const int32_t fillMode = path->nFillMode;
        if (!path->Assign(parsed)) return false;
        path->nFillMode = fillMode;
    }
    return path->nGetCommandCount() != 0;
}

}  // namespace

// The rect branch is the one that writes to info, so the caller must start it at its defaults. A
// line has an outline even at zero length.
bool bAppendSvgShapeOutline(ESvgElementHandler shape, IXmlNode* node,
                            const STSvgOutlineContext& context, CDrawPath* path,
                            STSvgShapeOutline* info) {
    if (node == nullptr || path == nullptr) return false;
    const CLengths read(node, context.lengths);
    switch (shape) {
        case ESvgElementHandler::kRect:
            return bAppendRect(read, path, info);
        case ESvgElementHandler::kLine:
            path->AddLine(read.X("x1"), read.Y("y1"), read.X("x2"), read.Y("y2"));
            return true;
        case ESvgElementHandler::kCircle: {
            const double r = read.Other("r");
            return bAppendEllipse(read.X("cx"), read.Y("cy"), r, r, path);
        }
        case ESvgElementHandler::kEllipse:
            return bAppendEllipse(read.X("cx"), read.Y("cy"), read.X("rx"), read.Y("ry"), path);
        case ESvgElementHandler::kPolyline:
        case ESvgElementHandler::kPolygon:
            return bAppendPoints(node->pGetAttribute("points"),
                                 shape == ESvgElementHandler::kPolygon, path);
        case ESvgElementHandler::kPath:
            return bAppendPathData(node->pGetAttribute("d"), context.pPathCache, path);
        case ESvgElementHandler::kImage: {
            const double width = read.X("width");
            const double height = read.Y("height");
            if (!(width > 0) || !(height > 0)) return false;
            const CDblRect box{read.X("x"), read.Y("y"), width, height};
            path->AddRectangle(&box);
            return true;
        }
        default:
            return false;
    }
}

// Comparing with the first point is enough: if two points differ on an axis, one of them differs
// from the first. A line from 0,0 to 10,10 passes, since both axes spread; an empty path does not.
bool bSvgOutlineHasArea(const CDrawPath& path) {
    const double* numbers = path.pGetCoordinates();
    const int32_t total = path.nGetCoordinateCount();
    bool any = false;
    double x0 = 0, y0 = 0;
    bool spreadX = false, spreadY = false;
    auto add = [&](double x, double y) {
        if (!any) {
            x0 = x;
            y0 = y;
            any = true;
        }
        spreadX = spreadX || x != x0;
        spreadY = spreadY || y != y0;
    };
    int32_t at = 0;
    auto pairs = [&](int32_t count) {
        for (int32_t i = 0; i < count && at + 1 < total; ++i, at += 2)
            add(numbers[at], numbers[at + 1]);
    };
    for (int32_t i = 0; i < path.nGetCommandCount() && at < total; ++i) {
        switch (path.nGetCommand(i)) {
            case kPathLine:
                pairs(2);
                break;
            case kPathBezier:
                pairs(4);
                break;
            case kPathArc:
                // An arc takes six numbers; with fewer left it cannot be measured and the outline
                // counts as having area.
                if (at + 5 >= total) return true;
                add(numbers[at], numbers[at + 1]);
                // Opposite corners of the arc's whole box stand for it, whatever part of the
                // ellipse it sweeps.
                add(numbers[at] + numbers[at + 2], numbers[at + 1] + numbers[at + 3]);
                at += 6;
                break;
            case kPathPolyline:
            case kPathPolygon: {
                // The point count is stored among the coordinates, ahead of the points, so it must
                // be stepped over first.
                const auto count = static_cast<int32_t>(numbers[at++]);
                pairs(count);
                break;
            }
            default:
                break;
        }
    }
    return spreadX && spreadY;
}
