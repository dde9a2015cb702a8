#include "vm/drawing_composante_registry.h"

// Instances register here once the drawing component can be instantiated; until then the
// registry holds no storage.
void FreeDrawingComposanteRegistry() {}
