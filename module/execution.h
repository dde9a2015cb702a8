// The body of the module's Execution export: start, stop, locale and event codes from the VM.
#pragma once

#include <cstdint>

int32_t nExecution(int32_t code, intptr_t argument);
