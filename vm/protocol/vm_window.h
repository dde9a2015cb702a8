// IVMWindow: the runtime's window interface, which a window value (argument type 57) hands to
// the module: it gives the value's native window.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

class IVMWindow {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The window's handle; null once the window is closed.
    virtual HWND hGetWindow() = 0;

protected:
    ~IVMWindow() = default;
};
