// The registry of stand-in libraries: system libraries that exist in this process only as
// code of the stand-in (for example "Msimg32.dll" or "gdiplus.dll"). LoadLibraryW finds them
// by name; tests can mark one missing to see how the module copes without it.
#pragma once

#include "platform/win32/types.h"

// Answers the address of an export of the stand-in library, or null.
typedef void* (*QxStandInResolver)(const char* procName);

// Registers (or replaces) a stand-in library under a name such as u"Msimg32.dll".
QX_PLATFORM_API BOOL QxRegisterStandInLibrary(LPCWSTR name, QxStandInResolver resolver);
// A library marked missing fails to load (ERROR_MOD_NOT_FOUND), whether it is a stand-in
// or a shared object; handles already given out keep working.
QX_PLATFORM_API void QxSetLibraryMissing(LPCWSTR name, BOOL missing);
