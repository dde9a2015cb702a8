// The module's entry points as the VM calls them, and the records passed to them.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class IVMServices;

namespace qx::vm {

// Codes of the module's Execution export.
enum ExecutionCode : int32_t {
    kExecStart = 3985,
    kExecStop = 4875,
    kExecSetLocale = 4878,
    kExecEvent4879 = 4879,
    kExecAcceptEvent4963 = 4963,
    kExecEvent5238 = 5238,
    kExecEvent5684 = 5684,
    kExecEvent5864 = 5864,
};

// The block passed with kExecStart. The services object is read only when the size word is
// 12 or more.
struct STModuleStartBlock {
    uint32_t nSize;
    HMODULE hVMModule;
    uint32_t nStartA;
    uint32_t nStartB;
    IVMServices* pServices;
};

// The VM's message callback registered through CommandeComposante code 2:
// (message id, UTF-16 buffer, size in characters) -> length of the text, 0 when none.
using VMMessageCallback = int32_t (*)(int32_t messageId, WCHAR* buffer, int32_t size);

// Signatures of the module's exports.
using ExecutionFn = int32_t (*)(int32_t code, intptr_t argument);
using CommandeComposanteFn = int32_t (*)(int32_t code, intptr_t argument);
// Answers a 32-bit value, or a descriptor address (pointer-sized on this platform).
using InfoComposanteFn = intptr_t (*)(int32_t code, int32_t index);

}  // namespace qx::vm
