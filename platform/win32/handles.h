// Closing kernel handles. Every kernel object of the stand-in (files so far) is closed
// through this one call; an unknown or already closed handle fails with ERROR_INVALID_HANDLE.
#pragma once

#include "platform/win32/types.h"

QX_PLATFORM_API BOOL WINAPI CloseHandle(HANDLE object);
