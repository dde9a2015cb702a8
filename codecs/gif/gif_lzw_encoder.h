// The GIF LZW encoder: pixel indexes into codes, packed least significant bit first into
// data sub-blocks of up to 255 bytes. Strings are found in an open-addressed hash table; when
// the code table is full the encoder starts over with a clear code.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CGifLzwEncoder {
public:
    // Appends the sub-blocks to `out`; `codeSize` is the minimum code size (2 to 8).
    CGifLzwEncoder(std::vector<uint8_t>& out, int32_t codeSize);

    void EncodePixel(uint8_t index);
    // The last string, the end code and the block terminator.
    void End();

private:
    void OutputCode(uint32_t code);
    void AddByte(uint8_t byte);
    void FlushBlock();
    void ClearTable();

    // Twice the codes, so that probes stay short; a slot is in use when it carries the
    // current generation, so that a clear code needs no clearing of the table.
    static constexpr uint32_t kSlotBits = 13;
    static constexpr uint32_t kSlots = 1u << kSlotBits;
    struct STSlot {
        uint32_t nKey;  // prefix << 8 | suffix
        uint16_t nCode;
        uint16_t nGeneration;
    };
    using STTables = std::array<STSlot, kSlots>;

    std::vector<uint8_t>& m_out;
    std::unique_ptr<STTables> m_tables;
    uint16_t m_nGeneration = 0;
    uint32_t m_nInitialBits;
    uint32_t m_nBits;
    uint32_t m_nLargest;
    uint32_t m_nClear;
    uint32_t m_nEnd;
    uint32_t m_nNext;
    bool m_bFirst = true;
    uint32_t m_nPrefix = 0;
    uint32_t m_nAccumulator = 0;
    uint32_t m_nAccumulated = 0;
    std::array<uint8_t, 255> m_block{};
    uint32_t m_nBlockBytes = 0;
};
