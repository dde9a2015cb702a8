// The redirect stubs of component 25: functions that another component carries out. The stub
// names the target function and asks the VM, through the instance's error level, to call it
// with the same arguments.
#pragma once

#include <cstdint>

#include "vm/protocol/descriptor_records.h"

namespace qx::vm::stubs {

// Writes the target into the record and sets the redirect level (unless it is there
// already); answers 1.
int32_t nRedirectTo(STRedirect* redirect, CXComposante* instance, int32_t composante,
                    int32_t functionIndex);

template <int32_t composante, int32_t functionIndex>
int32_t RedirectStub(STRedirect* redirect, CXComposante* instance, void** /*args*/,
                     void* /*unused*/) {
    return nRedirectTo(redirect, instance, composante, functionIndex);
}

template <int32_t composante, int32_t functionIndex>
constexpr STOverloadStub MakeRedirect() {
    return STOverloadStub{.pfnRedirect = &RedirectStub<composante, functionIndex>};
}

// A function of component 61, named by its number (its index is the number less one).
template <int32_t number>
constexpr STOverloadStub MakeRedirectTo61() {
    static_assert(number >= 1 && number <= 52, "function numbers past 52 are not at number - 1");
    return MakeRedirect<61, number - 1>();
}

}  // namespace qx::vm::stubs
