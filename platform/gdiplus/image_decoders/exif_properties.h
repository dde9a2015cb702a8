// EXIF blocks ("Exif\0\0" and a TIFF structure) to and from property items, through libexif.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/gdiplus_objects.h"

namespace qx::gdip {

// The items of the main, EXIF and GPS directories, values turned to this machine's order.
// A block libexif cannot read adds nothing.
void ReadExifProperties(const std::vector<uint8_t>& block, std::vector<PropertyData>& items);

// An EXIF block holding the items a file can carry (the stand-in's own 0x5xxx items stay
// out); empty when there is none.
std::vector<uint8_t> BuildExifBlock(const std::vector<PropertyData>& items);

// Bytes of one value of a property type; 0 for an unknown type.
size_t PropertyUnitSize(WORD type);

}  // namespace qx::gdip
