// The VM's object manager: VM-side handles of module objects and new VM objects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "vm/protocol/vm_services.h"

namespace qxhost {

// A VM-side object: either the handle of a module object or an object made by pNewObject.
struct VMObject {
    int32_t kind = 0;              // pNewObject's argument; 0 for a handle
    void* moduleObject = nullptr;  // the module object a handle stands for
};

// Handles are kept until the manager is reset, so a module object keeps the same handle for
// as long as its address does.
class ObjectManager final : public IVMObjectManager {
public:
    void* pGetObjectHandle(void* moduleObject) override;
    void* pNewObject(int32_t kind) override;

    // The VM object behind a handle or a new object, or null when it is not one of ours.
    const VMObject* Find(const void* vmObject) const;
    size_t HandleCount() const;
    // Kinds of the objects pNewObject made, in order.
    std::vector<int32_t> NewObjectKinds() const;
    void Reset();

private:
    mutable std::mutex mutex_;
    std::map<void*, std::unique_ptr<VMObject>> handles_;
    std::vector<std::unique_ptr<VMObject>> newObjects_;
};

}  // namespace qxhost
