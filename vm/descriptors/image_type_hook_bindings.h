// The type functions, property stubs and members of the Image type.
#pragma once

#include "vm/descriptors/descriptor_hooks.h"
