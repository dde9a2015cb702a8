// 32-bit B, G, R, A pixels whose colours are premultiplied by their alpha, made straight:
// each colour rounded to the nearest value, black where alpha is 0.
#pragma once

#include <cstdint>

// `count` pixels from `source` into `target` (which may be `source`), alpha kept.
void UnpremultiplyPixels(const uint8_t* source, uint8_t* target, uint64_t count);
