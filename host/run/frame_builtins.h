// The runner's built-ins for framed rectangles: `box(x1, y1, x2, y2)` makes a rectangle value,
// and `frame(top, left, bottom, right, tl, tr, bl, br)` the VM's Cadre from four Trait sides
// and four Coin corners, each a value of its type or 0 for none.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host/run/script_values.h"

namespace qxrun {

// The built-in's result when `name` is `box` or `frame`; nothing otherwise. Throws ArgumentError
// (call_arguments.h) for arguments it cannot take.
std::optional<ScriptValue> CallFrameBuiltin(std::string_view name,
                                            const std::vector<ScriptValue>& arguments);

}  // namespace qxrun
