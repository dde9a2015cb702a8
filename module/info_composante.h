// What InfoComposante answers: the descriptor of the head of the chain, read by code.
#pragma once

#include <cstdint>

#include "module/module_export.h"
#include "vm/protocol/descriptor_records.h"

// The answer for one code (EInfoComposante) about `desc`; 0 for unknown codes, for a null
// descriptor and for text indexes outside 0 to 3.
intptr_t nInfoComposante(const STComposanteDesc* desc, int32_t code, int32_t index);

// The export: the same about the head of the module's chain (component 61 once loaded).
QX_MODULE_EXPORT intptr_t InfoComposante(int32_t code, int32_t index);
