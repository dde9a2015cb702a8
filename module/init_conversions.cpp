// The export through which the VM hands the module its conversion functions.
#include <cstdint>

#include "module/module_export.h"
#include "platform/win32/types.h"
#include "vm/vm_conversion_service.h"

QX_MODULE_EXPORT int32_t bInitKLConvFromVM(HMODULE vmModule, int32_t a, int32_t b) {
    try {
        return bInitConversionService(vmModule, a, b) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
