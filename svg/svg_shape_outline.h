// The outline of a basic shape or path element as a drawing path: the one geometry routine
// behind a shape's drawing, its bounds and its clip outline.
#pragma once

#include "svg/svg_keyword_tables.h"

class CDrawPath;
class IXmlNode;

struct STSvgShapeOutline {
    bool bRounded = false;  // a rect with rounded corners (never drawn crisp)
};

// Appends the shape's outline to the path; false when the shape has none (a size or radius
// that is not positive, a broken list of points).
bool bAppendSvgShapeOutline(ESvgElementHandler shape, IXmlNode* node, CDrawPath* path,
                            STSvgShapeOutline* info);
