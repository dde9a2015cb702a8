// The VM's object manager: the VM-side handles of module objects (slot 1) and the VM objects
// of values of EVMType 160 (slot 13). Both are reference-counted and go when their last
// reference does.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "vm/protocol/vm_object.h"
#include "vm/protocol/vm_services.h"
#include "vm/protocol/vm_value_layout.h"

namespace qxhost {

class ObjectManager;

// What the manager knows of one of its objects.
struct VMObject {
    int32_t kind = 0;              // pNewObject's argument; 0 for a handle
    void* moduleObject = nullptr;  // the module object a handle stands for
};

// The handle of a module object (its IVMObject), made with one reference for the object.
class VMObjectHandle final : public IVMObjectHandle {
public:
    VMObjectHandle(ObjectManager* manager, void* moduleObject);

    int32_t AddRef() override;
    int32_t Release() override;
    intptr_t nCall2() override;
    intptr_t nCall3(intptr_t a, intptr_t c, intptr_t b) override;
    // Answers for the module object's own type and the types it derives from.
    int32_t bQueryType(void** out, IVMTypeObject* type, intptr_t a, intptr_t b) override;
    // Answers the object size it is told.
    intptr_t nDescribe(IVMObject* object, IVMTypeObject* type, int32_t objectSize, intptr_t a,
                       intptr_t b) override;

    const VMObject& Record() const { return record_; }
    int32_t References() const { return references_.load(); }
    int32_t Calls2() const { return calls2_; }
    // The arguments of the last slot-3 call, in the order the handle received them.
    std::vector<intptr_t> LastCall3() const { return lastCall3_; }

private:
    ObjectManager* manager_;
    VMObject record_;
    std::atomic<int32_t> references_{1};
    int32_t calls2_ = 0;
    std::vector<intptr_t> lastCall3_;
};

// A VM object of EVMType 160: it holds a number, and takes another's when assigned.
class VMManagedObject final : public IVMManagedObject {
public:
    VMManagedObject(ObjectManager* manager, int32_t kind);

    int32_t AddRef() override;
    int32_t Release() override;
    // The payload holds a pointer to another of the manager's objects (or null).
    void Assign(const void* payload) override;

    const VMObject& Record() const { return record_; }
    int64_t value = 0;

private:
    ObjectManager* manager_;
    VMObject record_;
    std::atomic<int32_t> references_{1};
};

class ObjectManager final : public IVMObjectManager {
public:
    ObjectManager() = default;
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    // The live handle of that object with a reference added, or a new one; null for null.
    void* pGetObjectHandle(void* moduleObject) override;
    // A new VMManagedObject (as IVMManagedObject) with one reference for the caller.
    void* pNewObject(int32_t kind) override;

    // The record behind a live handle or VM object, or null when it is not one of ours.
    const VMObject* Find(const void* vmObject) const;
    // The live handle made for that module object, or null.
    VMObjectHandle* HandleOf(const void* moduleObject) const;
    size_t HandleCount() const;
    size_t ManagedObjectCount() const;
    // Kinds of the objects pNewObject made, in order.
    std::vector<int32_t> NewObjectKinds() const;
    // Forgets the records and destroys every object still alive: only when nothing holds one.
    void Reset();

private:
    friend class VMObjectHandle;
    friend class VMManagedObject;
    void Forget(VMObjectHandle* handle);
    void Forget(VMManagedObject* object);

    mutable std::mutex mutex_;
    std::map<void*, std::unique_ptr<VMObjectHandle>> handles_;  // by module object
    std::vector<std::unique_ptr<VMManagedObject>> managed_;
    std::vector<int32_t> kinds_;
};

}  // namespace qxhost
