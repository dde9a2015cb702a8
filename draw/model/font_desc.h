// The description a font object is made from and compared by. Plain data with two shared
// names; copies share the names' buffers.
#pragma once

#include <cstdint>

#include "foundation/xstring.h"

struct LOGFONTW;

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

    // Shares the other's names and copies every other field.
    CFontDesc& Assign(const CFontDesc& other);
    // Names (a null name equals an empty one), the nine words from weight to the reserved
    // word, letter spacing, scale, width factor and angle. Size and unit are not compared:
    // the font cache compares the size by itself.
    bool bEquals(const CFontDesc& other) const;
    // Pitch and family codes from a LOGFONT pitch-and-family byte.
    void SetPitchAndFamily(uint8_t pitchAndFamily);
    // A cleared record with the face (at most LF_FACESIZE - 1 characters), weight, styles,
    // character set, quality, escapement and orientation (tenths of the angle, truncated),
    // pitch and family. The height stays 0: the font object works it out from the size.
    void ToLogFont(LOGFONTW* out) const;
};
