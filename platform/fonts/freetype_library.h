// The process's FreeType library. Creating and destroying faces goes through the library and
// must not run on two threads at once: callers hold FreeTypeLock() around those calls.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace qx::fonts {

FT_Library FreeTypeLibrary();
std::mutex& FreeTypeLock();

}  // namespace qx::fonts
