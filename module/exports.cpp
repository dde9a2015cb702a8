// The module's entry points. No C++ exception leaves them: the VM is not C++.
#include "module/exports.h"

#include "foundation/message_texts.h"
#include "module/execution.h"

QX_MODULE_EXPORT int32_t Execution(int32_t code, intptr_t argument) {
    try {
        return nExecution(code, argument);
    } catch (...) {
        return 0;
    }
}

QX_MODULE_EXPORT int32_t CommandeComposante(int32_t code, intptr_t argument) {
    try {
        return nCommandeComposante(code, argument);
    } catch (...) {
        return 0;
    }
}
