// The font value of the language (VM type 65) as the VM hands it to the module.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

// Style bits of a font value and of function 22.
inline constexpr int32_t kFontStyleUnderline = 0x2;
inline constexpr int32_t kFontStyleItalic = 0x4;
inline constexpr int32_t kFontStyleBold = 0x8;
inline constexpr int32_t kFontStyleStrikeOut = 0x10;
// A font value without a colour.
inline constexpr uint32_t kFontValueNoColour = 0xFFFFFFFD;  // -3
// The size unit of a font value in points.
inline constexpr uint16_t kFontValueUnitPoints = 2;

struct STVMFontValue {
    LPCWSTR pFaceName = nullptr;
    int32_t nStyle = 0;
    double dSize = 0.0;
    int32_t nAngle = 0;  // degrees
    uint32_t nColour = kFontValueNoColour;
    uint8_t nCharSet = 1;
    uint16_t nSizeUnit = kFontValueUnitPoints;
    double dScale = 1.0;
    double dLetterSpacing = 0.0;
};
