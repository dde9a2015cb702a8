// Records that begin with their size in bytes are versioned by it: a module built against an
// older, shorter record keeps working because a reader takes a field only when the record
// holds it, and the field's default otherwise.
//
// The tests use the offsets of our own 64-bit layout (offsetof), not those of the 32-bit
// records, and ask for the whole field: a field counts as present when the size reaches its
// end. For the 4-byte multiples that real records have, this is the same as "present from
// offset + 1 bytes".
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr bool bRecordHolds(int32_t recordSize, size_t fieldOffset, size_t fieldSize) {
    return recordSize >= 0 && static_cast<size_t>(recordSize) >= fieldOffset + fieldSize;
}

// Whether a record of `size` bytes holds `Type::field`.
#define QX_RECORD_HOLDS(Type, size, field) \
    bRecordHolds((size), offsetof(Type, field), sizeof(Type::field))
