/*
 * Converts colours between RGB bytes and hue, saturation and lightness, and replaces one of the
 * latter in a colour. RgbToHsl and nHslToRgb work in doubles, and the packed functions wrap them
 * with one byte for each part. The two setters pack the colour, swap a byte and convert back, so
 * the rounding of the packed form can change a colour even when the byte stays the same.
 */
#include "draw/model/hsl.h"

#include <cmath>

namespace {

// Truncation toward zero to int, 0 for what int cannot hold (NaN included).
int nTruncate(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return 0;
    return static_cast<int>(x);
}

uint32_t nChannelByte(double channel) {
    // Truncates, and the mask wraps rather than clamps: 1.0 gives 255, but 1.01 gives 257 and so
    // 1. Channels must therefore lie in 0..1.
    return static_cast<uint32_t>(nTruncate(channel * 255.0)) & 0xFF;
}

double PackedPart(int32_t packed, int shift) {
    return static_cast<double>((static_cast<uint32_t>(packed) >> shift) & 0xFF) / 255.0;
}

}  // namespace

int nRoundHalfDown(double x) {
    const double whole = std::floor(x);
    int result = nTruncate(whole);
    // 2.5 stays 2 and 2.51 becomes 3. Since the start is the floor, -1.2 goes from -2 up to -1.
    if (x - whole > 0.5) ++result;
    return result;
}

double HueToChannel(double p, double q, double t) {
    // One turn is added or taken off at most, which is enough for the hue plus or minus a third
    // that nHslToRgb passes. The channel then climbs from p to q over the first sixth, stays at q
    // up to a half, falls back to p by two thirds and remains there.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (6 * t < 1) return p + (q - p) * 6 * t;
    if (2 * t < 1) return q;
    if (3 * t < 2) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

void RgbToHsl(ColourValue colour, double hsl[3]) {
    const double r = static_cast<double>(colour.nValue & 0xFF) / 255.0;
    const double g = static_cast<double>((colour.nValue >> 8) & 0xFF) / 255.0;
    const double b = static_cast<double>((colour.nValue >> 16) & 0xFF) / 255.0;

    double min = g < b ? g : b;
    if (min > r) min = r;
    double max = g > b ? g : b;
    if (r > max) max = r;

    const double d = max - min;
    const double l = (max + min) * 0.5;
    double hue = 0;
    double s = 0;
    // A grey has no spread between its channels; it keeps hue and saturation 0 and avoids the
    // divisions by d.
    if (d != 0) {
        s = l < 0.5 ? d / (max + min) : d / (2.0 - max - min);
        const double dR = ((max - r) / 6 + d * 0.5) / d;
        const double dG = ((max - g) / 6 + d * 0.5) / d;
        const double dB = ((max - b) / 6 + d * 0.5) / d;
        // Red first: a tie between red and another channel takes the red formula.
        if (r == max)
            hue = dB - dG;
        else if (g == max)
            hue = 1.0 / 3 + dR - dB;
        else
            hue = 2.0 / 3 + dG - dR;
        // Red formulas can go below zero: magenta (1, 0, 1) gives 1/2 - 2/3 = -1/6, which becomes
        // 5/6.
        if (hue < 0) hue += 1;
        if (hue > 1) hue -= 1;
    }
    hsl[0] = hue;
    hsl[1] = s;
    hsl[2] = l;
}

int32_t nRgbToHslPacked(ColourValue colour) {
    double hsl[3];
    RgbToHsl(colour, hsl);
    const uint32_t hue = static_cast<uint32_t>(nRoundHalfDown(hsl[0] * 255)) & 0xFF;
    // Saturation is truncated while hue and lightness are rounded. Pure blue packs to hue 170,
    // saturation 255 and lightness 127, the last from 127.5.
    const uint32_t saturation = static_cast<uint32_t>(nTruncate(hsl[1] * 255)) & 0xFF;
    const uint32_t lightness = static_cast<uint32_t>(nRoundHalfDown(hsl[2] * 255)) & 0xFF;
    return static_cast<int32_t>(hue | (saturation << 8) | (lightness << 16));
}

ColourValue nHslToRgb(double hue, double saturation, double lightness) {
    if (saturation == 0) {
        const uint32_t v = nChannelByte(lightness);
        return ColourValue(v | (v << 8) | (v << 16));
    }
    // q is the highest channel level and p the lowest, placed so that their mean is the lightness.
    const double q = lightness < 0.5 ? lightness * (1 + saturation)
                                     : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    const uint32_t red = nChannelByte(HueToChannel(p, q, hue + 1.0 / 3));
    const uint32_t green = nChannelByte(HueToChannel(p, q, hue));
    const uint32_t blue = nChannelByte(HueToChannel(p, q, hue - 1.0 / 3));
    return ColourValue(red | (green << 8) | (blue << 16));
}

ColourValue nHslPackedToRgb(int32_t packed) {
    return nHslToRgb(PackedPart(packed, 0), PackedPart(packed, 8), PackedPart(packed, 16));
}

ColourValue nSetColourLightness(ColourValue colour, uint8_t lightness) {
    const uint32_t packed = static_cast<uint32_t>(nRgbToHslPacked(colour));
    return nHslPackedToRgb(
        static_cast<int32_t>((packed & 0xFFFF) | (static_cast<uint32_t>(lightness) << 16)));
}

ColourValue nSetColourSaturation(ColourValue colour, uint8_t saturation) {
    // A grey packs with hue 0, so giving it saturation turns it reddish.
    const uint32_t packed = static_cast<uint32_t>(nRgbToHslPacked(colour));
    return nHslPackedToRgb(
        static_cast<int32_t>((packed & 0xFF00FF) | (static_cast<uint32_t>(saturation) << 8)));
}
