// GDI's raster operations on raw pixel values: bitwise, on every bit of the value (so at
// 32 bits per pixel they reach the alpha byte as well).
#pragma once

#include <cstdint>

namespace qx::raster {

// Binary raster operations R2_BLACK (1) to R2_WHITE (16): pen P against destination D.
inline uint32_t ApplyRop2(int rop2, uint32_t p, uint32_t d) {
    switch (rop2) {
        case 1:
            return 0;  // black
        case 2:
            return ~(p | d);  // not merge pen
        case 3:
            return ~p & d;  // mask not pen
        case 4:
            return ~p;  // not copy pen
        case 5:
            return p & ~d;  // mask pen not
        case 6:
            return ~d;  // not
        case 7:
            return p ^ d;  // xor pen
        case 8:
            return ~(p & d);  // not mask pen
        case 9:
            return p & d;  // mask pen
        case 10:
            return ~(p ^ d);  // not xor pen
        case 11:
            return d;  // nop
        case 12:
            return ~p | d;  // merge not pen
        case 14:
            return p | ~d;  // merge pen not
        case 15:
            return p | d;  // merge pen
        case 16:
            return 0xFFFFFFFFu;  // white
        default:
            return p;  // copy pen (13)
    }
}

// Ternary raster operations: bit (P << 2 | S << 1 | D) of `code` (the third byte of the ROP3
// value) gives the result for that combination of pattern, source and destination bits.
inline uint32_t ApplyRop3(uint32_t code, uint32_t p, uint32_t s, uint32_t d) {
    switch (code) {
        case 0xCC:
            return s;
        case 0xEE:
            return s | d;
        case 0x88:
            return s & d;
        case 0x66:
            return s ^ d;
        case 0xF0:
            return p;
        case 0x5A:
            return p ^ d;
        case 0x55:
            return ~d;
        case 0x00:
            return 0;
        case 0xFF:
            return 0xFFFFFFFFu;
        case 0x33:
            return ~s;
        case 0xAA:
            return d;
        default:
            break;
    }
    uint32_t result = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        if (((code >> i) & 1u) == 0) continue;
        result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return result;
}

// Whether a ROP3 code reads the source, the pattern or the destination.
inline bool Rop3UsesSource(uint32_t code) {
    return ((code >> 2) & 0x33) != (code & 0x33);
}
inline bool Rop3UsesPattern(uint32_t code) {
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}
inline bool Rop3UsesDestination(uint32_t code) {
    return ((code >> 1) & 0x55) != (code & 0x55);
}

}  // namespace qx::raster
