// The table of live kernel handles. A handle is the address of its object; looking one up
// gives a shared reference, so a call in progress keeps the object alive while another
// thread closes the handle.
#pragma once

#include <memory>

#include "platform/win32/types.h"

namespace qx::platform {

class CKernelObject {
public:
    virtual ~CKernelObject() = default;
    // Runs when the handle is closed (before the last reference goes).
    virtual void OnClose() {}
};

// Enters the object into the table; answers its handle.
__attribute__((visibility("hidden"))) HANDLE hRegisterKernelObject(
    std::shared_ptr<CKernelObject> object);
// The live object behind a handle, or null (last error ERROR_INVALID_HANDLE).
__attribute__((visibility("hidden"))) std::shared_ptr<CKernelObject> pLookupKernelObject(
    HANDLE handle);

template <typename T>
std::shared_ptr<T> pLookupKernelObjectAs(HANDLE handle);

}  // namespace qx::platform

#include "platform/win32/kernel.h"

template <typename T>
std::shared_ptr<T> qx::platform::pLookupKernelObjectAs(HANDLE handle) {
    std::shared_ptr<T> object = std::dynamic_pointer_cast<T>(pLookupKernelObject(handle));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}
