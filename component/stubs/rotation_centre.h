// The centre a rotation turns about when the program gives none: the middle of the
// destination's pixel grid.
#pragma once

class IZEPImage;

namespace qx::vm::stubs {

struct STRotationCentre {
    double x = 0.0;
    double y = 0.0;
};

// ((width - 1) * 0.5, (height - 1) * 0.5) in single precision; (0, 0) without a destination.
STRotationCentre RotationCentreOf(IZEPImage* destination);

}  // namespace qx::vm::stubs
