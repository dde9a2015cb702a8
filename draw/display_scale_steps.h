// The display scales image providers deliver variants for, as the small index that travels
// between the module and the providers: 0 1.0, 1 1.5, 2 2.0, 3 3.0, 4 4.0.
#pragma once

#include <cstdint>

// The factor of the index; any other index gives 1.0.
double dScaleFromIndex(int32_t index);
// The first index whose factor is at least `scale`; 0 above 4.0 or for a scale that is not a
// number.
int32_t nScaleToIndex(double scale);
