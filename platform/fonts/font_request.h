// What a caller asks of the font system: the fields of a logical font, in GDI's units. Every
// text path (GDI, GDI+, DirectWrite, Uniscribe) describes its fonts this way.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/logfont.h"

namespace qx::fonts {

// Character sets of the logical font (the byte values GDI uses).
inline constexpr uint8_t kAnsiCharset = 0;
inline constexpr uint8_t kDefaultCharset = 1;
inline constexpr uint8_t kSymbolCharset = 2;

// Weights below this are drawn from the regular face, at or above it from the bold face.
inline constexpr int kBoldThreshold = 600;
inline constexpr int kNormalWeight = 400;

// lfHeight 0 asks for the system's default size: a cell of this many pixels.
inline constexpr int kDefaultCellHeight = 16;

struct FontRequest {
    std::u16string face;  // empty: the default face for the pitch and family
    // GDI height units: negative = character (em) height, positive = cell height
    // (ascent + descent), 0 = the default size.
    int height = 0;
    int width = 0;        // average character width; 0 = the face's own proportions
    int escapement = 0;   // tenths of a degree, counter-clockwise
    int orientation = 0;  // tenths of a degree
    int weight = 0;       // 0 = normal (400)
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charSet = kDefaultCharset;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;

    static FontRequest FromLogFont(const LOGFONTW& logFont);
    LOGFONTW ToLogFont() const;

    int EffectiveWeight() const { return weight <= 0 ? kNormalWeight : weight; }
    bool operator==(const FontRequest&) const = default;
};

// GDI's quality byte: which ones ask for antialiased glyphs.
inline constexpr uint8_t kDefaultQuality = 0;
inline constexpr uint8_t kDraftQuality = 1;
inline constexpr uint8_t kProofQuality = 2;
inline constexpr uint8_t kNonAntialiasedQuality = 3;
inline constexpr uint8_t kAntialiasedQuality = 4;
inline constexpr uint8_t kClearTypeQuality = 5;
inline constexpr uint8_t kClearTypeNaturalQuality = 6;
// GDI draws without antialiasing unless the font asks for it.
inline bool bQualityAntialiased(uint8_t quality) {
    return quality == kAntialiasedQuality || quality == kClearTypeQuality ||
           quality == kClearTypeNaturalQuality;
}

struct FontRequestHash {
    size_t operator()(const FontRequest& request) const;
};

}  // namespace qx::fonts
