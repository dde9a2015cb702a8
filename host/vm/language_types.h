// The module's language types as the VM uses them: each type gets a VM type object (its id,
// told to the module through the type-id callback); objects are created through the type's
// creation entry, copied and reset through its descriptor functions, and their properties
// read and written through the property stubs with a property context whose IVMContext takes
// the results (slot 181).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/vm/call_context.h"
#include "host/vm/descriptor_reader.h"
#include "vm/protocol/vm_indexed.h"
#include "vm/protocol/vm_object.h"

namespace qxhost {

// A type id: answers for itself and for the types it derives from.
class VMTypeObject final : public IVMTypeObject {
public:
    explicit VMTypeObject(std::string name, const VMTypeObject* base = nullptr)
        : name_(std::move(name)), base_(base) {}
    int32_t bDerivesFrom(IVMTypeObject* type) override;
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    const VMTypeObject* base_;
};

// One counted reference to a language object's IVMObject, released when the holder goes.
class ObjectRef {
public:
    ObjectRef() = default;
    // Takes over a reference the caller holds.
    explicit ObjectRef(IVMObject* object) : object_(object) {}
    ObjectRef(ObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ObjectRef& operator=(ObjectRef&& other) noexcept;
    ObjectRef(const ObjectRef&) = delete;
    ObjectRef& operator=(const ObjectRef&) = delete;
    ~ObjectRef() { Reset(); }

    void Reset();
    IVMObject* Get() const { return object_; }
    IVMObject* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    IVMObject* object_ = nullptr;
};

class LanguageTypes {
public:
    // Registers every type of the component: a type object each, told to the module. False,
    // with the reason, when the component has no types.
    bool Register(const ComponentInfo& component, std::string* error);
    // Tells the module null ids again (before the type objects go).
    void Unregister();

    // The type whose descriptor name ends with ":ZEP:<name>" (UTF-8), or null.
    const TypeInfo* Find(const std::string& name) const;
    IVMTypeObject* TypeId(const std::string& name) const;

    // A new object through the type's creation entry; empty when it has none or it fails.
    // Objects keep the creation's context as their owner: pass one that outlives them (a
    // context of its own, dropped at once, when none is given).
    ObjectRef Create(const std::string& name, CallContext* owner = nullptr) const;
    // The descriptor's copy function (destination, source); false when it has none.
    bool Copy(const std::string& name, IVMObject* destination, IVMObject* source) const;
    // The descriptor's initialisation function; false when it has none.
    bool Reset(const std::string& name, IVMObject* object) const;

    // A property's getter (plain or object), as the VM calls it; the result, or nothing when
    // the property or its getter is missing. An object result's reference goes to the caller
    // (release it with ObjectRef). Failures go to `error` when given, as the VM passes one.
    std::optional<VMResult> Get(IVMObject* object, uint32_t propertyId,
                                CXError* error = nullptr) const;
    // A property's setter with a 32-bit word or a double; false when it has none.
    bool SetWord(IVMObject* object, uint32_t propertyId, int32_t value,
                 CXError* error = nullptr) const;
    bool SetReal(IVMObject* object, uint32_t propertyId, double value,
                 CXError* error = nullptr) const;

    // The object's values by number: the interface of its member presented as a whole value
    // (EVMType 31), with a reference added; null when its type has none.
    IVMIndexed* ValuesByNumber(IVMObject* object) const;

private:
    struct Registered {
        const TypeInfo* info;
        std::unique_ptr<VMTypeObject> id;
    };
    const STPropertyDesc* FindProperty(IVMObject* object, uint32_t propertyId) const;
    bool Set(IVMObject* object, uint32_t propertyId, void* value, CXError* error) const;

    std::vector<Registered> types_;
};

}  // namespace qxhost
