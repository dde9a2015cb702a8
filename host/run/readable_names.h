// The readable names scripts use: one per function of the drawing component, and the
// properties of its types in English, lower case (`img.width`, `c.red`).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qxrun {

// A readable function name and the function it calls.
struct NamedFunction {
    const char* name;
    int32_t composante;
    int32_t function;
};
std::span<const NamedFunction> NamedFunctions();
const NamedFunction* FindNamedFunction(std::string_view name);

// A readable property name of a type (its short name: "Image", "Couleur", ...).
struct NamedProperty {
    const char* type;
    const char* name;
    uint32_t id;
};
std::span<const NamedProperty> NamedProperties();
// The id of that property of that type, if it has one by that name.
std::optional<uint32_t> FindPropertyId(std::string_view type, std::string_view name);

}  // namespace qxrun
