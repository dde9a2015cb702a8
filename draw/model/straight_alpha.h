// 32-bit B, G, R, A pixels whose colours are premultiplied by their alpha, made straight:
// each colour rounded to the nearest value. Where alpha is 0 the colour stays as stored: GDI
// leaves alpha 0 on what it draws on a 32-bit bitmap.
#pragma once

#include <cstdint>

// `count` pixels from `source` into `target` (which may be `source`), alpha kept.
void UnpremultiplyPixels(const uint8_t* source, uint8_t* target, uint64_t count);
