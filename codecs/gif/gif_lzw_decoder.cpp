/*
 * Decodes the LZW data of one GIF frame and hands the pixels to a sink in row pieces. CCodeReader
 * turns the sub-blocks' bytes into codes of growing width, bGifLzwDecode expands each code into a
 * string through its table, and CRowWriter spreads the strings over the rows in the order
 * GifRowOrder gives. The table grows by one entry per code after the first that follows a clear,
 * so codes must be handled strictly in sequence.
 */
#include "codecs/gif/gif_lzw_decoder.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int32_t kTableSize = 4096;
constexpr int32_t kMaxCodeSize = 12;

// Bits read least significant first; a code past the data is the end code.
class CCodeReader {
public:
    CCodeReader(CGifSubBlocks& blocks, int32_t endCode) : m_blocks(blocks), m_nEnd(endCode) {}

    int32_t nRead(int32_t codeSize) {
        // Codes have at most 12 bits, so at most 11 are left over before a byte is added and the
        // 32-bit buffer can't overflow. With 3-bit codes the byte 0x8C gives 4, then 1.
        while (m_nBits < codeSize) {
            uint8_t byte = 0;
            // Data that runs out thus ends the frame just as a real end code does.
            if (!m_blocks.bNextByte(&byte)) return m_nEnd;
            m_nBuffer |= uint32_t{byte} << m_nBits;
            m_nBits += 8;
        }
        const int32_t code = static_cast<int32_t>(m_nBuffer & ((1u << codeSize) - 1));
        m_nBuffer >>= codeSize;
        m_nBits -= codeSize;
        return code;
    }

private:
    CGifSubBlocks& m_blocks;
    int32_t m_nEnd;
    uint32_t m_nBuffer = 0;
    int32_t m_nBits = 0;
};

// Places decoded bytes into the frame's rows and discards what comes after the last row.
class CRowWriter {
public:
    CRowWriter(int32_t width, int32_t height, bool interlaced, IGifPixelSink& sink)
        : m_nWidth(width), m_rows(GifRowOrder(height, interlaced)), m_sink(sink) {}

    void Write(const uint8_t* bytes, int32_t count) {
        while (count > 0 && !bDone()) {
            // A string may run over row ends: 5 bytes at column 8 of a 10-pixel row become pieces
            // of 2 and 3.
            const int32_t take = std::min(count, m_nWidth - m_nColumn);
            m_sink.PutRow(m_rows[m_nRowsDone], bytes, take, m_nColumn);
            bytes += take;
            count -= take;
            m_nColumn += take;
            if (m_nColumn == m_nWidth) {
                m_nColumn = 0;
                ++m_nRowsDone;
            }
        }
    }
    bool bDone() const { return m_nRowsDone >= static_cast<int32_t>(m_rows.size()); }
    int32_t nRowsDone() const { return m_nRowsDone; }

private:
    int32_t m_nWidth;
    std::vector<int32_t> m_rows;
    IGifPixelSink& m_sink;
    int32_t m_nColumn = 0;
    int32_t m_nRowsDone = 0;
};

// Entry n is the string of prefix[n] followed by suffix[n]; first[n] holds its first byte, which
// saves a walk down the chain.
struct STTable {
    std::array<uint16_t, kTableSize> prefix;
    std::array<uint8_t, kTableSize> suffix;
    std::array<uint8_t, kTableSize> first;
    std::array<uint8_t, kTableSize> stack;
};

}  // namespace

// Height must not be negative. Interlaced, 10 rows come in the order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
std::vector<int32_t> GifRowOrder(int32_t height, bool interlaced) {
    std::vector<int32_t> rows;
    rows.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int32_t row = 0; row < height; ++row)
            rows.push_back(row);
        return rows;
    }
    static constexpr int32_t kPasses[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : kPasses) {
        for (int32_t row = pass[0]; row < height; row += pass[1])
            rows.push_back(row);
    }
    return rows;
}

// True means the frame is usable, not complete: an end code is accepted after any number of rows,
// and the sink may have had rows before a false.
bool bGifLzwDecode(CGifSubBlocks& blocks, int32_t minCodeSize, int32_t width, int32_t height,
                   bool interlaced, IGifPixelSink& sink) {
    // Above 11 the clear and end codes fall at or past the table's end.
    if (minCodeSize < 1 || minCodeSize > 11 || width <= 0 || height <= 0) return false;
    const int32_t clear = 1 << minCodeSize;
    const int32_t end = clear + 1;
    auto table = std::make_unique<STTable>();
    for (int32_t i = 0; i < 256; ++i) {
        table->prefix[i] = 0xFFFF;
        table->suffix[i] = static_cast<uint8_t>(i);
        table->first[i] = static_cast<uint8_t>(i);
    }
    CCodeReader reader(blocks, end);
    CRowWriter writer(width, height, interlaced, sink);
    // One bit more than the roots need, as the clear and end codes follow them. A minimum of 2
    // gives clear 4, end 5, first free entry 6 and 3-bit codes.
    int32_t codeSize = minCodeSize + 1;
    int32_t next = end + 1;
    // A code not in the table ends the frame; so much damage is only tolerated at the end.
    const auto endsWell = [&] { return writer.nRowsDone() >= height - 1; };
    const auto read = [&] {
        // The width grows once the next entry no longer fits: at entry 8 codes go from 3 to 4
        // bits. It stops at 12.
        if (next >= (1 << codeSize) && codeSize < kMaxCodeSize) ++codeSize;
        return reader.nRead(codeSize);
    };

    int32_t code = reader.nRead(codeSize);
    // Codes ahead of the first clear are dropped. The loop ends even without a clear, since
    // exhausted data reads as the end code.
    while (code != clear) {
        if (code == end) return true;
        code = reader.nRead(codeSize);
    }
    int32_t previous = -1;
    while (true) {
        if (code == clear) {
            // Old entries stay in memory but can't be reached, because codes above next are
            // refused.
            next = end + 1;
            codeSize = minCodeSize + 1;
            code = reader.nRead(codeSize);
            if (code == end) return true;
            if (code == clear) continue;
            // Only a root may follow a clear: anything else would chain into stale entries.
            if (code > clear) return endsWell();
            const uint8_t byte = static_cast<uint8_t>(code);
            writer.Write(&byte, 1);
            previous = code;
        } else {
            // The string is built backwards on the stack; chains always point to lower codes,
            // and the walk is bounded by the stack all the same.
            int32_t top = kTableSize;
            int32_t walk = code;
            // The code names the entry about to be made: the previous string plus its own first
            // byte. After root 1, code 6 in the example of 3-bit codes stands for 1, 1.
            if (code == next) {
                if (previous < 0) return false;
                table->stack[--top] = table->first[previous];
                walk = previous;
            }
            while (walk >= clear) {
                if (top == 0) return false;
                table->stack[--top] = table->suffix[walk];
                walk = table->prefix[walk];
            }
            if (top == 0) return false;
            table->stack[--top] = static_cast<uint8_t>(walk);
            writer.Write(table->stack.data() + top, kTableSize - top);
            if (next == kTableSize) return writer.bDone();
            table->prefix[next] = static_cast<uint16_t>(previous);
            // The walk has ended on the first byte of the current string, and this byte completes
            // the entry begun by the previous one.
            table->suffix[next] = static_cast<uint8_t>(walk);
            table->first[next] = table->first[previous];
            ++next;
            previous = code;
        }
        if (writer.bDone()) return true;
        code = read();
        if (code == end) return true;
        // Equal to next is still valid, as handled above. Beyond it the data is damaged: a frame
        // of 100 rows passes with 99 complete ones.
        if (code > next) return endsWell();
    }
}
