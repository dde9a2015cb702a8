// "user32.dll" as a stand-in library, for the calls callers look up by name because older
// systems lack them. Stand-in windows all sit on a 96-DPI screen.
#include <cstring>

#include "platform/win32/standin_libraries.h"
#include "platform/win32/user.h"

UINT WINAPI GetDpiForWindow(HWND window) {
    return IsWindow(window) ? 96u : 0u;
}

namespace {

void* ResolveUser32(const char* procName) {
    if (procName == nullptr) return nullptr;
    if (std::strcmp(procName, "GetDpiForWindow") == 0)
        return reinterpret_cast<void*>(&GetDpiForWindow);
    return nullptr;
}

const bool kRegistered = QxRegisterStandInLibrary(u"user32.dll", &ResolveUser32) != FALSE;

}  // namespace
