// The COM task allocator: memory handed between a COM object and its caller.
#pragma once

#include "platform/win32/types.h"

QX_PLATFORM_API LPVOID WINAPI CoTaskMemAlloc(SIZE_T bytes);
// Null does nothing.
QX_PLATFORM_API void WINAPI CoTaskMemFree(LPVOID block);
