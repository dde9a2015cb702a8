/*
 * Stores draw parameters in a serial buffer and reads them back from four record lengths. The
 * writer goes through the public getters, while the reader sets the fields directly. It first
 * fetches the whole block into a local array, so a failed read leaves the parameters untouched,
 * then decodes in field order and finally replaces some stored values and derives the scaled flag.
 * The current frame is not part of the record.
 */
#include "draw/model/draw_params_record.h"

#include <bit>

namespace {

// Bytes after the version word, by version.
constexpr uint32_t kVersion9Bytes = 40;
// Each version extends the one before: 40 + 4 (colour) = 44, + 24 (two doubles, two words) = 68, +
// 16 (four words) = 84. The version word brings the last to 88.
constexpr uint32_t kVersion10Bytes = 44;
constexpr uint32_t kVersion11Bytes = 68;
constexpr uint32_t kVersion12Bytes = 84;
constexpr uint32_t kFirstVersionWord = 10;

// Shifting out the low byte first fixes the byte order whatever the host's, and bit_cast keeps the
// exact bit pattern.
void WriteDouble(CXSerialBuffer& buffer, double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    BYTE bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<BYTE>(bits >> (8 * i));
    buffer.Write(bytes, 8);
}

// Decodes little-endian fields one after another. Each call moves the offset, so the order of
// calls is the record layout; there is no bounds check, so the caller must ask only for fields
// within the bytes it has read.
class CFieldReader {
public:
    explicit CFieldReader(const BYTE* bytes) : m_pBytes(bytes) {}
    int32_t nWord() { return static_cast<int32_t>(nUnsigned()); }
    uint32_t nUnsigned() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(m_pBytes[m_nOffset + i]) << (8 * i);
        m_nOffset += 4;
        return value;
    }
    double dDouble() {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<uint64_t>(m_pBytes[m_nOffset + i]) << (8 * i);
        m_nOffset += 8;
        return std::bit_cast<double>(bits);
    }

private:
    const BYTE* m_pBytes;
    uint32_t m_nOffset = 0;
};

}  // namespace

CXSerialBuffer& WriteDrawParams(CXSerialBuffer& buffer, const CDrawParams* params) {
    if (params == nullptr) return buffer;
    POINT point = {0, 0};
    params->GetPoint(&point);
    ColourValue colour;
    params->GetTransparentColour(&colour);
    double scaleX = 1.0;
    double scaleY = 1.0;
    params->GetScale(&scaleX, &scaleY);
    buffer.WriteDword(kDrawParamsRecordVersion)
        .WriteDword(params->nGetDisplayFlags())
        .WriteDword(static_cast<uint32_t>(params->nGetTransparencyMode()))
        .WriteDword(static_cast<uint32_t>(params->nGetFrameColumns()))
        .WriteDword(static_cast<uint32_t>(params->nGetFrameRows()))
        .WriteDword(static_cast<uint32_t>(params->nGetSourceInset()))
        .WriteDword(static_cast<uint32_t>(params->nGetValue24()))
        .WriteDword(static_cast<uint32_t>(point.x))
        .WriteDword(static_cast<uint32_t>(point.y))
        .WriteDword(static_cast<uint32_t>(params->nGetMirrorX()))
        .WriteDword(static_cast<uint32_t>(params->nGetMirrorY()))
        .WriteDword(colour.nValue);
    // The doubles start at byte 48, after twelve words.
    WriteDouble(buffer, scaleX);
    WriteDouble(buffer, scaleY);
    buffer.WriteDword(static_cast<uint32_t>(params->nGetTileColumns()))
        .WriteDword(static_cast<uint32_t>(params->nGetTileRows()))
        .WriteDword(static_cast<uint32_t>(params->nGetValue72()))
        .WriteDword(static_cast<uint32_t>(params->nGetValue76()))
        .WriteDword(static_cast<uint32_t>(params->nGetValue80()))
        .WriteDword(static_cast<uint32_t>(params->nGetValue84()));
    return buffer;
}

CXSerialBuffer& ReadDrawParams(CXSerialBuffer& buffer, CDrawParams* params) {
    if (params == nullptr) return buffer;
    const uint32_t start = buffer.nGetCursorOffset();
    uint32_t word = 0;
    buffer.ReadDword(&word);
    // Stays in force for 12 and for higher version words too.
    uint32_t bytes = kVersion12Bytes;
    if (word < kFirstVersionWord) {
        // No version word: the unversioned form starts with the display flags.
        buffer.SeekClamped(start, CXSerialBuffer::kSeekFromStart);
        bytes = kVersion9Bytes;
    } else if (word == 10) {
        bytes = kVersion10Bytes;
    } else if (word == 11) {
        bytes = kVersion11Bytes;
    }
    // Sized for the longest form, so the shorter ones fit as well.
    BYTE raw[kVersion12Bytes];
    if (!buffer.Read(raw, bytes)) return buffer;

    CFieldReader in(raw);
    CDrawParams& p = *params;
    p.m_nDisplayFlags = in.nUnsigned();
    p.m_nTransparencyMode = in.nWord();
    // Clamped as SetFrameGrid does: later code divides by the grid.
    p.m_nFrameColumns = CDrawParams::nClampFrameGrid(in.nWord());
    p.m_nFrameRows = CDrawParams::nClampFrameGrid(in.nWord());
    p.m_nSourceInset = in.nWord();
    p.m_nValue24 = in.nWord();
    p.m_point.x = in.nWord();
    p.m_point.y = in.nWord();
    p.m_nMirrorX = in.nWord();
    p.m_nMirrorY = in.nWord();
    // The sections are cumulative: with 44 bytes the colour is read, but the scale, tile limits
    // and later values keep what they held.
    if (bytes >= kVersion10Bytes) p.m_transparentColour = ColourValue(in.nUnsigned());
    if (bytes >= kVersion11Bytes) {
        p.m_dScaleX = in.dDouble();
        p.m_dScaleY = in.dDouble();
        p.m_nTileColumns = in.nWord();
        p.m_nTileRows = in.nWord();
    }
    if (bytes >= kVersion12Bytes) {
        p.m_nValue72 = in.nWord();
        p.m_nValue76 = in.nWord();
        p.m_nValue80 = in.nWord();
        p.m_nValue84 = in.nWord();
    }

    if (p.m_nDisplayFlags == 0) p.m_nDisplayFlags = CDrawParams::kModeNatural;
    // The whole word is replaced, option bits included: 0x100FF becomes 1.
    if ((p.m_nDisplayFlags & CDrawParams::kModeMask) == 255)
        p.m_nDisplayFlags = CDrawParams::kModeNatural;
    if (p.m_nTransparencyMode == 0) p.m_nTransparencyMode = CDrawParams::kTransparencyImage;
    // The flag is not stored, so it is derived as in bSetScale. Shorter records leave both the
    // scale and the flag alone.
    if (bytes >= kVersion11Bytes) p.m_nScaled = (p.m_dScaleX != 1.0 || p.m_dScaleY != 1.0) ? 1 : 0;
    return buffer;
}
