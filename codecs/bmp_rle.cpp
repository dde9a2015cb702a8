/*
 * Expands RLE8 and RLE4 data into rows supplied by the caller. Both entry points share one command
 * loop, which decodes byte pairs and handles row changes and deltas, while their own run and
 * literal lambdas write pixels and advance x. A command that does not fit stops the expansion with
 * false, leaving earlier pixels in place. Skipped pixels are not written, so they keep what the
 * rows held before.
 */
#include "codecs/bmp_rle.h"

namespace {

// Reads the encoded bytes with a bounds check on every access.
class CRleReader {
public:
    CRleReader(const uint8_t* data, uint64_t length) : m_pData(data), m_nLength(length) {}
    // The position never passes the length, because callers check before they advance, so the
    // subtraction cannot wrap.
    bool bHas(uint64_t count) const { return m_nLength - m_nPosition >= count; }
    uint8_t nNext() { return m_pData[m_nPosition++]; }
    const uint8_t* pHere() const { return m_pData + m_nPosition; }
    void Skip(uint64_t count) { m_nPosition += count; }

private:
    const uint8_t* m_pData;
    uint64_t m_nLength;
    uint64_t m_nPosition = 0;
};

// Where the expansion stands: x (bytes for RLE8, pixels for RLE4) and the row from the bottom.
struct STCursor {
    int64_t x = 0;
    int64_t row = 0;
};

// A run of `count` units from the cursor must start on an existing row and end within `limit`.
bool bRunFits(const STRleTarget& target, const STCursor& cursor, int64_t count, int64_t limit) {
    return cursor.row >= 0 && cursor.row < target.nHeight && cursor.x >= 0 &&
           cursor.x + count <= limit;
}

void PutNibble(const STRleTarget& target, const STCursor& cursor, int64_t x, uint8_t value) {
    uint8_t& byte = target.pRows[cursor.row * target.nStride + x / 2];
    if (x % 2 == 0) {
        // Assigning clears the low nibble, which loses nothing: x only grows within a row, so the
        // odd pixel comes later and is merged in.
        byte = static_cast<uint8_t>(value << 4);
    } else {
        byte = static_cast<uint8_t>(byte | (value & 0x0F));
    }
}

// Shared command loop; `run` and `literal` write the pixels of one command.
template <typename TRun, typename TLiteral>
bool bExpand(const uint8_t* data, uint64_t length, TRun run, TLiteral literal) {
    CRleReader reader(data, length);
    STCursor cursor;
    while (reader.bHas(2)) {
        const uint8_t first = reader.nNext();
        const uint8_t second = reader.nNext();
        if (first > 0) {
            if (!run(cursor, first, second)) return false;
            continue;
        }
        switch (second) {
            case 0:  // end of line
                ++cursor.row;
                cursor.x = 0;
                break;
            case 1:  // end of bitmap
                return true;
            case 2:  // delta
                if (!reader.bHas(2)) return false;
                // Deltas only move forward and are not checked here; a position outside the
                // picture is refused when the next run or literal tries to write.
                cursor.x += reader.nNext();
                cursor.row += reader.nNext();
                break;
            default:
                if (!literal(cursor, second, reader)) return false;
                break;
        }
    }
    // Data that ends without an end-of-bitmap command returns false, though the rows keep
    // everything written.
    return false;
}

}  // namespace

bool bExpandRle8Into(const STRleTarget& target, const uint8_t* data, uint64_t length) {
    auto run = [&](STCursor& cursor, uint8_t count, uint8_t value) {
        // The limit is the stride, not the width, so a run may spill into the row's padding bytes
        // but not into the next row.
        if (!bRunFits(target, cursor, count, target.nStride)) return false;
        uint8_t* out = target.pRows + cursor.row * target.nStride + cursor.x;
        for (uint8_t i = 0; i < count; ++i)
            out[i] = value;
        cursor.x += count;
        return true;
    };
    auto literal = [&](STCursor& cursor, uint8_t count, CRleReader& reader) {
        const uint64_t padded = count + (count & 1u);
        if (!reader.bHas(count) || !bRunFits(target, cursor, count, target.nStride)) return false;
        uint8_t* out = target.pRows + cursor.row * target.nStride + cursor.x;
        const uint8_t* in = reader.pHere();
        for (uint8_t i = 0; i < count; ++i)
            out[i] = in[i];
        // Literals are padded to an even length, so 3 bytes take 4; if the last pad byte is
        // missing, only the data is skipped.
        reader.Skip(reader.bHas(padded) ? padded : count);
        cursor.x += count;
        return true;
    };
    return length != 0 && bExpand(data, length, run, literal);
}

bool bExpandRle4Into(const STRleTarget& target, const uint8_t* data, uint64_t length) {
    auto run = [&](STCursor& cursor, uint8_t count, uint8_t value) {
        if (!bRunFits(target, cursor, count, target.nWidth)) return false;
        for (uint8_t i = 0; i < count; ++i) {
            // The two nibbles alternate, high first: count 3 with value 0x12 gives pixels 1, 2, 1.
            PutNibble(target, cursor, cursor.x + i, i % 2 == 0 ? value >> 4 : value & 0x0F);
        }
        cursor.x += count;
        return true;
    };
    auto literal = [&](STCursor& cursor, uint8_t count, CRleReader& reader) {
        // Two pixels share a byte, so 5 pixels need 3 bytes, padded to 4.
        const uint64_t bytes = (count + 1u) / 2;
        const uint64_t padded = bytes + (bytes & 1u);
        if (!reader.bHas(bytes) || !bRunFits(target, cursor, count, target.nWidth)) return false;
        const uint8_t* in = reader.pHere();
        for (uint8_t i = 0; i < count; ++i) {
            const uint8_t byte = in[i / 2];
            PutNibble(target, cursor, cursor.x + i, i % 2 == 0 ? byte >> 4 : byte & 0x0F);
        }
        reader.Skip(reader.bHas(padded) ? padded : bytes);
        cursor.x += count;
        return true;
    };
    return length != 0 && bExpand(data, length, run, literal);
}
