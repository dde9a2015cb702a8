// The size and view box of an SVG document, read from its root element.
#pragma once

class IXmlNode;

struct STSvgDocumentSize {
    double dWidth = 0.0;
    double dHeight = 0.0;
    // x, y, width, height; the width and height become the document's when the root has no
    // "viewBox".
    double adViewBox[4] = {0, 0, 0, 0};
};

// "width" and "height" are read as lengths (no context; percentages of the view box) when
// they start with a digit, else the view box's sides stand in.
STSvgDocumentSize ReadSvgDocumentSize(IXmlNode* root);
