/*
 * Answers the ISvgNode calls from the borrowed IXmlNode, turning a null name into an empty text;
 * visited children are temporary adapters, valid only during the callback.
 */
#include "svg/svg_xml_node.h"

#include "svg/svg_child_elements.h"

#include "vm/protocol/xml_components.h"

const char* CSvgXmlNode::pGetName() const {
    const char* name = m_pNode->pGetName();
    return name != nullptr ? name : "";
}

const char* CSvgXmlNode::pGetAttribute(const char* name) const {
    return m_pNode->pGetAttribute(name);
}

void CSvgXmlNode::ForEachChildElement(const std::function<void(const ISvgNode&)>& visit) const {
    ::ForEachChildElement(m_pNode, [&](IXmlNode* child) { visit(CSvgXmlNode(child)); });
}
