#include "platform/fonts/freetype_library.h"

namespace qx::fonts {

FT_Library FreeTypeLibrary() {
    // Made once and kept for the process: faces in caches may outlive static destructors.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) return static_cast<FT_Library>(nullptr);
        return made;
    }();
    return library;
}

std::mutex& FreeTypeLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace qx::fonts
