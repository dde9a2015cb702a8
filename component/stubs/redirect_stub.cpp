/*
 * Fills the VM's redirect record with a target function and signals the request through the
 * instance's error level.
 */
#include "component/stubs/redirect_stub.h"

#include "foundation/composante.h"
#include "vm/protocol/redirect_record.h"

namespace qx::vm::stubs {

int32_t nRedirectTo(STRedirect* redirect, CXComposante* instance, int32_t composante,
                    int32_t functionIndex) {
    if (redirect != nullptr) {
        redirect->nComposante = composante;
        redirect->nFunctionIndex = functionIndex;
    }
    // A null record or instance skips its own half of the work, and the answer is 1 all the same.
    CXError* const error = instance != nullptr ? instance->pGetError() : nullptr;
    if (error != nullptr && error->nGetLevel() != kRedirectErrorLevel)
        error->SetLevel(kRedirectErrorLevel);
    return 1;
}

}  // namespace qx::vm::stubs
