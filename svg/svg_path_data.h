// The reader of SVG path data ("d" attributes) into a CDrawPath of figure starts, lines,
// cubic Beziers and closes: every command, absolute and relative; quadratic curves become
// cubics, elliptical arcs chains of at most four cubics of at most 90 degrees each.
#pragma once

#include "draw/model/dbl_point.h"

class CDrawPath;

// Appends the commands of `text` to `path`; a null text appends nothing. Characters that
// are no command are skipped; numbers without a command repeat the previous one (after a
// move, a line).
void ParseSvgPathData(CDrawPath* path, const char* text);

// Appends the elliptical arc from start to end (rotation in degrees): nothing when the end
// is the start or a point is not finite, a line when a radius is 0 or the ellipse cannot be
// computed. Radii too small for the end points grow to fit.
void AddSvgArc(CDrawPath* path, CDblPoint start, CDblPoint end, double rx, double ry,
               double rotation, bool largeArc, bool sweep);
