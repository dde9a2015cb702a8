// The module's own instance handle and the resources compiled into it, and the small loader
// of module resources the other parts use.
#pragma once

#include <cstdint>

#include "platform/win32/resources.h"
#include "platform/win32/types.h"

// Written at build time (the message generator): the module's resource table.
extern const QxResource gModuleResources[];
extern const DWORD gModuleResourceCount;

// The module's own handle; its compiled-in resources are attached on the first call and
// detached when the module unloads.
HMODULE hGetModuleInstance();

// The bytes of resource `id` (an integer resource) of that type in the module, owned by the
// system; null when it is not there. *size (when given) receives its size.
const void* pLoadResource(HMODULE module, int32_t id, LPCWSTR type, uint32_t* size);
