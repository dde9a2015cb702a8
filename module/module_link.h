// The module's link with the VM: the VM services it obtained and the start and stop
// operations that the VM's Execution codes reach.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win32/types.h"
#include "vm/protocol/vm_services.h"

// The framework's link object; the module derives its own from it.
class CXModuleLink {
public:
    CXModuleLink() = default;
    CXModuleLink(const CXModuleLink&) = delete;
    CXModuleLink& operator=(const CXModuleLink&) = delete;
    // Closes the type pools: objects released after the stop free to the heap.
    virtual ~CXModuleLink();

    virtual bool bInit() { return true; }
    virtual void ModuleStart(uint32_t /*a*/, uint32_t /*b*/) {}
    virtual void ModuleStop() {}
    virtual void OnEvent4879() {}
    virtual void OnEvent5684() {}
    virtual void OnEvent5864() {}
    virtual bool bAcceptEvent4963(intptr_t /*argument*/) { return true; }
    virtual bool bOnEvent5238(intptr_t /*argument*/) { return false; }

    HMODULE hVMModule = nullptr;
};

class CModuleLink final : public CXModuleLink {
public:
    void ModuleStart(uint32_t a, uint32_t b) override;
    void ModuleStop() override;
};

// The VM's own Execution entry, found in the VM's library.
extern qx::vm::VMExecutionFn gpfnVMExecution;
extern std::unique_ptr<CXModuleLink> gpModuleLink;
extern int32_t gnModuleStartCount;

// Finds the VM's "Execution" and asks it for the services kept while linking. False, with
// nothing asked, when the VM library has no such export.
bool bLinkVMServices(HMODULE vmModule);
// Links the VM services (with a VM module handle) and the services object, then answers the
// link's bInit.
bool bStartModuleLink(HMODULE vmModule, IVMServices* services);

// Deletes the link object, if any, without running its stop operation.
void DestroyModuleLink();
