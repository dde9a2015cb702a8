// Point and rectangle values of the language as the VM stores them for a call argument.
#pragma once

#include <cstdint>

struct STVMPoint {
    int32_t x;
    int32_t y;
};

struct STVMRect {
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
};
