/*
 * Divides the colours of each pixel by its alpha, finishing one pixel before the next is read.
 */
#include "draw/model/straight_alpha.h"

#include <algorithm>

void UnpremultiplyPixels(const uint8_t* source, uint8_t* target, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i, source += 4, target += 4) {
        const uint32_t alpha = source[3];
        for (int channel = 0; channel < 3; ++channel) {
            // Adding half the divisor rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128
            // = 128.
            const uint32_t straight =
                alpha == 0 ? source[channel] : (source[channel] * 255u + alpha / 2) / alpha;
            // A colour stored above its alpha would exceed a byte: 200 at alpha 100 gives 510.
            target[channel] = static_cast<uint8_t>(std::min<uint32_t>(straight, 255));
        }
        target[3] = static_cast<uint8_t>(alpha);
    }
}
