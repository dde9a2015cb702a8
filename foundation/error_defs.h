// The module's error-definition table: every error number the module raises, with the id of
// its message text and its level.
#pragma once

#include <cstdint>

struct STErrorDef {
    uint32_t nErrorNumber;
    int32_t nMessageId;
    int32_t nReserved;  // always 0
    int32_t nLevel;
};

inline constexpr int32_t kErrorDefCount = 20;
extern const STErrorDef gstErrorDef[kErrorDefCount];

// Orders two error numbers by their difference (the table is searched linearly by number).
int32_t nCompareErrorDefId(uint32_t a, uint32_t b);
