// The runner's built-in `font_value(face, size [, style [, angle [, colour [, unit [, scale
// [, letter spacing]]]]]])`: a font value of the language (VM type 65) for function 22 (font).
// Size in points (unit 2) unless another unit is given; style bits 8 bold, 4 italic,
// 2 underline, 0x10 strike-out; colour 0xBBGGRR, or none; scale (1 unless given, above 0) and
// letter spacing (0 unless given) as numbers.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host/run/script_values.h"

namespace qxrun {

// The built-in's result when `name` is font_value; nothing otherwise. Throws ArgumentError
// (call_arguments.h) for arguments it cannot take.
std::optional<ScriptValue> CallFontBuiltin(std::string_view name,
                                           const std::vector<ScriptValue>& arguments);

}  // namespace qxrun
