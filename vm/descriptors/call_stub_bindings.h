// The call, method and variable-argument stubs of component 61's overloads.
#pragma once

#include "vm/descriptors/descriptor_hooks.h"
