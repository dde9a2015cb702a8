// "Version.dll" as a stand-in library: LoadLibraryW finds it by name and GetProcAddress gives
// its three calls.
#include <cstring>

#include "platform/win32/standin_libraries.h"
#include "platform/win32/version_info.h"

namespace {

void* ResolveVersion(const char* procName) {
    if (procName == nullptr) return nullptr;
    if (std::strcmp(procName, "GetFileVersionInfoSizeW") == 0) {
        return reinterpret_cast<void*>(&GetFileVersionInfoSizeW);
    }
    if (std::strcmp(procName, "GetFileVersionInfoW") == 0)
        return reinterpret_cast<void*>(&GetFileVersionInfoW);
    if (std::strcmp(procName, "VerQueryValueW") == 0)
        return reinterpret_cast<void*>(&VerQueryValueW);
    return nullptr;
}

const bool kRegistered = QxRegisterStandInLibrary(u"Version.dll", &ResolveVersion) != FALSE;

}  // namespace
