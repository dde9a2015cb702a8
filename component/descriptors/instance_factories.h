// The instance factories of the components (component 25's joins when its instance class
// exists).
#pragma once

#include "component/descriptors/descriptor_hooks.h"
#include "component/drawing_composante.h"

namespace qx::vm::desc {

template <>
inline constexpr PFN_NewComposante kInstanceFactory<61> = &NewDrawingComposante;

}  // namespace qx::vm::desc
