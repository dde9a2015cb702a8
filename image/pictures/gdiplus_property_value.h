// Property items of GDI+ images as language values and back. Reading checks each item's length
// against its type (never reading past it); writing builds an item whose bytes live in a
// caller-owned buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/gdiplus_codec_types.h"

class CVMValue;

// The value of the item; false for unknown types, lengths that do not fit the type and
// rationals with a zero denominator.
bool bPropertyToValue(const PropertyItem& item, CVMValue* out);

// The item for the value under `id`; `bytes` receives the item's storage. `existingType` is the
// type of the item already under that id, or 0. False for value types without an item type.
bool bValueToProperty(PROPID id, const CVMValue& value, WORD existingType,
                      std::vector<uint8_t>& bytes, PropertyItem* item);
