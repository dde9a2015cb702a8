// The sixteen colour codes that name a system colour, resolved through GetSysColor each time.
#pragma once

#include <cstdint>

// The GetSysColor index a code names, or -1 when the value is no system-colour code (any
// other value with a non-zero high byte, 0xF2800000 for instance, is none).
int nSystemColourIndex(uint32_t code);
