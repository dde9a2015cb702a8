// "gdiplus.dll" as a stand-in library: its exports are this library's GDI+ calls, found by
// name, with a version resource for the file-version check.
#include <cstring>

#include "platform/win32/own_exports.h"
#include "platform/win32/standin_libraries.h"
#include "platform/win32/version_info.h"

namespace {

void* ResolveGdiplus(const char* procName) {
    if (procName == nullptr || std::strncmp(procName, "Gdip", 4) != 0) return nullptr;
    return pFindOwnExport(procName);
}

const bool kRegistered = QxRegisterStandInLibrary(u"gdiplus.dll", &ResolveGdiplus) != FALSE &&
                         QxSetStandInFileVersion(u"gdiplus.dll", u"10.0.19041.1") != FALSE;

}  // namespace
