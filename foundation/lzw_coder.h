// CXLzwCoder: encodes a byte run into one self-describing block and back. A block is stored
// (method 0: a 5-byte header and the bytes as they are) or packed (method 4: an 11-byte
// header and an adaptive LZW code stream of 9- to 16-bit codes, least significant bit first).
//
// Stored header: u8 0, u32 length. Packed header: u8 4, u32 packed length, u32 unpacked
// length, u16 0. Method 2 has the packed header layout and decodes to nothing.
#pragma once

#include <cstdint>

class CXLzwCoder {
public:
    static constexpr uint8_t kMethodStored = 0;
    static constexpr uint8_t kMethodPackedOld = 2;
    static constexpr uint8_t kMethodPacked = 4;
    static constexpr uint32_t kStoredHeaderSize = 5;
    static constexpr uint32_t kPackedHeaderSize = 11;
    // Inputs up to this many bytes are always stored.
    static constexpr uint32_t kLongestStoredInput = 19;

    static constexpr uint32_t kResetCode = 0;
    static constexpr uint32_t kEndCode = 257;
    static constexpr uint32_t kFirstStringCode = 258;
    static constexpr uint32_t kCodeLimit = 65536;  // the table is full at this next code
    static constexpr int32_t kFirstWidth = 9;
    static constexpr int32_t kLastWidth = 16;

    CXLzwCoder() = default;
    virtual ~CXLzwCoder() = default;
    CXLzwCoder(const CXLzwCoder&) = delete;
    CXLzwCoder& operator=(const CXLzwCoder&) = delete;

    // The whole block's length, or -1 for an unknown method, a header cut short or a block
    // longer than `available`.
    virtual int32_t nGetBlockLength(const void* header, uint32_t available) const;
    // The header's unpacked length, or -1 for an unknown method. The header must be whole
    // (see nGetBlockLength).
    virtual int32_t nGetUnpackedLength(const void* header) const;
    // Destination bytes that an encoding of `size` bytes needs.
    virtual int32_t nGetBound(int32_t size) const { return size + 7; }
    // Encodes the source into the destination (which holds nGetBound(source length) bytes);
    // answers the block's whole length.
    virtual int32_t nEncode();
    // Decodes the block at the source into the destination: the unpacked length; 0 for a
    // stored block larger than the destination or a method without data; -1 for a damaged
    // packed block (including one whose codes do not give exactly its unpacked length).
    virtual int32_t nDecode();
    virtual void WriteHeader(uint8_t method, uint32_t packedLength);

    // Most bytes that a code stream of `packedBytes` bytes can decode to.
    static uint64_t nGetMostUnpacked(uint32_t packedBytes);

    void SetSource(const void* source, uint32_t length) {
        m_pSource = static_cast<const uint8_t*>(source);
        m_nSourceLength = length;
    }
    void SetDestination(void* destination, uint32_t capacity) {
        m_pDestination = static_cast<uint8_t*>(destination);
        m_nDestinationCapacity = capacity;
    }

private:
    // Clears the hash table when given, restores the single-byte string entries, width 9.
    void ResetTables(uint16_t* hashTable, uint32_t* stringTable, uint32_t* nextCode);
    void ResetDecoderTable(uint32_t* table, uint32_t* nextCode);
    void CheckRatio(uint16_t* hashTable, uint32_t* stringTable, uint32_t* nextCode);
    void PutCode(uint32_t code);
    int32_t nWriteStored();
    void GrowWidth(uint32_t nextCode);
    int32_t nDecodePacked(uint32_t blockLength);

    const uint8_t* m_pSource = nullptr;
    uint32_t m_nSourceLength = 0;
    uint8_t* m_pDestination = nullptr;
    uint32_t m_nDestinationCapacity = 0;
    int32_t m_nWidth = kFirstWidth;
    uint32_t m_nInputConsumed = 0;
    uint32_t m_nCodeBytesWritten = 0;
    double m_dLastRatio = 0.0;
    uint32_t m_nNextRatioCheck = 0;
    uint32_t m_nBitAccumulator = 0;
    int32_t m_nPendingBits = 0;
    uint32_t m_nOutputPosition = 0;
    uint32_t m_nDecodedCount = 0;
};
