// CXSerialBuffer: the growable byte buffer that serialized records are written to and read
// from. It has a cursor; numbers are little-endian 32-bit words; a record is a sized block
// (a size word counting itself) that begins with the 12-byte header {12, reader value, 0};
// texts are {0xF188CEFF, n + 13, n UTF-8 bytes and a zero, 0xE198EDFE}, or a single zero byte
// when empty. The whole content can be encoded (compressed into one block, then scrambled
// when scrambling is on) for storage; reads and writes decode an encoded buffer first.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/compressor.h"
#include "foundation/qx_unknown.h"
#include "foundation/scrambler.h"
#include "platform/win32/types.h"

class CMemBlock;

class CXSerialBuffer : public CQXUnknown {
public:
    static constexpr uint32_t kDefaultMinimumGrowth = 0x10000;
    static constexpr uint32_t kRecordHeaderSize = 12;
    static constexpr uint32_t kTextStartMarker = 0xF188CEFF;
    static constexpr uint32_t kTextEndMarker = 0xE198EDFE;
    static constexpr uint32_t kTextOverhead = 13;  // both markers, the size word, the zero
    static constexpr int32_t kSeekFromStart = 0;
    static constexpr int32_t kSeekFromCursor = 1;
    // The largest data length: offsets stay positive 32-bit numbers, with room for a block
    // header on top.
    static constexpr uint32_t kMaxLength = 0x7FFFFF00;

    // Reference count 0, compression off, minimum growth 64 KB, no data.
    CXSerialBuffer();
    CXSerialBuffer(uint32_t compressionMode, uint32_t minimumGrowth);
    ~CXSerialBuffer() override;
    CXSerialBuffer(const CXSerialBuffer&) = delete;
    CXSerialBuffer& operator=(const CXSerialBuffer&) = delete;

    // Starts over, empty and plain, with scrambling off.
    void Init(uint32_t compressionMode, uint32_t minimumGrowth);
    // Scrambling applies to plain buffers only (false when the buffer is encoded).
    bool bSetScrambling(bool on);
    void SetupScrambler(int32_t keyLength);

    // Storage. A failed allocation answers false and leaves the buffer as it was (Allocate:
    // without data).
    virtual bool Allocate(uint32_t bytes);
    virtual bool Reallocate(uint32_t bytes);
    virtual void FreeData();
    virtual bool AllocateWorkBuffer();
    virtual void FreeWorkBuffer();
    virtual void CreateCompressor();
    virtual void DeleteCompressor();
    virtual void CreateScrambler();
    virtual void DeleteScrambler();

    void SetDataLength(uint32_t bytes);
    bool SetLength(uint32_t bytes);
    bool Resize(uint32_t bytes);

    // Cursor. Seek extends the data (with zero bytes) to a cursor beyond its end;
    // SeekClamped stops at the end. Neither goes before the start; other origins do nothing.
    bool Seek(int64_t offset, int32_t origin);
    void SeekClamped(int64_t offset, int32_t origin);

    bool Write(const void* bytes, uint32_t count);
    CXSerialBuffer& WriteDword(uint32_t value);
    // Copies `count` bytes and advances only when that many remain; false otherwise.
    bool Read(void* out, uint32_t count);
    // The word at the cursor; 0 and no advance when fewer than 4 bytes remain.
    CXSerialBuffer& ReadDword(uint32_t* out);
    CXSerialBuffer& ReadDword(int32_t* out);
    // Copies up to 4 remaining bytes into the low bytes of `out`; answers how many.
    uint32_t nReadWord32(uint32_t* out);
    bool WriteString(LPCWSTR text);

    void WriteRecordHeader();
    // 0 ready; 1 a header word cut short; 2 header size below 12, or a longer header that
    // reaches the data end; -1 the reserved word is not 0.
    int32_t nReadRecordHeader(uint32_t* value);
    // Writes a 0 size word; answers its offset for EndSizedBlock.
    uint32_t nBeginSizedBlock();
    // Back-patches the size (cursor - placeholder) and answers it; the cursor stays.
    uint32_t EndSizedBlock(uint32_t placeholder);
    // Reads a size word and answers the offset of the block's end (a cut word counts as 0).
    int64_t nReadSizedBlockEnd();
    // Decodes when encoded, cursor to the start; the length, or -1 when decoding fails.
    int32_t nRewind();

    // Encoding; false when a step fails (the buffer is then as it was).
    bool Encode();
    bool bDecode();
    bool EnsureDecoded(uint32_t count);
    bool EnsureEncoded(uint32_t count);

    // The encoded bytes of the buffer, copied out; the buffer stays encoded.
    bool bStoreTo(CMemBlock& out);
    // Replaces the contents by stored encoded bytes, decodes them and rewinds.
    bool bLoadFrom(const void* bytes, uint32_t count);

    BYTE* pGetData() const { return m_pData; }
    BYTE* pGetCursor() const { return m_pData != nullptr ? m_pData + m_nCursor : nullptr; }
    uint32_t nGetCursorOffset() const { return m_nCursor; }
    uint32_t nGetLength() const { return m_nLength; }
    uint32_t nGetCapacity() const { return m_nCapacity; }
    uint32_t nGetMinimumGrowth() const { return m_nMinimumGrowth; }
    bool bIsEncoded() const { return m_bEncoded; }
    bool bIsCompressed() const { return m_bCompressed; }
    bool bIsScrambled() const { return m_bScrambled; }
    bool bIsScramblingOn() const { return m_bScramblingOn; }
    uint32_t nGetCompressionMode() const { return m_nCompressionMode; }
    // Set when a write could not get room; stays set until Init.
    bool bHasWriteFailed() const { return m_bWriteFailed; }

private:
    bool bCompressionOn() const { return m_nCompressionMode != 0; }
    uint32_t nWorkBytes(uint32_t bytes) const;
    void UpdateCompressorSource();
    bool bRoomFor(uint32_t count);
    bool Compress();
    bool bDecompress();
    void Scramble();
    void Unscramble();

    bool m_bScramblingOn = false;
    uint32_t m_nCompressionMode = 0;
    bool m_bScrambled = false;
    bool m_bCompressed = false;
    bool m_bEncoded = false;
    uint32_t m_nCapacity = 0;
    uint32_t m_nLength = 0;
    uint32_t m_nMinimumGrowth = kDefaultMinimumGrowth;
    BYTE* m_pData = nullptr;
    uint32_t m_nCursor = 0;
    BYTE* m_pWork = nullptr;
    std::unique_ptr<CXCompressor> m_pCompressor;
    std::unique_ptr<CXScrambler> m_pScrambler;
    bool m_bWriteFailed = false;
};
