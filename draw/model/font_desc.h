// The description a font object is made from and compared by. Plain data with two shared
// names; copies share the names' buffers.
#pragma once

#include <cstdint>

#include "foundation/xstring.h"

class CFontDesc {
public:
    // Size units.
    static constexpr int16_t kUnitPoints = 0;
    static constexpr int16_t kUnitPixels = 1;
    static constexpr int16_t kUnitLogical = 2;  // LOGFONT height: negative = character height

    CXString sFaceName;
    CXString sAltFaceNames;  // alternative faces, comma-separated, tried in turn
    double dSize = 0.0;
    int16_t nSizeUnit = kUnitLogical;
    int32_t nWeight = 0;
    int32_t nCharSet = 0;
    int32_t nQuality = 0;
    int32_t nFamily = 0;  // 0 any, 1 decorative, 2 modern, 3 roman, 4 script, 5 swiss
    int32_t nPitch = 0;   // 0 default, 1 fixed, 2 variable
    int32_t nItalic = 0;
    int32_t nUnderline = 0;
    int32_t nStrikeOut = 0;
    int32_t nReserved = 1;
    double dLetterSpacing = 0.0;  // points
    double dScale = 1.0;
    double dAngle = 0.0;        // degrees, counter-clockwise
    double dWidthFactor = 0.0;  // 0: natural width
};
