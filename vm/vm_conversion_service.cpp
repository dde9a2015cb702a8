/*
 * Looks up the VM's two conversion functions by name in its library and keeps them in global
 * pointers that the value code calls through.
 */
#include "vm/vm_conversion_service.h"

#include "platform/win32/kernel.h"

qx::vm::ConversionDepassementExtFn gpfnConversionDepassementExt = nullptr;
qx::vm::FinConversionFn gpfnFinConversion = nullptr;

namespace {

// Through void (*)(): the generic function pointer type that may be cast to any other.
template <typename Fn>
Fn LookUp(HMODULE module, LPCSTR name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

bool bInitConversionService(HMODULE vmModule, int32_t a, int32_t b) {
    // Checked before either pointer is touched: 2 and 2 go on to the lookup, while 1 and 2 or 2
    // and 3 leave earlier results in place.
    if (a < 2 || b > 2) return false;
    gpfnConversionDepassementExt =
        LookUp<qx::vm::ConversionDepassementExtFn>(vmModule, "nConversionDepassementExt");
    if (gpfnConversionDepassementExt == nullptr) return false;
    gpfnFinConversion = LookUp<qx::vm::FinConversionFn>(vmModule, "FinConversion");
    return gpfnFinConversion != nullptr;
}

bool bConversionServiceReady() {
    return gpfnConversionDepassementExt != nullptr && gpfnFinConversion != nullptr;
}
