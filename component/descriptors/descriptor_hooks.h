// The named places where the code behind the descriptors plugs into them: stubs, instance
// factories, type functions, property stubs and member functions. Each hook's primary value
// is null; the code that implements one specialises it, for example
//   template <> inline constexpr STOverloadStub kOverloadStub<61, 10, 0> = {.pfnCall = &f};
// (overload 0 of function 10 of component 61), in a header included by hook_bindings.h, so
// that every descriptor table sees the specialisation before it builds its records.
#pragma once

#include <cstdint>

#include "vm/protocol/descriptor_records.h"

namespace qx::vm::desc {

// The stub of overload `ordinal` (0-based, in descriptor order) of function `number` of
// component `composante`.
template <int composante, int number, int ordinal>
inline constexpr STOverloadStub kOverloadStub = {};

// The instance factory of a component.
template <int composante>
inline constexpr PFN_NewComposante kInstanceFactory = nullptr;

// The functions of a type of component 61, by type id.
struct STTypeHooks {
    STOverloadStub creation{};
    PFN_CopyObject pfnCopy = nullptr;
    PFN_TypeIdCallback pfnSetTypeId = nullptr;
    PFN_InitObject pfnInit = nullptr;
    PFN_GetDestination pfnGetDestination = nullptr;  // Image only
};
template <uint32_t typeId>
inline constexpr STTypeHooks kTypeHooks = {};

// The stubs of a property of component 61, by property id. Only those that the property's
// access allows are taken (a hook for another one does not compile). nBound names the stubs
// that are set: under the sanitizers a function's address cannot be tested against null in
// a constant expression, so hooks are made with the functions below, which fill both.
enum : uint32_t { kHookGet = 1, kHookGetObject = 2, kHookSet = 4 };
struct STPropertyHooks {
    PFN_PropertyGet pfnGet = nullptr;
    PFN_PropertyGet pfnGetObject = nullptr;
    PFN_PropertySet pfnSet = nullptr;
    uint32_t nBound = 0;
};
constexpr STPropertyHooks GetterHooks(PFN_PropertyGet get) {
    return {get, nullptr, nullptr, kHookGet};
}
constexpr STPropertyHooks GetterSetterHooks(PFN_PropertyGet get, PFN_PropertySet set) {
    return {get, nullptr, set, kHookGet | kHookSet};
}
constexpr STPropertyHooks ObjectGetterHooks(PFN_PropertyGet getObject) {
    return {nullptr, getObject, nullptr, kHookGetObject};
}
template <uint32_t propertyId>
inline constexpr STPropertyHooks kPropertyHooks = {};

// The interface function of a member of component 61, by member id.
template <uint32_t memberId>
inline constexpr PFN_MemberInterface kMemberHook = nullptr;

}  // namespace qx::vm::desc
