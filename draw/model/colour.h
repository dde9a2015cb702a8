// ColourValue: the module's 32-bit colour. A plain 0x00BBGGRR colour (the COLORREF layout) or
// one of a few special codes: not given, none (transparent) and the system colours.
// PackedColour: the four bytes B, G, R, A handed to the back-ends.
#pragma once

#include <cstdint>

#include "platform/win32/user_colours.h"

// What a colour argument holds when the caller gave none; the receiver uses its own default.
inline constexpr uint32_t kColourNotGiven = 0xFBADC0DE;
// The two transparent colours: nothing is painted.
inline constexpr uint32_t kColourNone = 0xFF000000;
inline constexpr uint32_t kColourNoneAllBits = 0xFFFFFFFF;
// Resolves like the transparent colours but is not one of them for bIsTransparentColour.
inline constexpr uint32_t kColourNoneResolving = 0xFF000001;
// What resolution answers for a colour that paints nothing.
inline constexpr COLORREF kResolvedNone = 0xFFFFFFFF;
// The PALETTERGB flag of a COLORREF.
inline constexpr uint32_t kPaletteRgbFlag = 0x02000000;

struct ColourValue {
    uint32_t nValue = kColourNotGiven;

    constexpr ColourValue() = default;
    constexpr ColourValue(uint32_t value) : nValue(value) {}  // NOLINT: a colour is its word

    constexpr uint32_t nHighByte() const { return nValue >> 24; }
    friend constexpr bool operator==(ColourValue, ColourValue) = default;
};
static_assert(sizeof(ColourValue) == 4);

// Byte order of a 32-bit B, G, R, A pixel.
struct PackedColour {
    uint8_t nBlue = 0;
    uint8_t nGreen = 0;
    uint8_t nRed = 0;
    uint8_t nAlpha = 0;
};
static_assert(sizeof(PackedColour) == 4);

// Black for the whole run: the default colour of pens, brushes, formats and borders.
extern ColourValue gDefaultColour;
// kPaletteRgbFlag while the image library has a palette in use, else 0. A plain word: written
// by the image library's palette operation, read without a lock when GDI colours are made.
extern uint32_t gPaletteColourFlag;

// True exactly for the two transparent colours (not for kColourNoneResolving). Null: false.
bool bIsTransparentColour(const ColourValue* colour);
