#include "host/vm/object_manager.h"

namespace qxhost {

void* ObjectManager::pGetObjectHandle(void* moduleObject) {
    if (moduleObject == nullptr) return nullptr;
    std::lock_guard lock(mutex_);
    auto& slot = handles_[moduleObject];
    if (!slot) slot = std::make_unique<VMObject>(VMObject{0, moduleObject});
    return slot.get();
}

void* ObjectManager::pNewObject(int32_t kind) {
    std::lock_guard lock(mutex_);
    newObjects_.push_back(std::make_unique<VMObject>(VMObject{kind, nullptr}));
    return newObjects_.back().get();
}

const VMObject* ObjectManager::Find(const void* vmObject) const {
    std::lock_guard lock(mutex_);
    for (const auto& [moduleObject, object] : handles_) {
        if (object.get() == vmObject) return object.get();
    }
    for (const auto& object : newObjects_) {
        if (object.get() == vmObject) return object.get();
    }
    return nullptr;
}

size_t ObjectManager::HandleCount() const {
    std::lock_guard lock(mutex_);
    return handles_.size();
}

std::vector<int32_t> ObjectManager::NewObjectKinds() const {
    std::lock_guard lock(mutex_);
    std::vector<int32_t> kinds;
    kinds.reserve(newObjects_.size());
    for (const auto& object : newObjects_)
        kinds.push_back(object->kind);
    return kinds;
}

void ObjectManager::Reset() {
    std::lock_guard lock(mutex_);
    handles_.clear();
    newObjects_.clear();
}

}  // namespace qxhost
