/*
 * Defines the VM links in their unlinked state; read the language through gpnLanguage, since its
 * target can change.
 */
#include "foundation/vm_links.h"

IVMObjectManager* gpVMObjectManager = nullptr;
IVMLocale* gpVMLocale = nullptr;
IVMStringAllocator* gpVMStringAllocator = nullptr;
IVMComposanteRegistry* gpVMComposanteRegistry = nullptr;
IVMServices* gpVMServices = nullptr;
int32_t gnVMRunTimeKind = 0;
int32_t gnVMOptionFlags = 0;

int32_t gnLanguage = 12;
int32_t* gpnLanguage = &gnLanguage;
