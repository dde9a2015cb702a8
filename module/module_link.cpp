/*
 * Connects the module to the VM and undoes the connection at the stop. The VM's Execution function
 * is looked up first, since each service is then requested through it and kept in a global. The
 * link object must exist before bStartModuleLink runs; stopping calls ModuleStop first and then
 * deletes the object, whose destructor closes the type pools.
 */
#include "module/module_link.h"

#include "draw/d2d/directx_factories.h"
#include "draw/gdi/msimg32_library.h"
#include "draw/gdiplus_runtime.h"
#include "foundation/vm_links.h"
#include "image/library/external_image_libraries.h"
#include "module/module_singletons.h"
#include "platform/win32/kernel.h"
#include "text/font_cache.h"
#include "text/unicode_manager_link.h"
#include "vm/type_pools.h"

qx::vm::VMExecutionFn gpfnVMExecution = nullptr;
std::unique_ptr<CXModuleLink> gpModuleLink;
int32_t gnModuleStartCount = 0;

namespace {

using namespace qx::vm;

intptr_t AskVM(int32_t service) {
    // Needs gpfnVMExecution, so bLinkVMServices must have succeeded first.
    return gpfnVMExecution(kVMServiceRequest, service);
}

template <typename T>
T* AskVMFor(int32_t service) {
    return reinterpret_cast<T*>(AskVM(service));
}

// Image types 4 PhotoCD, 5 PSD, 6 TGA, 10 EMF, 11 WMF, 13 cursor, 15 PCX and 16 ICW.
constexpr uint32_t kFormatsOffForStartPair = 0x1AC70;

}  // namespace

CXModuleLink::~CXModuleLink() {
    CloseTypePools();
}

void CModuleLink::ModuleStart(uint32_t a, uint32_t b) {
    // Bit n of the mask stands for image type n: types 4, 5 and 6 give 0x70, 10 and 11 give 0xC00,
    // and 13, 15 and 16 give 0x1A000, together 0x1AC70.
    if ((a == 2 || a == 3) && b == 6) DisableMainLibraryFormats(kFormatsOffForStartPair);
}

void CModuleLink::ModuleStop() {
    ReleaseModuleSingletons();
    ReleaseImageLibraryFallbacks();
    FreeMsimg32Library();
    ClearFontCacheEntries();
    ReleaseAllDirectXFactories();
    ForgetUnicodeComponents();
    StopGdiplusOnce();
}

bool bLinkVMServices(HMODULE vmModule) {
    // Through void (*)(): the generic function pointer type that may be cast to any other.
    auto execution = reinterpret_cast<VMExecutionFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(vmModule, "Execution")));
    if (execution == nullptr) return false;
    gpfnVMExecution = execution;

    gpVMObjectManager = AskVMFor<IVMObjectManager>(kServiceObjectManager);
    AskVM(kServiceUnused10);
    gpVMLocale = AskVMFor<IVMLocale>(kServiceLocale);
    gpVMStringAllocator = AskVMFor<IVMStringAllocator>(kServiceStringAllocator);
    gnLanguage = static_cast<int32_t>(AskVM(kServiceLanguage));
    // Without a word from the VM the pointer stays as it was; ModuleLoad aimed it at gnLanguage,
    // which has just been refreshed.
    if (auto* word = AskVMFor<int32_t>(kServiceLanguageWord)) gpnLanguage = word;
    AskVM(kServiceUnused15);
    gpVMComposanteRegistry = AskVMFor<IVMComposanteRegistry>(kServiceComposanteRegistry);
    AskVM(kServiceUnused14);
    AskVM(kServiceUnused17);
    return true;
}

bool bStartModuleLink(HMODULE vmModule, IVMServices* services) {
    // Without a VM handle no service is requested and the result rests on bInit alone.
    if (vmModule != nullptr) {
        gpModuleLink->hVMModule = vmModule;
        if (!bLinkVMServices(vmModule)) return false;
        // A services object from the start block takes precedence over the VM's own answer.
        gpVMServices = services != nullptr ? services : AskVMFor<IVMServices>(kServiceServices);
        gnVMRunTimeKind = static_cast<int32_t>(AskVM(kServiceRunTimeKind));
        AskVM(kServiceUnused5);
        AskVM(kServiceUnused3);
        gnVMOptionFlags = static_cast<int32_t>(AskVM(kServiceOptionFlags));
        AskVM(kServiceUnused8);
    }
    return gpModuleLink->bInit();
}

void DestroyModuleLink() {
    gpModuleLink.reset();
}
