#include "svg/svg_shape_outline.h"

#include <algorithm>

#include "draw/model/draw_path.h"
#include "svg/svg_value_parsers.h"
#include "vm/protocol/xml_components.h"

namespace {

bool bAppendRect(IXmlNode* node, CDrawPath* path, STSvgShapeOutline* info) {
    const double x = ReadAttributeNumber(node->pGetAttribute("x"));
    const double y = ReadAttributeNumber(node->pGetAttribute("y"));
    const double width = ReadAttributeNumber(node->pGetAttribute("width"));
    const double height = ReadAttributeNumber(node->pGetAttribute("height"));
    if (!(width > 0) || !(height > 0)) return false;
    double rx = ReadAttributeNumber(node->pGetAttribute("rx"));
    double ry = ReadAttributeNumber(node->pGetAttribute("ry"));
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

}  // namespace

bool bAppendSvgShapeOutline(ESvgElementHandler shape, IXmlNode* node, CDrawPath* path,
                            STSvgShapeOutline* info) {
    if (node == nullptr || path == nullptr) return false;
    switch (shape) {
        case ESvgElementHandler::kRect:
            return bAppendRect(node, path, info);
        default:
            return false;
    }
}
