// A font's metrics in whole pixels, as GDI rounds them: the fields of TEXTMETRICW and the
// outline values that underline, strike-out and OUTLINETEXTMETRICW need.
#pragma once

#include <array>
#include <cstdint>

namespace qx::fonts {

// tmPitchAndFamily bits (TMPF_FIXED_PITCH is set for variable-pitch faces, as in GDI).
inline constexpr uint8_t kTmpfFixedPitch = 0x01;
inline constexpr uint8_t kTmpfVector = 0x02;
inline constexpr uint8_t kTmpfTrueType = 0x04;

struct FontMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;  // height - em height
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 400;
    int overhang = 0;
    int digitizedAspectX = 96;
    int digitizedAspectY = 96;
    char16_t firstChar = 0x20;
    char16_t lastChar = 0xFFFC;
    char16_t defaultChar = 0x1F;
    char16_t breakChar = 0x20;
    bool italic = false;
    bool underlined = false;
    bool struckOut = false;
    uint8_t pitchAndFamily = 0;
    uint8_t charSet = 0;

    // Outline values, pixels, y up from the baseline unless told.
    int emHeight = 0;  // pixels per em
    unsigned emSquare = 2048;
    int underlinePosition = 0;  // top of the underline, negative below the baseline
    int underlineThickness = 1;
    int strikeoutPosition = 0;
    int strikeoutSize = 1;
    int typoAscender = 0;
    int typoDescender = 0;  // negative
    int typoLineGap = 0;
    int xHeight = 0;
    int capHeight = 0;
    int macAscent = 0;
    int macDescent = 0;  // negative
    int macLineGap = 0;
    int bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;  // y up
    unsigned fsSelection = 0;
    std::array<uint8_t, 10> panose{};
};

}  // namespace qx::fonts
