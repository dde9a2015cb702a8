/*
 * Copies a logical font field by field between GDI's LOGFONTW and FontRequest, and hashes a
 * request for use as a key. A field added to the request needs handling in both conversions, and
 * in the hash if it should help spread keys.
 */
#include "platform/fonts/font_request.h"

#include <algorithm>
#include <functional>

namespace qx::fonts {

FontRequest FontRequest::FromLogFont(const LOGFONTW& logFont) {
    FontRequest request;
    size_t length = 0;
    // The bound also stops at a name that fills the array with no terminator.
    while (length < LF_FACESIZE && logFont.lfFaceName[length] != u'\0')
        ++length;
    request.face.assign(logFont.lfFaceName, length);
    request.height = logFont.lfHeight;
    request.width = logFont.lfWidth;
    request.escapement = logFont.lfEscapement;
    request.orientation = logFont.lfOrientation;
    request.weight = logFont.lfWeight;
    request.italic = logFont.lfItalic != 0;
    request.underline = logFont.lfUnderline != 0;
    request.strikeOut = logFont.lfStrikeOut != 0;
    request.charSet = logFont.lfCharSet;
    request.outPrecision = logFont.lfOutPrecision;
    request.clipPrecision = logFont.lfClipPrecision;
    request.quality = logFont.lfQuality;
    request.pitchAndFamily = logFont.lfPitchAndFamily;
    return request;
}

LOGFONTW FontRequest::ToLogFont() const {
    LOGFONTW logFont{};
    logFont.lfHeight = height;
    logFont.lfWidth = width;
    logFont.lfEscapement = escapement;
    logFont.lfOrientation = orientation;
    logFont.lfWeight = weight;
    logFont.lfItalic = italic ? 1 : 0;
    logFont.lfUnderline = underline ? 1 : 0;
    logFont.lfStrikeOut = strikeOut ? 1 : 0;
    logFont.lfCharSet = charSet;
    logFont.lfOutPrecision = outPrecision;
    logFont.lfClipPrecision = clipPrecision;
    logFont.lfQuality = quality;
    logFont.lfPitchAndFamily = pitchAndFamily;
    // Leaves one unit for the terminator, which the zero-initialised struct supplies. Longer names
    // are cut, so they do not survive a round trip.
    size_t length = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.data(), length, logFont.lfFaceName);
    return logFont;
}

size_t FontRequestHash::operator()(const FontRequest& request) const {
    size_t hash = std::hash<std::u16string>()(request.face);
    // Folds in the running hash, so order counts: swapping height and width normally changes the
    // result.
    auto mix = [&hash](long value) {
        hash ^= std::hash<long>()(value) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    };
    mix(request.height);
    mix(request.width);
    mix(request.escapement);
    mix(request.orientation);
    mix(request.weight);
    mix((request.italic ? 1 : 0) | (request.underline ? 2 : 0) | (request.strikeOut ? 4 : 0));
    // Gives each byte its own eight bits: charSet 1 with quality 5 contributes 1 + 1280 = 1281.
    // The shift by 32 needs a 64-bit long.
    mix(request.charSet | (request.quality << 8) | (request.pitchAndFamily << 16) |
        (long(request.outPrecision) << 24) | (long(request.clipPrecision) << 32));
    return hash;
}

}  // namespace qx::fonts
