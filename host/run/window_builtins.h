// The runner's built-ins for image controls: `new_window(width, height)` makes a control (a
// stand-in window with a white client area) that every drawing function takes as its
// destination, `window_pixel(window, x, y)` reads one of its pixels as 0xBBGGRR,
// `show_image(window, file or buffer)` shows an image (animated on the window's timer) and
// `run_timers(ms)` advances the stand-in's clock.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host/run/script_values.h"

namespace qxrun {

// The built-in's result when `name` is one of these built-ins; nothing otherwise. Throws
// ArgumentError (call_arguments.h) for arguments it cannot take.
std::optional<ScriptValue> CallWindowBuiltin(std::string_view name,
                                             const std::vector<ScriptValue>& arguments);

}  // namespace qxrun
