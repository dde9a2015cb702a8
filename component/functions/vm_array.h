// IVMArray: a VM array as the drawing functions see it: its shape, its element type, element
// reads into a CVMValue, and the resizing and integer stores of the functions that fill an
// array. Indexes are given one per dimension, first dimension first. The VM owns the array;
// the functions borrow it for one call.
#pragma once

#include <cstdint>

class CVMValue;

class IVMArray {
public:
    // Element type word of an array of integers.
    static constexpr uint32_t kIntegerElements = 257;

    virtual int32_t nGetDimensionCount() = 0;
    // The element count of `dimension` (0 for the first); 0 outside the array's dimensions.
    virtual int64_t nGetCount(int32_t dimension) = 0;
    virtual uint32_t nGetElementType() = 0;
    // The element at `indexes` (nGetDimensionCount of them) into `out`; false outside.
    virtual bool bGetElement(const int64_t* indexes, CVMValue* out) = 0;
    // The array takes `dimensionCount` dimensions of `counts` elements, its elements 0. False
    // when it cannot hold that many; the array is then left as it was.
    virtual bool bResize(int32_t dimensionCount, const int64_t* counts) = 0;
    // Stores a 32-bit integer at `indexes`; false outside.
    virtual bool bSetInteger(const int64_t* indexes, int32_t value) = 0;

protected:
    ~IVMArray() = default;
};
