// "kernel32.dll" as a stand-in library: its exports are this library's own kernel calls, so
// look-ups such as GetProcAddress(GetModuleHandleW(L"kernel32"), "SetThreadDescription")
// find what the stand-in offers and nothing else.
#include "platform/win32/own_exports.h"
#include "platform/win32/standin_libraries.h"

namespace {

const bool kRegistered = QxRegisterStandInLibrary(u"kernel32.dll", &pFindOwnExport) != FALSE;

}  // namespace
