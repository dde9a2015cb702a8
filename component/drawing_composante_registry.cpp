#include "component/drawing_composante_registry.h"

#include "foundation/grow_array.h"
#include "vm/module_lock.h"

namespace {

// Plain pointers, one grow step at a time; elements are never owned here. The array object
// is never destroyed: the unload clean-up, which frees its storage, may run after the C++
// statics of the process are gone.
union RegistryHolder {
    RegistryHolder() : array(sizeof(CDrawingComposante*), 1) {}
    ~RegistryHolder() {}
    CXGrowArray array;
} gRegistryHolder;
CXGrowArray& gDrawingComposanteRegistry = gRegistryHolder.array;

CDrawingComposante* pEntryAt(int32_t index) {
    auto* entry = gDrawingComposanteRegistry.pAt<CDrawingComposante*>(index);
    return entry != nullptr ? *entry : nullptr;
}

}  // namespace

bool bRegisterDrawingComposante(CDrawingComposante* instance) {
    CModuleLock lock;
    return gDrawingComposanteRegistry.Append(&instance);
}

void UnregisterDrawingComposante(const CDrawingComposante* instance) {
    CModuleLock lock;
    const int32_t count = gDrawingComposanteRegistry.nGetCount();
    for (int32_t i = 0; i < count; ++i) {
        if (pEntryAt(i) == instance) {
            gDrawingComposanteRegistry.RemoveAt(i);
            break;
        }
    }
    if (gDrawingComposanteRegistry.nGetCount() == 0) gDrawingComposanteRegistry.RemoveAll();
}

int32_t nGetDrawingComposanteCount() {
    CModuleLock lock;
    return gDrawingComposanteRegistry.nGetCount();
}

CDrawingComposante* pGetDrawingComposanteAt(int32_t index) {
    CModuleLock lock;
    return pEntryAt(index);
}

bool bDrawingComposanteRegistryHasStorage() {
    CModuleLock lock;
    return gDrawingComposanteRegistry.pGetBuffer() != nullptr;
}

void ForEachDrawingComposante(void (*visit)(CDrawingComposante* instance, void* context),
                              void* context) {
    if (visit == nullptr) return;
    CModuleLock lock;
    const int32_t count = gDrawingComposanteRegistry.nGetCount();
    for (int32_t i = 0; i < count; ++i)
        visit(pEntryAt(i), context);
}

void FreeDrawingComposanteRegistry() {
    CModuleLock lock;
    gDrawingComposanteRegistry.RemoveAll();
}
