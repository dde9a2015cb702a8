// Whole-file reads for the components that parse documents the module names.
#pragma once

#include <string>

namespace qxhost {

// The bytes of a regular file; false for anything else (a FIFO or a device would block or
// never end) and for read errors.
bool bReadRegularFile(const std::string& path, std::string* bytes);

}  // namespace qxhost
