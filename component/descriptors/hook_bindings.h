// Every header that specialises a hook of descriptor_hooks.h is included here; the
// descriptor tables include this file, so a hook is bound by adding its header below.
#pragma once

#include "component/descriptors/call_stub_bindings.h"
#include "component/descriptors/descriptor_hooks.h"
#include "component/descriptors/image_type_hook_bindings.h"
#include "component/descriptors/instance_factories.h"
#include "component/descriptors/language_type_hooks.h"
