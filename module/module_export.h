// Marks the module's entry points: C linkage, visible outside the shared module. Everything
// else in the module has hidden visibility.
#pragma once

#define QX_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
