/*
 * Keeps one shared library handle; a failed load leaves it null, so the next request tries loading
 * again.
 */
#include "draw/gdi/msimg32_library.h"

#include "platform/win32/kernel.h"

namespace {
HMODULE ghMsimg32 = nullptr;
}

HMODULE hGetMsimg32Library() {
    if (ghMsimg32 == nullptr) ghMsimg32 = LoadLibraryW(u"Msimg32.dll");
    return ghMsimg32;
}

void FreeMsimg32Library() {
    if (ghMsimg32 != nullptr) {
        FreeLibrary(ghMsimg32);
        ghMsimg32 = nullptr;
    }
}
