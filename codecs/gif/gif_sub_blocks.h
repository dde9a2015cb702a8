// Reading GIF data sub-blocks (a length byte 1-255, then that many bytes; 0 ends them) from
// a file held in memory. Every read is bounded by the file's end.
#pragma once

#include <cstddef>
#include <cstdint>

class CGifSubBlocks {
public:
    CGifSubBlocks(const uint8_t* data, size_t size, size_t position)
        : m_pData(data), m_nSize(size), m_nPosition(position), m_nBlockEnd(position) {}

    // The next data byte; false at the terminator or the file's end.
    bool bNextByte(uint8_t* byte) {
        if (m_nPosition == m_nBlockEnd) {
            if (m_bEnded || m_nPosition >= m_nSize) return bStop();
            const size_t length = m_pData[m_nPosition++];
            if (length == 0) return bStop();
            m_nBlockEnd = m_nPosition + length;
            if (m_nBlockEnd > m_nSize) m_nBlockEnd = m_nSize;
            if (m_nPosition == m_nBlockEnd) return bStop();
        }
        *byte = m_pData[m_nPosition++];
        return true;
    }
    // Moves past the rest of the current sub-block and the sub-blocks up to the terminator.
    void SkipRest() {
        m_nPosition = m_nBlockEnd;
        while (!m_bEnded && m_nPosition < m_nSize) {
            const size_t length = m_pData[m_nPosition++];
            if (length == 0) break;
            m_nPosition = m_nPosition + length > m_nSize ? m_nSize : m_nPosition + length;
        }
        m_nBlockEnd = m_nPosition;
        m_bEnded = true;
    }
    size_t nGetPosition() const { return m_nPosition; }

private:
    bool bStop() {
        m_bEnded = true;
        return false;
    }

    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPosition;
    size_t m_nBlockEnd;
    bool m_bEnded = false;
};
