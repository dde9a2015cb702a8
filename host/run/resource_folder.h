// The program's resources from a folder (`qxrun --resources DIR`): every file DIR/TYPE/NAME is
// the resource NAME of type TYPE. A TYPE or NAME of decimal digits (1 to 65535, with or
// without a leading #) is an integer id, as MAKEINTRESOURCE gives (2 is a bitmap, a packed
// DIB without its file header; 10 raw data); anything else is a name, compared without
// regard to case. The resources go to the main program's module, language neutral.
#pragma once

#include <string>

namespace qxrun {

// False, with the reason, when the folder cannot be read, holds a file outside a type folder
// or a folder inside one, or a resource cannot be added. Names starting with "." are skipped.
bool LoadResourceFolder(const std::string& folder, std::string* error);

}  // namespace qxrun
