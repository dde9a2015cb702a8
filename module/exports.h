// The module's entry points that other parts of the module refer to.
#pragma once

#include <cstdint>

#include "module/module_export.h"

QX_MODULE_EXPORT int32_t Execution(int32_t code, intptr_t argument);
QX_MODULE_EXPORT int32_t CommandeComposante(int32_t code, intptr_t argument);
