/*
 * Finds the midpoint between the first and last pixel indexes, so a 5 by 4 image gives (2.0, 1.5).
 */
#include "component/stubs/rotation_centre.h"

#include "vm/zep_image.h"

namespace qx::vm::stubs {

STRotationCentre RotationCentreOf(IZEPImage* destination) {
    if (destination == nullptr) return {};
    return {static_cast<float>(destination->nGetWidth() - 1) * 0.5f,
            static_cast<float>(destination->nGetHeight() - 1) * 0.5f};
}

}  // namespace qx::vm::stubs
