// The outline of a basic shape, path or image element as a drawing path: the one geometry
// routine behind a shape's drawing, its bounds and its clip outline.
#pragma once

#include "svg/svg_keyword_tables.h"
#include "svg/svg_lengths.h"

class CDrawPath;
class CSvgPathCache;
class IXmlNode;

// What lengths are measured against and where parsed "d" texts are kept.
struct STSvgOutlineContext {
    STSvgLengthBasis lengths;
    CSvgPathCache* pPathCache = nullptr;  // null parses every time
};

struct STSvgShapeOutline {
    bool bRounded = false;  // a rect with rounded corners (never drawn crisp)
};

// Appends the shape's outline to the path; false when the shape has none (a size or radius
// that is not positive, a broken list of points, no path data).
bool bAppendSvgShapeOutline(ESvgElementHandler shape, IXmlNode* node,
                            const STSvgOutlineContext& context, CDrawPath* path,
                            STSvgShapeOutline* info);

// False when every point of the outline lies on one horizontal or one vertical line: such a
// fill covers nothing (the drawing context would show it as a hairline).
bool bSvgOutlineHasArea(const CDrawPath& path);
