#include "draw/standard_palette16.h"

namespace {
constexpr RGBQUAD Rgb(BYTE red, BYTE green, BYTE blue) {
    return RGBQUAD{blue, green, red, 0};
}
}  // namespace

const RGBQUAD kStandardPalette16[16] = {
    Rgb(0, 0, 0),       Rgb(0, 0, 128),   Rgb(0, 128, 0),   Rgb(0, 128, 128),
    Rgb(128, 0, 0),     Rgb(128, 0, 128), Rgb(128, 128, 0), Rgb(128, 128, 128),
    Rgb(192, 192, 192), Rgb(0, 0, 255),   Rgb(0, 255, 0),   Rgb(0, 255, 255),
    Rgb(255, 0, 0),     Rgb(255, 0, 255), Rgb(255, 255, 0), Rgb(255, 255, 255),
};

int32_t nNearestStandardColour16(uint8_t red, uint8_t green, uint8_t blue) {
    // Above any distance of two colours: the first index always takes the lead.
    int32_t best = 16581376;
    int32_t bestIndex = 0;
    for (int32_t index = 0; index < 16; ++index) {
        const RGBQUAD& entry = kStandardPalette16[index];
        // Term by term, giving up as soon as the partial sum cannot win.
        const int32_t dr = int32_t{red} - entry.rgbRed;
        int32_t distance = dr * dr;
        if (distance >= best) continue;
        const int32_t dg = int32_t{green} - entry.rgbGreen;
        distance += dg * dg;
        if (distance >= best) continue;
        const int32_t db = int32_t{blue} - entry.rgbBlue;
        distance += db * db;
        if (distance >= best) continue;
        best = distance;
        bestIndex = index;
    }
    return bestIndex;
}
