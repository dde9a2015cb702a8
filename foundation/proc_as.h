// A looked-up entry point (GetProcAddress) as the function type it really has.
#pragma once

#include "platform/win32/types.h"

// FARPROC goes through void (*)(), which converts to any function pointer without a
// cast-function-type warning.
template <typename Function>
Function ProcAs(FARPROC proc) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}
