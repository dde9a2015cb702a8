// The VM services as the foundation library sees them. The module link (vm/) fills these
// when it links with the VM; before that they are null and the language is the module's own.
#pragma once

#include <cstdint>

#include "vm/protocol/vm_services.h"

extern IVMObjectManager* gpVMObjectManager;
extern IVMLocale* gpVMLocale;
extern IVMStringAllocator* gpVMStringAllocator;
extern IVMComposanteRegistry* gpVMComposanteRegistry;
extern IVMServices* gpVMServices;
extern int32_t gnVMRunTimeKind;
extern int32_t gnVMOptionFlags;

// The module's own language code, and where the current language is read (gnLanguage until
// the VM supplies its own word).
extern int32_t gnLanguage;
extern int32_t* gpnLanguage;
