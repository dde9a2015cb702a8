#include "vm/module_load.h"

#include <array>
#include <cstddef>

#include "foundation/module_def.h"
#include "foundation/vm_links.h"
#include "platform/win32/kernel.h"
#include "vm/composante_desc.h"
#include "vm/drawing_composante_registry.h"
#include "vm/exports.h"
#include "vm/info_composante.h"
#include "vm/module_lock.h"
#include "vm/module_version.h"
#include "vm/neighbour_services.h"
#include "vm/type_pools.h"

namespace {

using CleanUp = void (*)();

// Clean-ups registered at load, run at unload in reverse order of registration.
std::array<CleanUp, 8> gCleanUps{};
size_t gnCleanUps = 0;
bool gbLoaded = false;

void AtUnload(CleanUp cleanUp) {
    if (gnCleanUps < gCleanUps.size()) gCleanUps[gnCleanUps++] = cleanUp;
}

}  // namespace

void ModuleLoad() {
    if (gbLoaded) return;
    gbLoaded = true;

    // The module definition names the entry points; the image-library ones join it when the
    // image-library side is built.
    SetModuleEntryPoints({.pfnExternalInitLibrary = nullptr,
                          .pfnExternalTermLibrary = nullptr,
                          .pfnQueryProxy = nullptr,
                          .pfnInfoComposante = InfoComposante,
                          .pfnExecution = Execution});

    ChainComposanteDescriptors();

    gnLanguage = nLanguageFromMarker(gszVersionMarker);
    gpnLanguage = &gnLanguage;

    InitializeCriticalSection(&gcsModule);
    AtUnload([] { DeleteCriticalSection(&gcsModule); });

    AtUnload(FreeDrawingComposanteRegistry);
    AtUnload(DeleteGlobalSvgColorSubstitution);
    AtUnload(DeleteSvgKeywordTables);
    AtUnload(FreeAnimationCaptionText);

    ChainTypePools();

    ConstructFontCache();
    AtUnload(DestroyFontCache);
}

void ModuleUnload() {
    if (!gbLoaded) return;
    while (gnCleanUps > 0)
        gCleanUps[--gnCleanUps]();
}

namespace {
// The library's own entry does nothing else: the module's initialisation runs as the loader
// runs the library's initialisers.
__attribute__((constructor)) void OnLibraryLoad() {
    ModuleLoad();
}
__attribute__((destructor)) void OnLibraryUnload() {
    ModuleUnload();
}
}  // namespace
