// The values an object holds by number (an Image's metadata tags): `obj.#N` reads and writes
// them when the object's type has no property N, and `value_numbers(obj)` lists the numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/run/script_values.h"
#include "host/vm/vm_value_record.h"
#include "vm/protocol/vm_indexed.h"

class CXError;

namespace qxrun {

// The value of the number; nothing when the object has none (the reason in `error`).
std::optional<qxhost::ValueReading> ReadValueByNumber(IVMIndexed* values, int32_t number,
                                                      CXError* error);
// Integers, booleans, reals and texts; false when the object refuses the value.
bool WriteValueByNumber(IVMIndexed* values, int32_t number, const ScriptValue& value,
                        CXError* error);
// Every number, in the object's order.
std::vector<int32_t> ValueNumbers(IVMIndexed* values);

}  // namespace qxrun
