// Test-side reading of decoded DIB data: every pixel as 0x00RRGGBB, top row first, whatever
// the depth, masks and row order of the data block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CDibData;

struct STRendered {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    std::vector<uint32_t> pixels;  // empty when the block cannot be read
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * nWidth + x]; }
};

STRendered RenderDib(const CDibData& data);
