// CFormatMask: the enabled-format bits of an image library. Every bit is set at construction
// (every format enabled); BMP, JPEG and GIF have no bit and are always tested.
#pragma once

#include <cstdint>

class CFormatMask {
public:
    static constexpr uint32_t kPhotoCd = 0x10;
    static constexpr uint32_t kPsd = 0x20;
    static constexpr uint32_t kTga = 0x40;
    static constexpr uint32_t kTiff = 0x80;
    static constexpr uint32_t kPng = 0x100;
    static constexpr uint32_t kIco = 0x200;
    static constexpr uint32_t kEmf = 0x400;
    static constexpr uint32_t kWmf = 0x800;
    static constexpr uint32_t kCursorAndBitmapArray = 0x2000;
    static constexpr uint32_t kPcx = 0x8000;
    // Also keeps "IBM" icon data from being taken for BMP.
    static constexpr uint32_t kIbmIcon = 0x10000;
    static constexpr uint32_t kSwf = 0x20000;
    static constexpr uint32_t kWebp = 0x40000;

    bool bIsSet(uint32_t bits) const { return (m_nBits & bits) == bits; }
    void Set(uint32_t bits) { m_nBits |= bits; }
    void Clear(uint32_t bits) { m_nBits &= ~bits; }
    uint32_t nGet() const { return m_nBits; }

    // The bit of a type id; 0 for the types without one (1, 2, 3, 12 and unknown ids).
    static uint32_t nBitOfType(int32_t typeId);

private:
    uint32_t m_nBits = 0xFFFFFFFF;
};
