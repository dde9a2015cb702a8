// Hue, saturation and lightness of colours, in doubles 0..1 or packed in one integer (hue in
// bits 0-7, saturation 8-15, lightness 16-23, each a byte standing for value / 255). The
// packed bytes are rounded and truncated exactly as below, so a colour does not always
// survive a round trip: callers rely on this arithmetic bit for bit.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"

// floor(x), plus 1 when the fraction is above 0.5 (exactly 0.5 rounds down).
int nRoundHalfDown(double x);
// One channel of an HSL to RGB conversion, t being the channel's hue.
double HueToChannel(double p, double q, double t);

// hsl = {hue, saturation, lightness}, each 0..1; the colour's high byte is ignored.
void RgbToHsl(ColourValue colour, double hsl[3]);
int32_t nRgbToHslPacked(ColourValue colour);
// Inputs 0..1; the answer is 0x00BBGGRR.
ColourValue nHslToRgb(double hue, double saturation, double lightness);
ColourValue nHslPackedToRgb(int32_t packed);

// The colour with its packed lightness (or saturation) byte replaced.
ColourValue nSetColourLightness(ColourValue colour, uint8_t lightness);
ColourValue nSetColourSaturation(ColourValue colour, uint8_t saturation);
