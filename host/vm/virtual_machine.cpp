/*
 * Loads the module with dlopen, forwards calls to its exports, and answers the service requests it
 * makes in return. LoadModule fills the export table that Execute, InfoComposante and
 * CommandeComposante go through; without a module they return 0. In the other direction
 * AnswerService records each request and answers with a service's address or a plain setting. The
 * setters change what later requests get, and one mutex guards the settings and the request list,
 * while the service objects are reached outside it.
 */
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <string>

#include "host/vm/vm_execution.h"
#include "host/vm/vm_host.h"
#include "platform/win32/kernel.h"

namespace qxhost {

namespace {

using namespace qx::vm;

template <typename Fn>
Fn Lookup(void* library, const char* name) {
    // dlsym gives null for a name it does not find, which is how a missing export stays null in
    // the table.
    return reinterpret_cast<Fn>(dlsym(library, name));
}

std::u16string WidePath(const char* path) {
    // With a length of -1 the count includes the terminator: "a.so" gives 5 units, and the resize
    // below cuts the string back to 4.
    const int units = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
    if (units <= 0) return {};
    std::u16string wide(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), units);
    wide.resize(static_cast<size_t>(units - 1));
    return wide;
}

HMODULE LoadOwnModule() {
    Dl_info info{};
    // The address of Execution lies inside this library, so dladdr can tell which file it was
    // loaded from.
    if (dladdr(reinterpret_cast<void*>(&Execution), &info) == 0 || info.dli_fname == nullptr) {
        return nullptr;
    }
    std::u16string path = WidePath(info.dli_fname);
    return path.empty() ? nullptr : LoadLibraryW(path.c_str());
}

}  // namespace

void VirtualMachine::LibraryCloser::operator()(void* library) const {
    dlclose(library);
}

VirtualMachine::~VirtualMachine() {
    // Runs before any member is destroyed, so the services still exist while the module's own
    // unload code runs.
    UnloadModule();
}

bool VirtualMachine::LoadModule(const std::string& path, std::string* error) {
    auto fail = [error](std::string reason) {
        if (error != nullptr) *error = std::move(reason);
        return false;
    };
    if (module_) return fail("a module is loaded already");
    // Clears an earlier error, so that the text read after a failed dlopen belongs to this call.
    dlerror();
    std::unique_ptr<void, LibraryCloser> library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library) {
        const char* reason = dlerror();
        return fail(reason != nullptr ? reason : "cannot open " + path);
    }
    void* l = library.get();
    exports_.execution = Lookup<ExecutionFn>(l, "Execution");
    exports_.infoComposante = Lookup<InfoComposanteFn>(l, "InfoComposante");
    exports_.commandeComposante = Lookup<CommandeComposanteFn>(l, "CommandeComposante");
    exports_.initKLConvFromVM = Lookup<InitKLConvFromVMFn>(l, "bInitKLConvFromVM");
    exports_.checkVersion = Lookup<CheckVersionFn>(l, "CheckVersion");
    exports_.externalInitLibrary = Lookup<ExternalInitLibraryFn>(l, "bExternalInitLibrary");
    exports_.externalTermLibrary = Lookup<ExternalTermLibraryFn>(l, "ExternalTermLibrary");
    exports_.queryProxy = Lookup<QueryProxyFn>(l, "pQueryProxy");
    exports_.queryProxyEx = Lookup<QueryProxyExFn>(l, "pQueryProxyEx");
    // Ownership passes to the member only once the lookups are done; a missing export is not a
    // failure, and callers must check the pointers they take from Exports.
    module_ = std::move(library);
    return true;
}

void VirtualMachine::UnloadModule() {
    // The pointers lead into the library, so they are cleared before it is closed. Later calls
    // through Execute then return 0 instead of jumping into unmapped code.
    exports_ = {};
    module_.reset();
}

int32_t VirtualMachine::Start(uint32_t a, uint32_t b, uint32_t sizeWord, IVMServices* blockServices,
                              HMODULE vmModule) {
    // The block lives on this stack frame, so its address is good only until Execute returns.
    STModuleStartBlock block{sizeWord, vmModule, a, b, blockServices};
    return Execute(kExecStart, reinterpret_cast<intptr_t>(&block));
}

int32_t VirtualMachine::Stop() {
    return Execute(kExecStop, 0);
}

int32_t VirtualMachine::Execute(int32_t code, intptr_t argument) {
    // A 0 can mean that there is no export or that the module answered 0; ModuleLoaded and Exports
    // tell the cases apart.
    return exports_.execution != nullptr ? exports_.execution(code, argument) : 0;
}

intptr_t VirtualMachine::InfoComposante(int32_t code, int32_t index) {
    return exports_.infoComposante != nullptr ? exports_.infoComposante(code, index) : 0;
}

int32_t VirtualMachine::CommandeComposante(int32_t code, intptr_t argument) {
    return exports_.commandeComposante != nullptr ? exports_.commandeComposante(code, argument) : 0;
}

int32_t VirtualMachine::RegisterMessageCallback() {
    // The typed local makes the compiler check the callback's signature, which the cast to an
    // integer would otherwise hide.
    VMMessageCallback callback = &VMMessageCallbackEntry;
    return CommandeComposante(2, reinterpret_cast<intptr_t>(callback));
}

intptr_t VirtualMachine::AnswerService(intptr_t number) {
    std::lock_guard lock(mutex_);
    // Clamping keeps a wide number from turning into a valid one: 4294967298 would truncate to 2,
    // the language service, but becomes INT32_MAX here. It then differs from the number asked, so
    // it is recorded and answered with 0.
    const auto service = static_cast<int32_t>(std::clamp<intptr_t>(number, INT32_MIN, INT32_MAX));
    requests_.push_back(service);
    if (service != number || unavailable_.count(service) != 0) return 0;
    switch (service) {
        case kServiceObjectManager:
            // Each object is cast to its interface before it becomes an integer, because the
            // receiver sees only a number and must get the address of exactly that interface.
            return reinterpret_cast<intptr_t>(static_cast<IVMObjectManager*>(&objects_));
        case kServiceLocale:
            return reinterpret_cast<intptr_t>(static_cast<IVMLocale*>(&locale_));
        case kServiceStringAllocator:
            return reinterpret_cast<intptr_t>(static_cast<IVMStringAllocator*>(&allocator_));
        case kServiceLanguage:
            return language_;
        case kServiceLanguageWord:
            // Answers the address of the word, not its value, so the module sees later changes
            // without asking again.
            return languageWordAvailable_ ? reinterpret_cast<intptr_t>(&languageWord_) : 0;
        case kServiceComposanteRegistry:
            return reinterpret_cast<intptr_t>(static_cast<IVMComposanteRegistry*>(&registry_));
        case kServiceServices:
            return reinterpret_cast<intptr_t>(static_cast<IVMServices*>(&services_));
        case kServiceRunTimeKind:
            return runTimeKind_;
        case kServiceOptionFlags:
            return optionFlags_;
        default:
            return 0;
    }
}

HMODULE VirtualMachine::VMModuleHandle() {
    // Loaded once and kept: the VM library lives as long as the process.
    static const HMODULE handle = LoadOwnModule();
    return handle;
}

std::vector<int32_t> VirtualMachine::ServiceRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int32_t VirtualMachine::ServiceRequestCount(int32_t service) const {
    std::lock_guard lock(mutex_);
    // Counts requests since the last ClearRecords, including those answered with 0.
    return static_cast<int32_t>(std::count(requests_.begin(), requests_.end(), service));
}

// The request list is cleared under mutex_, which is released before the other records are
// cleared. A call that arrives in between can therefore remain in one record and be missing from
// another.
void VirtualMachine::ClearRecords() {
    {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }
    services_.ClearCalls();
    registry_.Clear();
    messages_.ClearRequests();
}

void VirtualMachine::SetLanguage(int32_t language) {
    std::lock_guard lock(mutex_);
    language_ = language;
}

void VirtualMachine::SetRunTimeKind(int32_t kind) {
    std::lock_guard lock(mutex_);
    runTimeKind_ = kind;
}

void VirtualMachine::SetOptionFlags(int32_t flags) {
    std::lock_guard lock(mutex_);
    optionFlags_ = flags;
}

void VirtualMachine::SetCurrentLanguage(int32_t language) {
    std::lock_guard lock(mutex_);
    languageWord_ = language;
}

int32_t VirtualMachine::CurrentLanguage() const {
    std::lock_guard lock(mutex_);
    return languageWord_;
}

// Affects later requests only; an address already handed out still leads to the word.
void VirtualMachine::SetLanguageWordAvailable(bool available) {
    std::lock_guard lock(mutex_);
    languageWordAvailable_ = available;
}

// AnswerService checks this set before it looks at the number, so a setting such as the language
// can be made to answer 0 as well.
void VirtualMachine::SetServiceAvailable(int32_t service, bool available) {
    std::lock_guard lock(mutex_);
    if (available) {
        unavailable_.erase(service);
    } else {
        unavailable_.insert(service);
    }
}

// Leaves the module loaded and the records of past calls in place; ClearRecords empties those.
void VirtualMachine::ResetSettings() {
    {
        std::lock_guard lock(mutex_);
        language_ = kDefaultLanguage;
        languageWord_ = kDefaultLanguage;
        languageWordAvailable_ = true;
        runTimeKind_ = 0;
        optionFlags_ = 0;
        unavailable_.clear();
    }
    locale_.SetCodePage(Locale::kDefaultCodePage);
    services_.UnregisterAll();
    messages_.Clear();
}

VirtualMachine& Vm() {
    // Built on the first call and destroyed at normal process exit, which also unloads a module
    // that is still loaded.
    static VirtualMachine vm;
    return vm;
}

}  // namespace qxhost
