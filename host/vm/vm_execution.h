// The VM library's own entry point, which the module finds by name in the VM's module.
#pragma once

#include <cstdint>

// Code 3053 answers the service of that number; every other code answers 0.
extern "C" __attribute__((visibility("default"))) intptr_t Execution(int32_t code, intptr_t number);
