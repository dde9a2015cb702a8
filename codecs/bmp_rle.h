// Expansion of run-length encoded BMP pixels (RLE8, RLE4) into plain bottom-up rows. The rows
// must be cleared by the caller: pixels the data skips (deltas, early ends, damaged data) keep
// what the rows held.
#pragma once

#include <cstdint>

struct STRleTarget {
    uint8_t* pRows;   // |height| x stride bytes
    int64_t nStride;  // bytes per row
    int32_t nWidth;   // pixels per row
    int32_t nHeight;  // rows (positive)
};

// True at an end-of-bitmap mark; false when the data runs out or a run leaves the rows (what
// was expanded before stays).
bool bExpandRle8Into(const STRleTarget& target, const uint8_t* data, uint64_t length);
bool bExpandRle4Into(const STRleTarget& target, const uint8_t* data, uint64_t length);
