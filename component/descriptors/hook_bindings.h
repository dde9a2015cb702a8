// Every header that specialises a hook of descriptor_hooks.h is included here; the
// descriptor tables include this file, so a hook is bound by adding its header below.
#pragma once

#include "vm/descriptors/descriptor_hooks.h"
#include "vm/descriptors/instance_factories.h"
#include "vm/descriptors/language_type_hooks.h"
#include "vm/descriptors/call_stub_bindings.h"
#include "vm/descriptors/image_type_hook_bindings.h"
