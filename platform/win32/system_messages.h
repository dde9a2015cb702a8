// The stand-in's own texts of the system error codes, as FormatMessageW hands them out.
#pragma once

#include "platform/win32/types.h"

namespace qx::platform {

// The text of a system error code, ending with CR LF, or null when the code has none.
__attribute__((visibility("hidden"))) const WCHAR* SystemMessageText(DWORD code);

}  // namespace qx::platform
