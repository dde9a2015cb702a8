// The stored form of draw parameters: a version word (12) and the placement fields as
// little-endian words and doubles, 88 bytes. Readers also take version 11 (ends after the
// tile rows), version 10 (ends after the transparent colour) and the unversioned form
// (version 9: the 40 bytes from the display flags to the vertical mirror flag).
#pragma once

#include <cstdint>

#include "draw/model/draw_params.h"
#include "foundation/serial_buffer.h"

inline constexpr uint32_t kDrawParamsRecordVersion = 12;
inline constexpr uint32_t kDrawParamsRecordSize = 88;

CXSerialBuffer& WriteDrawParams(CXSerialBuffer& buffer, const CDrawParams* params);
// Fields the record does not hold keep their values; a record cut short is not read.
CXSerialBuffer& ReadDrawParams(CXSerialBuffer& buffer, CDrawParams* params);
