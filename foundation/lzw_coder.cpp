/*
 * Packs bytes into variable-width LZW codes and unpacks them again, each block starting with a
 * header that names its method and lengths. The encoder extends the current string while its hash
 * table knows it, then emits the code and adds the longer string. The decoder rebuilds the same
 * table from the codes alone, one entry behind, so both sides must add entries, widen codes and
 * reset at matching points. Input that is short or does not shrink, or for which no tables can be
 * allocated, is stored unpacked.
 */
#include "foundation/lzw_coder.h"

#include <cstring>
#include <memory>

#include "foundation/module_heap.h"

namespace {

constexpr uint32_t kHashSlots = 196613;  // a prime
constexpr uint32_t kProbeStep = 1019;
constexpr uint32_t kRatioCheckInterval = 10000;
constexpr uint32_t kSingleByteCodes = 256;
// The longest string a code can stand for: one byte per table entry, plus the repeated byte
// of a code that names the entry being made.
constexpr uint64_t kLongestString = CXLzwCoder::kCodeLimit - CXLzwCoder::kFirstStringCode + 2;

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

struct HeapFree {
    void operator()(void* block) const { qx::heap::Free(block); }
};

// No constructors or destructors run on the entries, so T has to be a plain integer-like type.
template <class T>
std::unique_ptr<T[], HeapFree> AllocTable(size_t entries) {
    return std::unique_ptr<T[], HeapFree>(static_cast<T*>(qx::heap::Alloc(entries * sizeof(T))));
}

// Decoder entries: prefix code in bits 16-31, string length in bits 8-15 (0: 256 or more),
// last byte in bits 0-7.
uint32_t EntryPrefix(uint32_t entry) {
    return entry >> 16;
}
uint32_t EntryLength(uint32_t entry) {
    return (entry >> 8) & 0xFF;
}
uint8_t EntryByte(uint32_t entry) {
    return static_cast<uint8_t>(entry);
}

}  // namespace

int32_t CXLzwCoder::nGetBlockLength(const void* header, uint32_t available) const {
    if (header == nullptr || available < 1) return -1;
    const auto* h = static_cast<const uint8_t*>(header);
    uint64_t length = 0;
    switch (h[0]) {
        case kMethodStored:
            if (available < kStoredHeaderSize) return -1;
            // The sum is made in 64 bits, since a length field near the 32-bit maximum would wrap
            // and pass the check below.
            length = uint64_t{ReadU32(h + 1)} + kStoredHeaderSize;
            break;
        case kMethodPackedOld:
        case kMethodPacked:
            if (available < kPackedHeaderSize) return -1;
            length = uint64_t{ReadU32(h + 1)} + kPackedHeaderSize;
            break;
        default:
            return -1;
    }
    // A stored block is checked like a packed one: its bytes are copied from behind the header.
    if (length > available || length > INT32_MAX) return -1;
    return static_cast<int32_t>(length);
}

// No available size is passed, so the caller must guarantee the bytes read: 5 for a stored block,
// 9 for a packed one.
int32_t CXLzwCoder::nGetUnpackedLength(const void* header) const {
    if (header == nullptr) return -1;
    const auto* h = static_cast<const uint8_t*>(header);
    uint32_t length = 0;
    switch (h[0]) {
        case kMethodStored:
            length = ReadU32(h + 1);
            break;
        case kMethodPackedOld:
        case kMethodPacked:
            length = ReadU32(h + 5);
            break;
        default:
            return -1;
    }
    return length > INT32_MAX ? -1 : static_cast<int32_t>(length);
}

uint64_t CXLzwCoder::nGetMostUnpacked(uint32_t packedBytes) {
    // Every code has at least 9 bits; trailing bits may form one more, shorter code. The
    // code at position i after a start or reset stands for at most i + 1 bytes.
    const uint64_t codes = uint64_t{packedBytes} * 8 / kFirstWidth + 1;
    if (codes <= kLongestString) return codes * (codes + 1) / 2;
    return kLongestString * (kLongestString + 1) / 2 + (codes - kLongestString) * kLongestString;
}

void CXLzwCoder::WriteHeader(uint8_t method, uint32_t packedLength) {
    m_pDestination[0] = method;
    if (method == kMethodStored) {
        WriteU32(m_pDestination + 1, m_nSourceLength);
    } else if (method == kMethodPackedOld || method == kMethodPacked) {
        // The packed length leaves out the header; nGetBlockLength adds it back.
        WriteU32(m_pDestination + 1, packedLength);
        WriteU32(m_pDestination + 5, m_nSourceLength);
        m_pDestination[9] = 0;
        m_pDestination[10] = 0;
    }
}

void CXLzwCoder::ResetTables(uint16_t* hashTable, uint32_t* stringTable, uint32_t* nextCode) {
    // Slot value 0 means free, which works because string codes start above the single-byte codes
    // 1 to 256.
    if (hashTable != nullptr) std::memset(hashTable, 0, kHashSlots * sizeof(uint16_t));
    for (uint32_t code = 1; code <= kSingleByteCodes; ++code)
        stringTable[code] = code - 1;
    m_nWidth = kFirstWidth;
    *nextCode = kFirstStringCode;
}

void CXLzwCoder::ResetDecoderTable(uint32_t* table, uint32_t* nextCode) {
    // Entry 0 ends every prefix chain, and the decoder's copy loop loads it after the first byte
    // of a string. Byte 0x61 gets code 98 and entry 0x161: no prefix, length 1, the byte itself.
    table[0] = 0;
    for (uint32_t code = 1; code <= kSingleByteCodes; ++code)
        table[code] = 1u << 8 | (code - 1);
    m_nWidth = kFirstWidth;
    *nextCode = kFirstStringCode;
}

void CXLzwCoder::PutCode(uint32_t code) {
    // Codes are packed from the lowest bit up. At width 9, code 98 writes byte 98 and leaves one
    // zero bit; code 99 then enters shifted by one and writes byte 198, leaving two bits. At most
    // 7 bits wait between calls.
    m_nBitAccumulator |= code << m_nPendingBits;
    m_nPendingBits += m_nWidth;
    while (m_nPendingBits >= 8) {
        m_pDestination[m_nOutputPosition++] = static_cast<uint8_t>(m_nBitAccumulator);
        m_nBitAccumulator >>= 8;
        m_nPendingBits -= 8;
        ++m_nCodeBytesWritten;
    }
}

void CXLzwCoder::GrowWidth(uint32_t nextCode) {
    // Called after each new entry. Assigning code 512 makes nextCode 513, and the next code is
    // written with 10 bits instead of 9.
    if (m_nWidth < kLastWidth && (1u << m_nWidth) < nextCode) ++m_nWidth;
}

int32_t CXLzwCoder::nWriteStored() {
    // Writing starts at the front of the destination, so this also replaces a packed attempt given
    // up halfway.
    WriteHeader(kMethodStored, 0);
    if (m_nSourceLength > 0)
        std::memcpy(m_pDestination + kStoredHeaderSize, m_pSource, m_nSourceLength);
    return static_cast<int32_t>(m_nSourceLength + kStoredHeaderSize);
}

// A full table is kept while it still improves the ratio; once it stops, start over.
void CXLzwCoder::CheckRatio(uint16_t* hashTable, uint32_t* stringTable, uint32_t* nextCode) {
    if (m_nCodeBytesWritten < m_nNextRatioCheck) return;
    // 10000 code bytes for 25000 input bytes give 0.6. If the next check finds 20000 for 45000,
    // the ratio has dropped to about 0.56 and the tables are reset. The byte counts run on over a
    // reset.
    const double ratio =
        1.0 - static_cast<double>(m_nCodeBytesWritten) / static_cast<double>(m_nInputConsumed);
    if (ratio > m_dLastRatio) {
        m_dLastRatio = ratio;
    } else {
        // The reset code must go out before the tables are cleared, because the decoder still
        // reads it at the old width.
        PutCode(kResetCode);
        ResetTables(hashTable, stringTable, nextCode);
        m_dLastRatio = 0.0;
    }
    m_nNextRatioCheck = m_nCodeBytesWritten + kRatioCheckInterval;
}

int32_t CXLzwCoder::nEncode() {
    const uint32_t n = m_nSourceLength;
    // The limit on n is tested before the cast to int32_t in the next operand, so nGetBound never
    // receives a negative length.
    if (m_pDestination == nullptr || (n > 0 && m_pSource == nullptr) ||
        n > static_cast<uint32_t>(INT32_MAX) - 7 ||
        m_nDestinationCapacity < static_cast<uint32_t>(nGetBound(static_cast<int32_t>(n))))
        return -1;
    if (n <= kLongestStoredInput) return nWriteStored();

    auto hash = AllocTable<uint16_t>(kHashSlots);
    auto strings = AllocTable<uint32_t>(kCodeLimit);
    if (!hash || !strings) return nWriteStored();  // still a valid block
    uint32_t next = 0;
    ResetTables(hash.get(), strings.get(), &next);
    m_nInputConsumed = 0;
    m_nCodeBytesWritten = 0;
    m_dLastRatio = 0.0;
    m_nNextRatioCheck = kRatioCheckInterval;
    m_nBitAccumulator = 0;
    m_nPendingBits = 0;
    // The header is written last, when the packed length is known; until then its room is skipped.
    m_nOutputPosition = kPackedHeaderSize;
    // Packed output reaching this position is no smaller than the stored block.
    const uint32_t storedLimit = n + 3;

    uint32_t position = 0;
    uint32_t current = m_pSource[0] + 1u;
    for (;;) {
        ++position;
        ++m_nInputConsumed;
        if (position >= n) break;
        const uint32_t byte = m_pSource[position];
        // A string is its prefix code and one more byte. Prefix 98 (byte 'a') followed by 'c'
        // gives key 98 << 16 | 99.
        const uint32_t key = current << 16 | byte;
        uint32_t slot = ((byte << 16) + current) % kHashSlots;
        uint32_t found = 0;
        for (uint32_t probe = 0;; ++probe) {
            // The step grows by one with every probe, so colliding strings part ways quickly.
            // Codes fit in 16 bits, so at most about a third of the slots is filled and the search
            // reaches a free one. On a miss, slot stays on that free place and the new entry goes
            // there.
            const uint16_t code = hash[slot];
            if (code == 0) break;
            if (strings[code] == key) {
                found = code;
                break;
            }
            slot = static_cast<uint32_t>((uint64_t{slot} + kProbeStep + probe) % kHashSlots);
        }
        if (found != 0) {
            current = found;
            continue;
        }
        // The longer string is unknown, so the code of its known part goes out and the unmatched
        // byte starts the next string.
        PutCode(current);
        if (m_nOutputPosition >= storedLimit) return nWriteStored();
        // A full table takes no more entries; coding goes on with the existing ones until
        // CheckRatio resets it.
        if (next == kCodeLimit) {
            CheckRatio(hash.get(), strings.get(), &next);
        } else {
            strings[next] = key;
            hash[slot] = static_cast<uint16_t>(next);
            ++next;
            GrowWidth(next);
        }
        current = byte + 1;
    }

    PutCode(current);
    if (m_nOutputPosition >= storedLimit) return nWriteStored();
    // No ratio check here: a reset right before the end code would leave the decoder
    // waiting for a first code. The last entry is never referenced, but the decoder makes
    // it too, so its width change must happen here as well.
    if (next < kCodeLimit) {
        strings[next] = current << 16 | 15;
        ++next;
        GrowWidth(next);
    }
    PutCode(kEndCode);
    // The last partial byte is filled up with zero bits.
    if (m_nPendingBits > 0) {
        m_pDestination[m_nOutputPosition++] = static_cast<uint8_t>(m_nBitAccumulator);
        m_nBitAccumulator = 0;
        m_nPendingBits = 0;
    }
    WriteHeader(kMethodPacked, m_nOutputPosition - kPackedHeaderSize);
    return static_cast<int32_t>(m_nOutputPosition);
}

// Answers 0 for an unknown method, the old packed method or a stored block too large for the
// destination, and -1 for a damaged block. An empty stored block also gives 0.
int32_t CXLzwCoder::nDecode() {
    if (m_pSource == nullptr || m_nSourceLength < 1) return -1;
    const uint8_t method = m_pSource[0];
    if (method != kMethodStored && method != kMethodPackedOld && method != kMethodPacked) return 0;
    const int32_t blockLength = nGetBlockLength(m_pSource, m_nSourceLength);
    if (blockLength < 0) return -1;
    if (method == kMethodPackedOld) return 0;
    if (method == kMethodStored) {
        const uint32_t n = ReadU32(m_pSource + 1);
        if (n > m_nDestinationCapacity) return 0;
        if (n > 0) std::memcpy(m_pDestination, m_pSource + kStoredHeaderSize, n);
        return static_cast<int32_t>(n);
    }
    return nDecodePacked(static_cast<uint32_t>(blockLength));
}

int32_t CXLzwCoder::nDecodePacked(uint32_t blockLength) {
    const uint32_t unpacked = ReadU32(m_pSource + 5);
    const uint32_t packed = blockLength - kPackedHeaderSize;
    // Rejects a header that claims more output than its packed bytes could produce, before a table
    // is allocated.
    if (unpacked > INT32_MAX || unpacked > nGetMostUnpacked(packed)) return -1;

    // Room for every code that fits behind the header, as 9-bit codes, plus the first codes.
    const uint64_t entries = uint64_t{packed} * 8 / kFirstWidth + kSingleByteCodes + 1;
    const uint32_t tableSize = entries < kCodeLimit ? static_cast<uint32_t>(entries) : kCodeLimit;
    auto table = AllocTable<uint32_t>(tableSize);
    if (!table) return -1;
    uint32_t next = 0;
    ResetDecoderTable(table.get(), &next);

    const uint8_t* in = m_pSource;
    uint32_t inPosition = kPackedHeaderSize;
    m_nBitAccumulator = 0;
    m_nPendingBits = 0;
    m_nDecodedCount = 0;
    // Zero bits left after the last byte count as padding; a remaining one bit still makes another
    // code.
    const auto exhausted = [&] { return inPosition >= blockLength && m_nBitAccumulator == 0; };
    const auto readCode = [&] {
        while (m_nPendingBits < m_nWidth && inPosition < blockLength) {
            m_nBitAccumulator |= static_cast<uint32_t>(in[inPosition++]) << m_nPendingBits;
            m_nPendingBits += 8;
        }
        const uint32_t code = m_nBitAccumulator & ((1u << m_nWidth) - 1);
        m_nBitAccumulator >>= m_nWidth;
        // At the end of the input fewer bits than the width may be left. The missing high bits
        // then read as zero, and the count stops at 0 instead of wrapping.
        m_nPendingBits = m_nPendingBits > m_nWidth ? m_nPendingBits - m_nWidth : 0;
        return code;
    };
    // Length and first byte of a string, by its prefix chain (prefixes always precede).
    const auto measure = [&](uint32_t code, uint32_t* first) {
        uint32_t length = 1;
        uint32_t entry = table[code];
        while (EntryPrefix(entry) != 0) {
            entry = table[EntryPrefix(entry)];
            ++length;
        }
        *first = EntryByte(entry);
        return length;
    };

    uint32_t previous = 0;
    bool firstCode = true;
    for (;;) {
        // At the start and after a reset no strings exist, so only a single-byte code is valid. It
        // adds no entry because there is no previous string to extend; this is why the decoder
        // runs one entry behind.
        if (firstCode) {
            if (exhausted()) return -1;
            const uint32_t code = readCode();
            if (code == kResetCode || code >= kEndCode) return -1;
            if (m_nDecodedCount < m_nDestinationCapacity)
                m_pDestination[m_nDecodedCount++] = static_cast<uint8_t>(code - 1);
            previous = code;
            firstCode = false;
            continue;
        }
        if (m_nDecodedCount >= unpacked || exhausted()) break;
        const uint32_t code = readCode();
        if (code == kResetCode) {
            ResetDecoderTable(table.get(), &next);
            firstCode = true;
            continue;
        }
        if (code == kEndCode) break;
        // A code not yet in the table stands for the entry about to be made: the previous string
        // plus its own first byte. For "aaa" the encoder emits 98 and then the first string code;
        // the decoder knows only 98, so it writes "a" and repeats the 'a'.
        const bool known = code < next;
        const uint32_t string = known ? code : previous;
        const uint32_t knownLength = EntryLength(table[string]);
        uint32_t first = 0;
        const uint32_t length = knownLength != 0 ? knownLength : measure(string, &first);
        const uint32_t total = length + (known ? 0 : 1);
        const bool fits = uint64_t{m_nDecodedCount} + total <= m_nDestinationCapacity;
        if (fits) {
            uint32_t entry = table[string];
            // The prefix chain yields the bytes from last to first, so the string is filled from
            // its end. Its first byte is then read back from the output.
            for (uint32_t i = length; i-- > 0;) {
                m_pDestination[m_nDecodedCount + i] = EntryByte(entry);
                entry = table[EntryPrefix(entry)];
            }
            first = m_pDestination[m_nDecodedCount];
        } else if (knownLength != 0) {
            measure(string, &first);
        }
        // The table never grows past its allocation, even for codes that crafted input adds
        // behind the last whole 9-bit code.
        if (next < tableSize) {
            const uint32_t previousLength = EntryLength(table[previous]);
            // The length field has 8 bits: 254 becomes 255, but after 255 it turns to 0 and stays
            // 0 for all longer strings, which measure then counts.
            const uint32_t newLength =
                previousLength == 0 || previousLength == 255 ? 0 : previousLength + 1;
            table[next] = previous << 16 | newLength << 8 | first;
            ++next;
            // Being one entry behind, the decoder widens when next reaches 512 where the encoder
            // does so at 513. Both therefore change width before the same code.
            if (m_nWidth < kLastWidth && next >= (1u << m_nWidth)) ++m_nWidth;
        }
        if (fits) {
            m_nDecodedCount += length;
            if (!known) m_pDestination[m_nDecodedCount++] = static_cast<uint8_t>(first);
        }
        // For a code that was not known, the entry just made becomes the previous string.
        previous = known ? code : next - 1;
    }
    // Truncated or overlong output is damage, not success.
    if (m_nDecodedCount != unpacked) return -1;
    return static_cast<int32_t>(unpacked);
}
