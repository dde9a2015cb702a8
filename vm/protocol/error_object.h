// The leading fields of the module's error object (CXError) as the VM reads them, in the
// object's own order; the layout is shared by the error objects of every module of the
// runtime. Texts are UTF-16, null when empty, joined with CR LF.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

struct STErrorObjectHead {
    const void* pVirtualTable;
    int32_t nRefCount;
    int32_t nLevel;  // 1: no error
    uint32_t nErrorNumber;
    const WCHAR* pMessage;
    const WCHAR* pTrace;
};

inline constexpr int32_t kErrorObjectLevelNone = 1;
