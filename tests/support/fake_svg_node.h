// An SVG element for tests of the style and paint-server code: a tag name, attributes and
// child elements, without an XML document behind it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "svg/svg_node.h"

namespace qxtest {

class FakeSvgNode final : public ISvgNode {
public:
    FakeSvgNode(std::string name, std::map<std::string, std::string> attributes,
                std::vector<FakeSvgNode> children = {})
        : name_(std::move(name)),
          attributes_(std::move(attributes)),
          children_(std::move(children)) {}

    const char* pGetName() const override { return name_.c_str(); }
    const char* pGetAttribute(const char* name) const override {
        const auto it = attributes_.find(name);
        return it == attributes_.end() ? nullptr : it->second.c_str();
    }
    void ForEachChildElement(const std::function<void(const ISvgNode&)>& visit) const override {
        for (const FakeSvgNode& child : children_)
            visit(child);
    }

private:
    std::string name_;
    std::map<std::string, std::string> attributes_;
    std::vector<FakeSvgNode> children_;
};

}  // namespace qxtest
