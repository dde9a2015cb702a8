// "Msimg32.dll" as a stand-in library: LoadLibraryW finds it by name and GetProcAddress gives
// its two calls.
#include <cstring>

#include "platform/win32/msimg32.h"
#include "platform/win32/standin_libraries.h"

namespace {

void* ResolveMsimg32(const char* procName) {
    if (procName == nullptr) return nullptr;
    if (std::strcmp(procName, "AlphaBlend") == 0) return reinterpret_cast<void*>(&AlphaBlend);
    if (std::strcmp(procName, "GradientFill") == 0) return reinterpret_cast<void*>(&GradientFill);
    return nullptr;
}

const bool kRegistered = QxRegisterStandInLibrary(u"Msimg32.dll", &ResolveMsimg32) != FALSE;

}  // namespace
