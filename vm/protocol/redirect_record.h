// The record the VM passes to a redirect stub: the stub names the function that carries the
// call out, and the VM then calls that function with the same arguments.
#pragma once

#include <cstdint>

struct STRedirect {
    int32_t nVMWord;         // the VM's own
    int32_t nComposante;     // out: the component of the function that carries the call out
    int32_t nFunctionIndex;  // out: its 0-based index in that component's function table
};

// The error level a redirect stub leaves in the instance's error object: together with the
// stub's answer 1 it asks the VM to make the call named in the record instead.
inline constexpr int32_t kRedirectErrorLevel = 0x40000010;
