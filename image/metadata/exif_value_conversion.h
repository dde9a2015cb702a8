// VM values as the bytes of EXIF entries, and the EXIF type a value gets for a new entry.
#pragma once

#include <cstdint>
#include <vector>

class CVMValue;

// The type a new entry gets for the value's VM type.
uint16_t nExifTypeForVmType(uint16_t vmType);

// The value's bytes for an entry of the type (count -1: a new entry), in the byte order given:
// numbers as one element, rationals from texts "n/d", numbers or texts of reals, ASCII as
// code page 1252 with its NUL. False when the value has no form of that type.
bool bExifBytesForValue(const CVMValue& value, uint16_t type, int64_t count, bool bigEndian,
                        std::vector<uint8_t>* out);
