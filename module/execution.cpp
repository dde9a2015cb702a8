/*
 * Dispatches the VM's codes to the module's link object. Starts and stops are counted: the first
 * start makes the link and the last stop destroys it. Events that arrive without a link get a
 * fixed answer.
 */
#include "module/execution.h"

#include <memory>

#include "foundation/vm_links.h"
#include "module/module_link.h"
#include "vm/protocol/module_entry.h"

namespace {

using namespace qx::vm;

int32_t nStart(const STModuleStartBlock* block) {
    if (block == nullptr) return 0;
    if (!gpModuleLink) {
        gpModuleLink = std::make_unique<CModuleLink>();
        // pServices is read only when the block declares at least 12 bytes; otherwise the link
        // asks the VM for the services.
        IVMServices* services = block->nSize >= 12 ? block->pServices : nullptr;
        if (!bStartModuleLink(block->hVMModule, services)) {
            // A half-made link would make the next start believe it is linked.
            DestroyModuleLink();
            return 0;
        }
    }
    gpModuleLink->ModuleStart(block->nStartA, block->nStartB);
    ++gnModuleStartCount;
    return 1;
}

int32_t nStop() {
    const int32_t before = gnModuleStartCount;
    if (before != 0) --gnModuleStartCount;
    // With two starts, the first stop takes the count from 2 to 1 and leaves the link; the next
    // finds 1 and tears it down. A count of 0 stays 0.
    if (before > 1) return 1;
    if (gpModuleLink) {
        gpModuleLink->ModuleStop();
        DestroyModuleLink();
    }
    return 1;
}

}  // namespace

int32_t nExecution(int32_t code, intptr_t argument) {
    switch (code) {
        case kExecStart:
            return nStart(reinterpret_cast<const STModuleStartBlock*>(argument));
        case kExecStop:
            return nStop();
        case kExecSetLocale:
            gpVMLocale = reinterpret_cast<IVMLocale*>(argument);
            return 1;
        case kExecEvent4879:
            if (gpModuleLink) gpModuleLink->OnEvent4879();
            return 1;
        case kExecEvent5684:
            if (gpModuleLink) gpModuleLink->OnEvent5684();
            return 1;
        case kExecEvent5864:
            if (gpModuleLink) gpModuleLink->OnEvent5864();
            return 1;
        case kExecAcceptEvent4963:
            if (gpVMObjectManager == nullptr) return 1;
            // 2 means refused, by the link or for want of one; without an object manager the
            // answer is 1.
            return gpModuleLink && gpModuleLink->bAcceptEvent4963(argument) ? 1 : 2;
        case kExecEvent5238:
            return gpModuleLink && gpModuleLink->bOnEvent5238(argument) ? 1 : 0;
        default:
            return 0;
    }
}
