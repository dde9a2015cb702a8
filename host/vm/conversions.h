// The VM's conversion service, exported under the names the module looks up
// (bInitKLConvFromVM). Conversions run between the numeric types (1 to 12, 14), the UTF-16
// texts (16, 148, 149, 24, 25, 81, 110), the 8-bit texts (17, 18, 19, 128, 129) and the
// buffers (28, 155); destinations are the numeric types, 16, 148, 149, 18, 19, 28 and 110.
// Texts convert to numbers when they hold one (blanks, a sign, digits, a "." and decimals,
// an exponent); reals convert to integers truncated toward zero; 8-bit texts and buffers
// meet UTF-16 through the context's code page, or the locale's. A success that lost a
// fraction or decimals answers kConversionRounded. Strings and buffers written into the
// destination carry one reference of the VM's allocator; heap texts are malloc'd.
#pragma once

#include <cstdint>

#include "vm/protocol/conversions.h"

extern "C" __attribute__((visibility("default"))) int32_t nConversionDepassementExt(
    const void* source, int32_t sourceType, void* destination, int32_t destinationType,
    int32_t mode, void* context);

extern "C" __attribute__((visibility("default"))) int32_t FinConversion(void* destination,
                                                                        int32_t destinationType);
