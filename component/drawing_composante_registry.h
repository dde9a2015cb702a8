// The registry of live drawing component instances, in order of creation, guarded by
// gcsModule: a destination that goes away is detached from every instance that still uses it.
// Each operation takes the lock itself.
#pragma once

#include <cstdint>

class CDrawingComposante;

// Appends the instance; false when the registry cannot grow (nothing changed then).
bool bRegisterDrawingComposante(CDrawingComposante* instance);
// Removes the instance's entry, keeping the others' order; an instance that was never
// registered removes nothing. The storage is freed when the registry becomes empty.
void UnregisterDrawingComposante(const CDrawingComposante* instance);

int32_t nGetDrawingComposanteCount();
// The instance at that position, or null.
CDrawingComposante* pGetDrawingComposanteAt(int32_t index);
// Whether the registry holds storage (it holds none while empty).
bool bDrawingComposanteRegistryHasStorage();

// Calls visit on every registered instance, first to last, while holding gcsModule; visit must
// not create or destroy instances.
void ForEachDrawingComposante(void (*visit)(CDrawingComposante* instance, void* context),
                              void* context);

// Unload: frees the registry's storage.
void FreeDrawingComposanteRegistry();
