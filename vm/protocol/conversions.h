// The VM's conversion service, two functions that the VM's library exports and the module
// looks up by name (bInitKLConvFromVM).
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

namespace qx::vm {

// Converts the payload at `source` (held form of `sourceType`) into `destination` (16 bytes,
// held form of `destinationType`). Answers below 100 on success: strings, blobs and heap
// texts written into the destination then carry a reference the caller gives back
// (FinConversion, or for a string it shared, ReleaseStringBuffer). 100 or above: an error;
// the destination is left zeroed. `mode` 1 converts a value in place, 0 reads a text;
// `context` is the caller's (STConversionContext or null).
using ConversionDepassementExtFn = int32_t (*)(const void* source, int32_t sourceType,
                                               void* destination, int32_t destinationType,
                                               int32_t mode, void* context);
// Gives back what a successful conversion put into `destination`. The result is not used.
using FinConversionFn = int32_t (*)(void* destination, int32_t destinationType);

inline constexpr int32_t kConversionBufferBytes = 16;
inline constexpr int32_t kConversionModeRead = 0;
inline constexpr int32_t kConversionModeInPlace = 1;

// Optional context of a conversion: the code page of 8-bit texts and of the bytes of a
// buffer when they meet UTF-16 (0: the VM's locale code page).
struct STConversionContext {
    uint32_t nSize;  // sizeof(STConversionContext)
    UINT nCodePage;
};

// Answers of the VM's conversions. Below 100: success.
inline constexpr int32_t kConversionExact = 0;
inline constexpr int32_t kConversionRounded = 1;  // a fraction or extra decimals were dropped
inline constexpr int32_t kConversionFirstError = 100;
inline constexpr int32_t kConversionUnsupported = 1001;  // no conversion between the types
inline constexpr int32_t kConversionNotANumber = 1002;   // a text that is no number
inline constexpr int32_t kConversionOverflow = 1003;     // outside the destination's range
inline constexpr int32_t kConversionNoMemory = 1004;     // a buffer could not be made
inline constexpr int32_t kConversionBadArgument = 1005;  // null pointers

}  // namespace qx::vm
