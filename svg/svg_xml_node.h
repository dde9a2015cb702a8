// CSvgXmlNode: an element of the XML component's document seen as an ISvgNode, for the style
// cascade and the paint servers.
#pragma once

#include "svg/svg_node.h"

class IXmlNode;

class CSvgXmlNode final : public ISvgNode {
public:
    // Borrows the node: the caller keeps its reference for the adapter's lifetime.
    explicit CSvgXmlNode(IXmlNode* node) : m_pNode(node) {}

    const char* pGetName() const override;
    const char* pGetAttribute(const char* name) const override;
    // Walks the children with one node object moved from sibling to sibling.
    void ForEachChildElement(const std::function<void(const ISvgNode&)>& visit) const override;

private:
    IXmlNode* m_pNode;
};
