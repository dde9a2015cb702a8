// ISvgNode: what the style cascade and the paint servers read of an element of the document:
// its tag name, its attribute texts and its child elements. The renderer adapts the XML
// component's nodes to it.
#pragma once

#include <functional>

class ISvgNode {
public:
    // The element's local tag name (never null).
    virtual const char* pGetName() const = 0;
    // The attribute's UTF-8 text, or null when absent; valid as long as the node.
    virtual const char* pGetAttribute(const char* name) const = 0;
    // Calls `visit` with each child element in document order (text and other kinds skipped).
    virtual void ForEachChildElement(const std::function<void(const ISvgNode&)>& visit) const = 0;

protected:
    ~ISvgNode() = default;
};
