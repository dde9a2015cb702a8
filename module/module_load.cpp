#include "module/module_load.h"

#include <array>
#include <cstddef>

#include "component/composante_desc.h"
#include "component/drawing_composante_registry.h"
#include "foundation/module_def.h"
#include "foundation/vm_links.h"
#include "image/animation_caption.h"
#include "image/byte_block.h"
#include "module/exports.h"
#include "module/info_composante.h"
#include "module/module_version.h"
#include "platform/win32/kernel.h"
#include "svg/svg_colour_substitution.h"
#include "svg/svg_keyword_tables.h"
#include "text/font_cache.h"
#include "vm/module_lock.h"
#include "vm/type_pools.h"

namespace {

using CleanUp = void (*)();

// Clean-ups registered at load, run at unload in reverse order of registration.
std::array<CleanUp, 16> gCleanUps{};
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
    AtUnload(ReleaseSpareByteBlock);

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
