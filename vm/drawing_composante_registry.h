// The registry of live drawing component instances, guarded by gcsModule.
#pragma once

// Unload: frees the registry's storage.
void FreeDrawingComposanteRegistry();
