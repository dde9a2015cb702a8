// The property stubs of the language types, made from the slot of the type's own interface
// (or of its primary interface) that a property reads or writes. The VM passes the object, as
// IVMObject slot 7 answers it, and only objects of the property's type.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

#include "vm/protocol/vm_context.h"
#include "vm/protocol/vm_object.h"
#include "vm/protocol/vm_types.h"
#include "vm/zep_object.h"

namespace qx::vm::props {

// Calls a slot with (context, error) when it takes them, else without.
template <auto kSlot, class T>
decltype(auto) CallGetter(T* object, STPropertyContext* context, CXError* error) {
    if constexpr (std::is_invocable_v<decltype(kSlot), T*, STPropertyContext*, CXError*>) {
        return std::invoke(kSlot, object, context, error);
    } else {
        return std::invoke(kSlot, object);
    }
}

// Hands a result to the VM through slot 181 of the property context's IVMContext.
inline int32_t nHandOver(STPropertyContext* context, const void* value, EVMType type) {
    if (context == nullptr || context->pContext == nullptr) return 0;
    return context->pContext->nSetPropertyResult(context, value, type);
}

// A plain value: the slot's answer in a local of the property's type, handed over with the
// property's EVMType.
template <class T, auto kGetter, EVMType kType>
int32_t PlainGetter(CZEPObject* object, STPropertyContext* context, CXError* error) {
    const auto value = CallGetter<kGetter>(static_cast<T*>(object), context, error);
    return nHandOver(context, &value, kType);
}

// A contained module object: the slot answers it with a reference added, which goes to the VM
// with its IVMObject (null when there is none).
template <class T, auto kGetter>
int32_t ObjectGetter(CZEPObject* object, STPropertyContext* context, CXError* error) {
    auto* contained = CallGetter<kGetter>(static_cast<T*>(object), context, error);
    IVMObject* vmObject = contained != nullptr ? contained->pGetVMObject() : nullptr;
    if (context == nullptr || context->pContext == nullptr) {
        if (vmObject != nullptr) vmObject->Release();
        return 0;
    }
    return context->pContext->nSetPropertyResult(context, &vmObject, kVMObject);
}

// The new value read through the argument pointer and given to the slot with (context, error,
// value).
template <class T, auto kSetter, class Value>
int32_t PlainSetter(CZEPObject* object, void** argument, STPropertyContext* context,
                    CXError* error) {
    if (argument == nullptr || *argument == nullptr) return 0;
    Value value;
    std::memcpy(&value, *argument, sizeof(value));
    std::invoke(kSetter, static_cast<T*>(object), context, error, value);
    return 0;
}

}  // namespace qx::vm::props
