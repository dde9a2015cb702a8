// The handle table and CloseHandle.
#include <mutex>
#include <unordered_map>

#include "platform/win32/handles.h"
#include "platform/win32/kernel.h"
#include "platform/win32/kernel_object.h"

namespace qx::platform {
namespace {

// The table keeps one owning reference per open handle. The lock guards the map alone, not the
// objects in it.
struct STHandleTable {
    std::mutex lock;
    std::unordered_map<HANDLE, std::shared_ptr<CKernelObject>> objects;
};

STHandleTable& rHandleTable() {
    static STHandleTable* table = new STHandleTable;  // outlives every static destructor
    return *table;
}

}  // namespace

HANDLE hRegisterKernelObject(std::shared_ptr<CKernelObject> object) {
    // The handle is the object's own address, so it stays unique while the table owns the object.
    // It has to be read before the pointer is moved into the map.
    HANDLE handle = object.get();
    STHandleTable& table = rHandleTable();
    std::lock_guard<std::mutex> guard(table.lock);
    table.objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<CKernelObject> pLookupKernelObject(HANDLE handle) {
    STHandleTable& table = rHandleTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(handle);
    if (it == table.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The caller gets a reference of its own, copied under the lock, so a CloseHandle on another
    // thread cannot destroy the object while it is in use.
    return it->second;
}

}  // namespace qx::platform

BOOL WINAPI CloseHandle(HANDLE object) {
    using namespace qx::platform;
    std::shared_ptr<CKernelObject> closing;
    {
        STHandleTable& table = rHandleTable();
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.objects.find(object);
        if (it == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // The reference leaves the table under the lock, but OnClose runs after the lock is
        // released, so it can use the table without deadlocking on the non-recursive mutex.
        closing = std::move(it->second);
        table.objects.erase(it);
    }
    closing->OnClose();
    return TRUE;
}
