// The declaration lists of "style" attributes and CSS rules: "name: value; ...".
#pragma once

#include <functional>
#include <string_view>

// Calls `handler` with each declaration's name (trailing white space trimmed) and value
// (trimmed on both sides). A declaration without ":" is skipped.
void ParseDeclarations(
    std::string_view text,
    const std::function<void(std::string_view name, std::string_view value)>& handler);
