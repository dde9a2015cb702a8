/*
 * Works out a document's size from its root element, reading the view box first because its sides
 * are both the base for percentages and the fallback for a missing width or height.
 */
#include "svg/svg_document_size.h"

#include <cctype>

#include "svg/svg_value_parsers.h"
#include "vm/protocol/xml_components.h"

namespace {

bool bStartsWithDigit(const char* text) {
    return text != nullptr && std::isdigit(static_cast<unsigned char>(text[0])) != 0;
}

}  // namespace

STSvgDocumentSize ReadSvgDocumentSize(IXmlNode* root) {
    STSvgDocumentSize size;
    if (root == nullptr) return size;
    const char* viewBox = root->pGetAttribute("viewBox");
    if (viewBox != nullptr) {
        const char* cursor = viewBox;
        for (double& value : size.adViewBox)
            value = ReadSvgNumber(&cursor);
    }
    const char* width = root->pGetAttribute("width");
    size.dWidth = bStartsWithDigit(width)
                      ? ReadSvgLength(width, true, false, size.adViewBox[2], 0.0, nullptr)
                      : size.adViewBox[2];
    const char* height = root->pGetAttribute("height");
    size.dHeight = bStartsWithDigit(height)
                       ? ReadSvgLength(height, false, false, size.adViewBox[3], 0.0, nullptr)
                       : size.adViewBox[3];
    // This comes last because it needs the final sizes: a width of "200" and a height of "100"
    // without a view box give the box 0, 0, 200, 100.
    if (viewBox == nullptr) {
        size.adViewBox[2] = size.dWidth;
        size.adViewBox[3] = size.dHeight;
    }
    return size;
}
