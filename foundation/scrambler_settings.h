// The scrambler's built-in values. Builds that must read each other's scrambled bytes share
// them. Scrambling is obfuscation, not encryption: the values ship inside the module, so
// nothing may rely on them for secrecy.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

struct STScramblerSettings {
    static constexpr int32_t kKeySize = 16;

    BYTE defaultKey[kKeySize];     // the starting value of every derived key
    BYTE derivationKey[kKeySize];  // the key under which a derivation scrambles its input
    BYTE singleByteAddend;         // used when a run of exactly one byte is scrambled
    BYTE middleAddend;             // used at the middle position of runs of odd length
    BYTE derivationModulus;        // applied to the first input byte of a derivation (1..255)
    LPCWSTR bufferKeyText;         // the text the serialization buffer derives its key from
};

// The module's settings.
const STScramblerSettings& GetScramblerSettings();
