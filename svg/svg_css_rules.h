// CSvgCssRules: the rules of a document's style sheets as the renderer applies them: type
// selectors and class selectors, each key holding the declarations of every rule for it in
// sheet order. Other selectors are kept under their text, which no element matches.
#pragma once

#include <string_view>

#include "svg/svg_name_map.h"

class CSvgCssRules {
public:
    CSvgCssRules();

    // Adds the rules of one sheet. Comments and at-rules are not recognised.
    void ReadCssRules(std::string_view sheet);
    // The declarations for the tag name or class name, or null.
    const char* pGetElementRule(const char* tagName) const;
    const char* pGetClassRule(const char* className) const;
    void Clear();

private:
    CSvgNameMap m_elements;
    CSvgNameMap m_classes;
};
