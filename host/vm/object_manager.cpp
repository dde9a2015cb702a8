/*
 * Hands out reference-counted objects to the module and drops each one when its last reference is
 * released. The manager owns them, handles in a map keyed by module object and managed objects in
 * a list, and a Release that ends the last reference calls back into Forget to remove the entry.
 * One non-recursive mutex guards these records, so code that holds it must not call Find, Forget
 * or another method that locks.
 */
#include "host/vm/object_manager.h"

#include <algorithm>
#include <cstring>

namespace qxhost {

// ---- Handles ----

VMObjectHandle::VMObjectHandle(ObjectManager* manager, void* moduleObject)
    : manager_(manager), record_{0, moduleObject} {}

int32_t VMObjectHandle::AddRef() {
    return references_.fetch_add(1) + 1;
}

// Returns the count before the release, while AddRef returns the new one: a fresh handle gives 2
// from AddRef, then 2 and 1 from two releases. The count is kept in a local because no member may
// be touched once Forget has run.
int32_t VMObjectHandle::Release() {
    const int32_t before = references_.fetch_sub(1);
    if (before == 1) manager_->Forget(this);  // destroys this handle
    return before;
}

intptr_t VMObjectHandle::nCall2() {
    return ++calls2_;
}

intptr_t VMObjectHandle::nCall3(intptr_t a, intptr_t c, intptr_t b) {
    lastCall3_ = {a, c, b};
    return 3;
}

int32_t VMObjectHandle::bQueryType(void** out, IVMTypeObject* type, intptr_t, intptr_t) {
    // Cleared first, so that every failed query leaves null; a caller that wants only the yes or
    // no passes a null out.
    if (out != nullptr) *out = nullptr;
    auto* object = static_cast<IVMObject*>(record_.moduleObject);
    IVMTypeObject* own = object != nullptr ? object->nGetTypeId() : nullptr;
    if (own == nullptr || type == nullptr) return 0;
    if (own != type && own->bDerivesFrom(type) == 0) return 0;
    if (out != nullptr) *out = object->pGetObject();
    return 1;
}

intptr_t VMObjectHandle::nDescribe(IVMObject*, IVMTypeObject*, int32_t objectSize, intptr_t,
                                   intptr_t) {
    return objectSize;
}

// ---- VM objects ----

VMManagedObject::VMManagedObject(ObjectManager* manager, int32_t kind)
    : manager_(manager), record_{kind, nullptr} {}

int32_t VMManagedObject::AddRef() {
    return references_.fetch_add(1) + 1;
}

int32_t VMManagedObject::Release() {
    const int32_t before = references_.fetch_sub(1);
    if (before == 1) manager_->Forget(this);
    return before;
}

void VMManagedObject::Assign(const void* payload) {
    if (payload == nullptr) return;
    IVMManagedObject* other = nullptr;
    // The payload is the address of a pointer, not the object itself; copying the bytes out makes
    // no demand on its alignment.
    std::memcpy(&other, payload, sizeof(other));
    if (other == nullptr || other == this) return;
    // Find only compares addresses, so an unknown pointer is rejected before the cast below reads
    // through it. It takes the manager's lock, which the caller must not hold.
    if (manager_->Find(other) == nullptr) return;  // not one of ours: nothing to take
    value = static_cast<VMManagedObject*>(other)->value;
}

// ---- The manager ----

void* ObjectManager::pGetObjectHandle(void* moduleObject) {
    if (moduleObject == nullptr) return nullptr;
    std::lock_guard lock(mutex_);
    // An unknown object gets an empty slot here. A new handle already starts with one reference,
    // so only an existing one needs AddRef.
    auto& slot = handles_[moduleObject];
    if (slot) {
        slot->AddRef();
    } else {
        slot = std::make_unique<VMObjectHandle>(this, moduleObject);
    }
    return static_cast<IVMObjectHandle*>(slot.get());
}

void* ObjectManager::pNewObject(int32_t kind) {
    std::lock_guard lock(mutex_);
    // A history of requests: the kind stays listed after its object is gone, until Reset.
    kinds_.push_back(kind);
    managed_.push_back(std::make_unique<VMManagedObject>(this, kind));
    return static_cast<IVMManagedObject*>(managed_.back().get());
}

const VMObject* ObjectManager::Find(const void* vmObject) const {
    std::lock_guard lock(mutex_);
    for (const auto& [moduleObject, handle] : handles_) {
        // Compared as interface pointers, because that is the form in which pGetObjectHandle and
        // pNewObject gave the addresses out.
        if (static_cast<const IVMObjectHandle*>(handle.get()) == vmObject) return &handle->Record();
    }
    for (const auto& object : managed_) {
        if (static_cast<const IVMManagedObject*>(object.get()) == vmObject) {
            return &object->Record();
        }
    }
    return nullptr;
}

VMObjectHandle* ObjectManager::HandleOf(const void* moduleObject) const {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(const_cast<void*>(moduleObject));
    return it != handles_.end() ? it->second.get() : nullptr;
}

size_t ObjectManager::HandleCount() const {
    std::lock_guard lock(mutex_);
    return handles_.size();
}

size_t ObjectManager::ManagedObjectCount() const {
    std::lock_guard lock(mutex_);
    return managed_.size();
}

std::vector<int32_t> ObjectManager::NewObjectKinds() const {
    std::lock_guard lock(mutex_);
    return kinds_;
}

void ObjectManager::Reset() {
    std::lock_guard lock(mutex_);
    handles_.clear();
    managed_.clear();
    kinds_.clear();
}

// A handle or object is destroyed outside the lock, once it is off the records.
void ObjectManager::Forget(VMObjectHandle* handle) {
    std::unique_ptr<VMObjectHandle> gone;
    {
        std::lock_guard lock(mutex_);
        auto it = handles_.find(handle->Record().moduleObject);
        // Matching the key is not enough: the entry goes only if it still holds this very handle.
        if (it == handles_.end() || it->second.get() != handle) return;
        gone = std::move(it->second);
        handles_.erase(it);
    }
}

void ObjectManager::Forget(VMManagedObject* object) {
    std::unique_ptr<VMManagedObject> gone;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(managed_.begin(), managed_.end(),
                               [object](const auto& held) { return held.get() == object; });
        if (it == managed_.end()) return;
        gone = std::move(*it);
        managed_.erase(it);
    }
}

}  // namespace qxhost
