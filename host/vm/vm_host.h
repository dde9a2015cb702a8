// The VM stand-in as the runner and the tests drive it: one VM per process (its Execution is
// a plain export of this library), holding the services the module asks for, the module it
// loaded and the records of what the module asked.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/vm/composante_instance.h"
#include "host/vm/composante_registry.h"
#include "host/vm/locale.h"
#include "host/vm/message_table.h"
#include "host/vm/object_manager.h"
#include "host/vm/services.h"
#include "host/vm/string_allocator.h"
#include "platform/win32/types.h"
#include "vm/protocol/module_entry.h"
#include "vm/protocol/vm_services.h"

namespace qxhost {

// Signatures of the module's exports beyond those of module_entry.h.
using InitKLConvFromVMFn = int32_t (*)(HMODULE vmModule, int32_t a, int32_t b);
using CheckVersionFn = int32_t (*)();
using ExternalInitLibraryFn = int32_t (*)(HMODULE instance);
using ExternalTermLibraryFn = void (*)();
using QueryProxyFn = IComposanteProxy* (*)(int32_t code);
using QueryProxyExFn = IComposanteProxy* (*)(int32_t code, int32_t which);

// The module's exports; a missing one stays null.
struct ModuleExports {
    qx::vm::ExecutionFn execution = nullptr;
    qx::vm::InfoComposanteFn infoComposante = nullptr;
    qx::vm::CommandeComposanteFn commandeComposante = nullptr;
    InitKLConvFromVMFn initKLConvFromVM = nullptr;
    CheckVersionFn checkVersion = nullptr;
    ExternalInitLibraryFn externalInitLibrary = nullptr;
    ExternalTermLibraryFn externalTermLibrary = nullptr;
    QueryProxyFn queryProxy = nullptr;
    QueryProxyExFn queryProxyEx = nullptr;
};

class VirtualMachine {
public:
    static constexpr int32_t kDefaultLanguage = 12;

    VirtualMachine() = default;
    VirtualMachine(const VirtualMachine&) = delete;
    VirtualMachine& operator=(const VirtualMachine&) = delete;
    // Unloads the module (without stopping it) before the services go.
    ~VirtualMachine();

    // ---- The module ----
    // Opens the module (RTLD_NOW | RTLD_LOCAL) and looks up its exports. False, with a reason
    // in *error when given, when a module is loaded already or the library does not open.
    bool LoadModule(const std::string& path, std::string* error);
    // Closes the module, if any; its exports are forgotten.
    void UnloadModule();
    bool ModuleLoaded() const { return module_ != nullptr; }
    const ModuleExports& Exports() const { return exports_; }

    // Execution (3985) with a start block {sizeWord, vmModule, a, b, blockServices}.
    // 0 when the module has no Execution.
    int32_t Start(uint32_t a, uint32_t b, uint32_t sizeWord = 16,
                  IVMServices* blockServices = nullptr, HMODULE vmModule = VMModuleHandle());
    // Execution (4875).
    int32_t Stop();
    // The module's Execution, or 0 when it has none.
    int32_t Execute(int32_t code, intptr_t argument);
    // The module's InfoComposante and CommandeComposante, or 0 when it has none.
    intptr_t InfoComposante(int32_t code, int32_t index);
    int32_t CommandeComposante(int32_t code, intptr_t argument);
    // Hands the module the VM's message callback (CommandeComposante code 2); its answer.
    int32_t RegisterMessageCallback();
    // A new instance of that component through its descriptor's instance factory, found on
    // the chain that InfoComposante (33) heads; empty when there is no such component, no
    // factory or the factory fails. Destroy it before unloading the module.
    ComposanteInstance NewInstance(int32_t composante);

    // ---- The VM's own side ----
    // What the VM's Execution answers for code 3053 and this service number (recorded).
    intptr_t AnswerService(intptr_t service);
    // The VM library's module handle as the platform sees it, so that GetProcAddress on it
    // finds this library's Execution; null when the platform cannot load it.
    static HMODULE VMModuleHandle();

    // ---- Records ----
    // Service numbers asked through Execution (3053), in order.
    std::vector<int32_t> ServiceRequests() const;
    int32_t ServiceRequestCount(int32_t service) const;
    // Calls on the services object.
    std::vector<ServiceCall> ServiceCalls() const { return services_.Calls(); }
    std::vector<RegistryEvent> RegistryEvents() const { return registry_.Events(); }
    // Forgets the service requests, services calls, registry events and message requests.
    void ClearRecords();

    // ---- Settings (all answer through the services as the module asks) ----
    void SetLanguage(int32_t language);  // service 2
    void SetRunTimeKind(int32_t kind);   // service 1
    void SetOptionFlags(int32_t flags);  // service 4
    void SetCodePage(UINT codePage) { locale_.SetCodePage(codePage); }
    // The VM's current-language word, whose address service 18 answers.
    void SetCurrentLanguage(int32_t language);
    int32_t CurrentLanguage() const;
    int32_t* LanguageWord() { return &languageWord_; }
    // False: service 18 answers null.
    void SetLanguageWordAvailable(bool available);
    // False: the service (7, 9, 12, 13 or 20) answers null.
    void SetServiceAvailable(int32_t service, bool available);
    // Back to the defaults: language 12 in both places, kind and flags 0, code page 1252,
    // every service available, no registered components, slot-10 value 0, no messages.
    void ResetSettings();

    // ---- The services themselves ----
    StringAllocator& Allocator() { return allocator_; }
    Locale& LocaleService() { return locale_; }
    ObjectManager& Objects() { return objects_; }
    ComposanteRegistry& Registry() { return registry_; }
    Services& ServicesObject() { return services_; }
    MessageTable& Messages() { return messages_; }

private:
    StringAllocator allocator_;
    Locale locale_;
    ObjectManager objects_;
    ComposanteRegistry registry_;
    Services services_;
    MessageTable messages_;

    mutable std::mutex mutex_;  // guards the settings and the request record
    std::vector<int32_t> requests_;
    std::set<int32_t> unavailable_;
    int32_t language_ = kDefaultLanguage;
    int32_t runTimeKind_ = 0;
    int32_t optionFlags_ = 0;
    bool languageWordAvailable_ = true;
    int32_t languageWord_ = kDefaultLanguage;  // read by the module through its address

    struct LibraryCloser {
        void operator()(void* library) const;
    };
    std::unique_ptr<void, LibraryCloser> module_;  // the dlopen handle
    ModuleExports exports_;
};

// The process-wide VM.
VirtualMachine& Vm();

}  // namespace qxhost
