/*
 * Keeps a main and an auxiliary image library alive for outside users and hands out proxies on
 * them by code. A use count ties the exports together: the first initialisation makes the
 * libraries, and the matching last termination destroys them. In between, the queries read the two
 * globals.
 */
#include "module/image_library_exports.h"

#include <new>

#include "foundation/module_def.h"
#include "foundation/vm_links.h"
#include "image/library/external_image_libraries.h"
#include "module/module_link.h"
#include "vm/protocol/vm_services.h"

namespace {

constexpr int32_t kImageLibraryVersion = 27;
constexpr int32_t kCodeImageLibrary = 1;
constexpr int32_t kCodeDrawServices = 47;
constexpr int32_t kCodeServicesProxy = 48;

// The null test covers queries made before the first initialisation or after the last termination,
// when the globals are null.
IComposanteProxy* pProxyOn(CExternalImageLibrary* library, int32_t code) {
    if (library == nullptr) return nullptr;
    switch (code) {
        case kCodeImageLibrary:
            return pAddRefExternalLibrary(library);
        case kCodeDrawServices:
            return pNewDrawServicesProxy(pGetLibraryManager(library));
        default:
            return nullptr;
    }
}

}  // namespace

HINSTANCE ghExternalInstance = nullptr;

int32_t CheckVersion() {
    return kImageLibraryVersion;
}

int32_t bExternalInitLibrary(HINSTANCE instance) {
    if (gnExternalInitCount > 0) {
        ++gnExternalInitCount;
        return 1;
    }
    // Both libraries or neither: a failure leaves the count and the globals as they were.
    CExternalImageLibrary* aux = nullptr;
    CExternalImageLibrary* main = nullptr;
    try {
        aux = pNewExternalImageLibrary();
        main = pNewExternalImageLibrary();
        if (aux == nullptr || main == nullptr) {
            if (main != nullptr) DestroyExternalImageLibrary(main);
            if (aux != nullptr) DestroyExternalImageLibrary(aux);
            return 0;
        }
        // The registry is told before the globals are set, so an exception from it leaves them
        // unchanged and the handler destroys two libraries nobody else has seen.
        if (gpVMComposanteRegistry != nullptr)
            gpVMComposanteRegistry->OnLibraryStart(kModuleNumber);
        gpAuxImageLibrary = aux;
        gpMainImageLibrary = main;
    } catch (...) {
        if (main != nullptr) DestroyExternalImageLibrary(main);
        if (aux != nullptr) DestroyExternalImageLibrary(aux);
        return 0;
    }
    ghExternalInstance = instance;
    gnExternalInitCount = 1;
    return 1;
}

void ExternalTermLibrary() {
    if (gnExternalInitCount <= 0) return;
    // After two initialisations the first call goes from 2 to 1 and returns; the second reaches 0
    // and tears down.
    if (--gnExternalInitCount > 0) return;
    // This destroys the link without running its ModuleStop.
    gpModuleLink.reset();
    if (gpMainImageLibrary != nullptr) DestroyExternalImageLibrary(gpMainImageLibrary);
    gpMainImageLibrary = nullptr;
    if (gpAuxImageLibrary != nullptr) DestroyExternalImageLibrary(gpAuxImageLibrary);
    gpAuxImageLibrary = nullptr;
    if (gpVMComposanteRegistry != nullptr) gpVMComposanteRegistry->OnLibraryEnd(kModuleNumber);
    gpVMComposanteRegistry = nullptr;
}

IComposanteProxy* pQueryProxy(int32_t code) {
    try {
        // Code 48 needs no library, so it is answered before the main library is looked at and
        // also works outside the initialised period.
        if (code == kCodeServicesProxy) return pNewZEPServicesProxy();
        return pProxyOn(gpMainImageLibrary, code);
    } catch (...) {
        return nullptr;
    }
}

IComposanteProxy* pQueryProxyEx(int32_t code, int32_t which) {
    try {
        return pProxyOn(which == 1 ? gpAuxImageLibrary : gpMainImageLibrary, code);
    } catch (...) {
        return nullptr;
    }
}
