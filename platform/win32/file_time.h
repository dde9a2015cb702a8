// FILETIME: 100-nanosecond intervals since 1 January 1601 (UTC), in two 32-bit words.
#pragma once

#include "platform/win32/types.h"

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;
