// "Msimg32.dll" (AlphaBlend, GradientFill) is loaded on first use; the handle is kept for the
// process and freed at the final module stop.
#pragma once

#include "platform/win32/types.h"

// The library's handle, loading it on first call; null when it is not available.
HMODULE hGetMsimg32Library();
// Frees the library when it was loaded (final module stop).
void FreeMsimg32Library();
