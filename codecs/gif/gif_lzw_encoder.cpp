/*
 * Turns a frame's pixels into LZW codes, one pixel at a time. The current string is held only as
 * its code, m_nPrefix: EncodePixel extends it while the table knows prefix plus pixel, and
 * otherwise writes the code, stores the longer string and restarts from the pixel. OutputCode
 * packs codes into bytes, which AddByte gathers into sub-blocks. End must follow the last pixel,
 * since a string, some bits and a part-filled block may still be pending.
 */
#include "codecs/gif/gif_lzw_encoder.h"

namespace {

constexpr uint32_t kMaxCode = 4096;

}  // namespace

CGifLzwEncoder::CGifLzwEncoder(std::vector<uint8_t>& out, int32_t codeSize)
    : m_out(out),
      m_tables(std::make_unique<STTables>()),
      m_nInitialBits(uint32_t(codeSize) + 1),
      m_nBits(m_nInitialBits),
      m_nLargest((1u << m_nInitialBits) - 1),
      m_nClear(1u << codeSize),
      m_nEnd(m_nClear + 1),
      m_nNext(m_nClear + 2) {
    ClearTable();
    OutputCode(m_nClear);
}

void CGifLzwEncoder::ClearTable() {
    // Generation 0 marks slots never used, so the counter skips it; when it wraps after 65535 the
    // old marks must be wiped.
    if (++m_nGeneration == 0) {
        m_tables->fill(STSlot{0, 0, 0});
        m_nGeneration = 1;
    }
}

void CGifLzwEncoder::EncodePixel(uint8_t index) {
    if (m_bFirst) {
        m_bFirst = false;
        m_nPrefix = index;
        return;
    }
    STTables& t = *m_tables;
    const uint32_t key = (m_nPrefix << 8) | index;
    for (uint32_t slot = (key * 2654435761u) >> (32 - kSlotBits);;
         slot = (slot + 1) & (kSlots - 1)) {
        STSlot& entry = t[slot];
        if (entry.nGeneration != m_nGeneration) {
            OutputCode(m_nPrefix);
            if (m_nNext < kMaxCode) {
                entry = STSlot{key, static_cast<uint16_t>(m_nNext++), m_nGeneration};
            } else {
                ClearTable();
                m_nNext = m_nClear + 2;
                OutputCode(m_nClear);
                // The decoder reads the clear code at the old width, so the width drops only after
                // it is written.
                m_nBits = m_nInitialBits;
                m_nLargest = (1u << m_nInitialBits) - 1;
            }
            m_nPrefix = index;
            return;
        }
        if (entry.nKey == key) {
            m_nPrefix = entry.nCode;
            return;
        }
    }
}

void CGifLzwEncoder::OutputCode(uint32_t code) {
    m_nAccumulator |= code << m_nAccumulated;
    m_nAccumulated += m_nBits;
    while (m_nAccumulated >= 8) {
        AddByte(static_cast<uint8_t>(m_nAccumulator));
        m_nAccumulator >>= 8;
        m_nAccumulated -= 8;
    }
    // Tested before the caller adds its entry: with codeSize 2, m_nNext at 8 exceeds 7 and codes
    // widen from 3 to 4 bits.
    if (m_nNext > m_nLargest && m_nBits < 12) {
        ++m_nBits;
        m_nLargest = m_nBits == 12 ? kMaxCode : (1u << m_nBits) - 1;
    }
}

void CGifLzwEncoder::AddByte(uint8_t byte) {
    if (m_nBlockBytes == m_block.size()) FlushBlock();
    m_block[m_nBlockBytes++] = byte;
}

void CGifLzwEncoder::FlushBlock() {
    // An empty block would write length 0, which is the terminator.
    if (m_nBlockBytes == 0) return;
    m_out.push_back(static_cast<uint8_t>(m_nBlockBytes));
    m_out.insert(m_out.end(), m_block.begin(), m_block.begin() + m_nBlockBytes);
    m_nBlockBytes = 0;
}

void CGifLzwEncoder::End() {
    if (!m_bFirst) OutputCode(m_nPrefix);
    OutputCode(m_nEnd);
    if (m_nAccumulated > 0) AddByte(static_cast<uint8_t>(m_nAccumulator));
    m_nAccumulator = 0;
    m_nAccumulated = 0;
    FlushBlock();
    m_out.push_back(0);
}
