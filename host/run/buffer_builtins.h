// The runner's built-ins for byte buffers: `save_file(buffer, "path")` writes a buffer (what
// a save into memory answers) to a file, and `resource(type, name)` answers the bytes of one
// of the program's resources (given with `qxrun --resources DIR`); types and names are
// integers or texts.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host/run/script_values.h"

namespace qxrun {

// The built-in's result when `name` is one of these built-ins; nothing otherwise. Throws
// ArgumentError (call_arguments.h) for arguments it cannot take or a file it cannot write.
std::optional<ScriptValue> CallBufferBuiltin(std::string_view name,
                                             const std::vector<ScriptValue>& arguments);

}  // namespace qxrun
