/*
 * Compares font descriptions and fills a Windows LOGFONT from one. SetPitchAndFamily splits a
 * packed byte into the small codes kept here and ToLogFont maps the codes back, so both must use
 * the same numbering. For example, 0x31 becomes pitch 1 and family 2, which ToLogFont packs into
 * 0x31 again. The font size takes no part in either the comparison or the LOGFONT.
 */
#include "draw/model/font_desc.h"

#include <cstring>

#include "platform/win32/logfont.h"

namespace {

bool bSameText(const CXString& a, const CXString& b) {
    const int32_t length = a.nGetLength();
    if (length != b.nGetLength()) return false;
    // An empty name is settled by its length, so memcmp never sees its text pointer. The match is
    // on code units, so case matters.
    return length == 0 || std::memcmp(a.pGetText(), b.pGetText(),
                                      static_cast<size_t>(length) * sizeof(WCHAR)) == 0;
}

LONG nTenthsOfDegree(double angle) {
    const double tenths = angle * 10;
    // NaN fails this test as well and gives 0. An angle of 12.34 makes 123.4 tenths, which the
    // cast cuts to 123.
    if (!(tenths > -2147483649.0 && tenths < 2147483648.0)) return 0;
    return static_cast<LONG>(tenths);
}

}  // namespace

CFontDesc& CFontDesc::Assign(const CFontDesc& other) {
    if (&other != this) *this = other;
    return *this;
}

// The doubles are compared exactly, without a tolerance, so a description with a NaN in one of
// them does not even equal itself.
bool CFontDesc::bEquals(const CFontDesc& other) const {
    return bSameText(sFaceName, other.sFaceName) && bSameText(sAltFaceNames, other.sAltFaceNames) &&
           nWeight == other.nWeight && nCharSet == other.nCharSet && nQuality == other.nQuality &&
           nFamily == other.nFamily && nPitch == other.nPitch && nItalic == other.nItalic &&
           nUnderline == other.nUnderline && nStrikeOut == other.nStrikeOut &&
           nReserved == other.nReserved && dLetterSpacing == other.dLetterSpacing &&
           dScale == other.dScale && dWidthFactor == other.dWidthFactor && dAngle == other.dAngle;
}

void CFontDesc::SetPitchAndFamily(uint8_t pitchAndFamily) {
    // The whole low nibble has to match: 0x09 gives 0, although its lowest bit is that of
    // FIXED_PITCH.
    switch (pitchAndFamily & 0x0F) {
        case FIXED_PITCH:
            nPitch = 1;
            break;
        case VARIABLE_PITCH:
            nPitch = 2;
            break;
        default:
            nPitch = 0;
            break;
    }
    switch (pitchAndFamily & 0xF0) {
        case FF_ROMAN:
            nFamily = 3;
            break;
        case FF_SWISS:
            nFamily = 5;
            break;
        case FF_MODERN:
            nFamily = 2;
            break;
        case FF_SCRIPT:
            nFamily = 4;
            break;
        case FF_DECORATIVE:
            nFamily = 1;
            break;
        default:
            nFamily = 0;
            break;
    }
}

void CFontDesc::ToLogFont(LOGFONTW* out) const {
    std::memset(static_cast<void*>(out), 0, sizeof(LOGFONTW));
    const int32_t length = sFaceName.nGetLength();
    // One place is kept for the terminator: LF_FACESIZE is 32, so a name of 40 characters is cut
    // to 31 and the zero goes to index 31.
    const int32_t copied = length < LF_FACESIZE - 1 ? length : LF_FACESIZE - 1;
    std::memcpy(out->lfFaceName, sFaceName.pGetText(), static_cast<size_t>(copied) * sizeof(WCHAR));
    out->lfFaceName[copied] = 0;

    out->lfWeight = nWeight;
    out->lfItalic = static_cast<BYTE>(nItalic);
    out->lfUnderline = static_cast<BYTE>(nUnderline);
    out->lfStrikeOut = static_cast<BYTE>(nStrikeOut);
    out->lfCharSet = static_cast<BYTE>(nCharSet);
    out->lfQuality = static_cast<BYTE>(nQuality);
    out->lfEscapement = out->lfOrientation = nTenthsOfDegree(dAngle);

    BYTE pitch = DEFAULT_PITCH;
    if (nPitch == 1) pitch = FIXED_PITCH;
    if (nPitch == 2) pitch = VARIABLE_PITCH;
    static constexpr BYTE kFamilies[] = {FF_DONTCARE, FF_DECORATIVE, FF_MODERN,
                                         FF_ROMAN,    FF_SCRIPT,     FF_SWISS};
    // The family code is the index into the table, so the table's order must follow the codes. The
    // range test keeps other values from reading outside it.
    const BYTE family = nFamily >= 1 && nFamily <= 5 ? kFamilies[nFamily] : FF_DONTCARE;
    out->lfPitchAndFamily = static_cast<BYTE>(pitch | family);
}
