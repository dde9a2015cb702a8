// Inside the platform: how other stand-in calls check a module handle.
#pragma once

#include "platform/win32/types.h"

// The handle itself while its module is in the process (null: the main program's handle), or
// null for a stale or unknown handle.
HMODULE QxResolveModule(HMODULE handle);
