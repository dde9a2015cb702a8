// The extra stops of a gradient from the colours C and D of function 24 and their positions
// (-1: the default place).
#pragma once

#include <cstdint>

class CGradientDesc;

// Resets the extra stops and sets the angle; C alone goes to 50 by default, C and D to 33
// and 66, D after a placed C half-way between C and the end. D without C is the only
// extra stop. Colours 0xFBADC0DE and -1 are not given.
void AddGradientStops(CGradientDesc* gradient, uint32_t colourC, int32_t positionC,
                      uint32_t colourD, int32_t positionD, uint8_t startAlpha, uint8_t endAlpha,
                      double angle);
