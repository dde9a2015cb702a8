/*
 * A growable byte buffer with a cursor, holding its data either plain or encoded. Writing and
 * reading first bring it to the plain form through EnsureDecoded; bStoreTo encodes it, compressing
 * and then scrambling as switched on, and bLoadFrom takes such bytes and decodes them. Compression
 * works from m_pData into m_pWork and the result is copied back, so with compression on both
 * blocks are resized together. m_bEncoded, m_bCompressed and m_bScrambled record the present form.
 * A write that finds no room sets m_bWriteFailed, which is how chained WriteDword calls report
 * failure; Init clears it.
 */
#include "foundation/serial_buffer.h"

#include <algorithm>
#include <cstring>

#include "foundation/mem_block.h"
#include "foundation/module_heap.h"
#include "foundation/scratch_bytes.h"
#include "platform/win32/kernel.h"

namespace {

// Below 2 MiB of capacity the usual growth is half the capacity; from there on it is 1 MiB, the
// value that half has reached at that point.
constexpr uint32_t kHalfGrowthBelow = 0x200000;
constexpr uint32_t kLargestGrowth = 0x100000;
constexpr int32_t kScramblerKeyLength = 16;

// Byte by byte, so the stored order is little-endian on any host and p needs no alignment:
// 0x12345678 becomes 78 56 34 12.
void PutU32(BYTE* p, uint32_t value) {
    p[0] = static_cast<BYTE>(value);
    p[1] = static_cast<BYTE>(value >> 8);
    p[2] = static_cast<BYTE>(value >> 16);
    p[3] = static_cast<BYTE>(value >> 24);
}

uint32_t GetU32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

CXSerialBuffer::CXSerialBuffer() {
    Init(0, kDefaultMinimumGrowth);
}

CXSerialBuffer::CXSerialBuffer(uint32_t compressionMode, uint32_t minimumGrowth) {
    Init(compressionMode, minimumGrowth);
}

CXSerialBuffer::~CXSerialBuffer() {
    FreeData();
}

void CXSerialBuffer::Init(uint32_t compressionMode, uint32_t minimumGrowth) {
    FreeData();
    m_pCompressor.reset();
    m_pScrambler.reset();
    m_bScramblingOn = false;
    m_bScrambled = false;
    m_bCompressed = false;
    m_bEncoded = false;
    m_bWriteFailed = false;
    m_nCompressionMode = compressionMode;
    m_nMinimumGrowth = minimumGrowth;
    SetupScrambler(kScramblerKeyLength);
    // Must come before Allocate, which with compression on asks the coder for the work buffer size
    // even at 0 bytes.
    if (bCompressionOn()) CreateCompressor();
    Allocate(0);
}

bool CXSerialBuffer::bSetScrambling(bool on) {
    // Refused while encoded: Unscramble needs the scrambler and key that made the present bytes.
    if (m_bEncoded) return false;
    m_bScramblingOn = on;
    SetupScrambler(kScramblerKeyLength);
    return true;
}

void CXSerialBuffer::SetupScrambler(int32_t keyLength) {
    if (!m_bScramblingOn) {
        DeleteScrambler();
        return;
    }
    if (!m_pScrambler) CreateScrambler();
    // The key is derived each time from the module's text and never stored.
    BYTE key[CXScrambler::kKeySize];
    m_pScrambler->DeriveKeyW(key, GetScramblerSettings().bufferKeyText);
    m_pScrambler->bSetKey(key, keyLength);
}

// ---- Storage ----

uint32_t CXSerialBuffer::nWorkBytes(uint32_t bytes) const {
    return static_cast<uint32_t>(m_pCompressor->Coder().nGetBound(static_cast<int32_t>(bytes)));
}

bool CXSerialBuffer::Allocate(uint32_t bytes) {
    FreeData();
    if (bytes > 0) {
        m_pData = static_cast<BYTE*>(qx::heap::Alloc(bytes));
        if (m_pData == nullptr) {
            SetDataLength(0);
            return false;
        }
    }
    m_nCapacity = bytes;
    if (bCompressionOn() && !AllocateWorkBuffer()) {
        FreeData();
        return false;
    }
    SetDataLength(bytes);
    return true;
}

// The work buffer always holds at least the coder's bound of the capacity: it grows before
// the data and shrinks after it, and a failed shrink keeps the larger block.
bool CXSerialBuffer::Reallocate(uint32_t bytes) {
    if (bytes == 0) return Allocate(0);
    const bool growing = bytes > m_nCapacity;
    if (bCompressionOn() && growing) {
        void* work = qx::heap::Realloc(m_pWork, nWorkBytes(bytes));
        if (work == nullptr) return false;
        m_pWork = static_cast<BYTE*>(work);
    }
    void* data = qx::heap::Realloc(m_pData, bytes);
    if (data == nullptr) return false;  // the old block is still ours
    m_pData = static_cast<BYTE*>(data);
    if (bCompressionOn() && !growing) {
        void* work = qx::heap::Realloc(m_pWork, nWorkBytes(bytes));
        if (work != nullptr) m_pWork = static_cast<BYTE*>(work);
    }
    // The cursor may not stay past the data, or m_nLength - m_nCursor in the readers would wrap.
    if (m_nCursor > bytes) m_nCursor = 0;
    m_nCapacity = bytes;
    if (m_nLength > bytes) SetDataLength(bytes);
    return true;
}

void CXSerialBuffer::FreeData() {
    qx::heap::Free(m_pData);
    m_pData = nullptr;
    m_nCursor = 0;
    m_nCapacity = 0;
    FreeWorkBuffer();
    m_nLength = 0;
    if (m_pCompressor) UpdateCompressorSource();
}

bool CXSerialBuffer::AllocateWorkBuffer() {
    FreeWorkBuffer();
    m_pWork = static_cast<BYTE*>(qx::heap::Alloc(nWorkBytes(m_nCapacity)));
    return m_pWork != nullptr;
}

void CXSerialBuffer::FreeWorkBuffer() {
    qx::heap::Free(m_pWork);
    m_pWork = nullptr;
}

void CXSerialBuffer::CreateCompressor() {
    m_pCompressor = std::make_unique<CXCompressor>();
    m_pCompressor->SetMethod(CXLzwCoder::kMethodPacked);
}

void CXSerialBuffer::DeleteCompressor() {
    m_pCompressor.reset();
}

void CXSerialBuffer::CreateScrambler() {
    if (m_bScramblingOn) m_pScrambler = std::make_unique<CXScrambler>();
}

void CXSerialBuffer::DeleteScrambler() {
    m_pScrambler.reset();
}

// Sets the length and passes the current blocks on to the compressor, so it has to follow a
// Reallocate that may have moved them.
void CXSerialBuffer::SetDataLength(uint32_t bytes) {
    m_nLength = bytes;
    if (bCompressionOn() && m_pCompressor) UpdateCompressorSource();
}

void CXSerialBuffer::UpdateCompressorSource() {
    m_pCompressor->SetSource(m_pData, m_nLength);
    // The room offered follows the length, not the capacity, which is why bDecompress lengthens
    // the data before it decodes.
    m_pCompressor->SetDestination(m_pWork, m_pWork != nullptr ? nWorkBytes(m_nLength) : 0);
}

bool CXSerialBuffer::SetLength(uint32_t bytes) {
    if (bytes == m_nLength) return true;
    if (bytes == 0) return Allocate(0);
    return Resize(bytes);
}

bool CXSerialBuffer::Resize(uint32_t bytes) {
    if (bytes > kMaxLength) return false;
    if (bytes > m_nCapacity) {
        const uint32_t half = m_nCapacity < kHalfGrowthBelow ? m_nCapacity / 2 : kLargestGrowth;
        // With capacity 1000, 1010 bytes wanted and a minimum growth of, say, 256, this is
        // max(500, 10, 256), so the new capacity is 1500.
        const uint32_t growth = std::max({half, bytes - m_nCapacity, m_nMinimumGrowth});
        const uint64_t wanted = uint64_t{m_nCapacity} + growth;
        const uint32_t capacity = wanted > kMaxLength ? kMaxLength : static_cast<uint32_t>(wanted);
        if (!Reallocate(capacity)) return false;
        SetDataLength(bytes);
        return true;
    }
    if (bytes > m_nLength) {
        SetDataLength(bytes);
        return true;
    }
    // Shrinking keeps the block unless at least the minimum growth would be given back.
    if (m_nCapacity - bytes < m_nMinimumGrowth || !Reallocate(bytes)) {
        // A shrink whose reallocation fails still succeeds: the larger block stays and just the
        // length drops.
        SetDataLength(bytes);
        if (m_nCursor >= bytes) m_nCursor = 0;
        return true;
    }
    SetDataLength(bytes);
    return true;
}

// ---- Cursor and data ----

bool CXSerialBuffer::Seek(int64_t offset, int32_t origin) {
    if (origin != kSeekFromStart && origin != kSeekFromCursor) return true;
    // A negative target stops at 0, and one past the end lengthens the data: with length 10,
    // seeking to 16 zeroes bytes 10 to 15 and leaves length and cursor at 16.
    int64_t target = (origin == kSeekFromCursor ? int64_t{m_nCursor} : 0) + offset;
    if (target < 0) target = 0;
    if (target > kMaxLength) return false;
    const uint32_t position = static_cast<uint32_t>(target);
    if (position > m_nLength) {
        const uint32_t oldLength = m_nLength;
        if (!SetLength(position)) return false;
        // The gap holds zeros, not whatever the heap left there.
        std::memset(m_pData + oldLength, 0, position - oldLength);
    }
    m_nCursor = position;
    return true;
}

void CXSerialBuffer::SeekClamped(int64_t offset, int32_t origin) {
    if (origin != kSeekFromStart && origin != kSeekFromCursor) return;
    int64_t target = (origin == kSeekFromCursor ? int64_t{m_nCursor} : 0) + offset;
    target = std::clamp<int64_t>(target, 0, m_nLength);
    m_nCursor = static_cast<uint32_t>(target);
}

// Decodes, then makes the data reach cursor + count.
bool CXSerialBuffer::bRoomFor(uint32_t count) {
    if (!EnsureDecoded(count)) {
        m_bWriteFailed = true;
        return false;
    }
    // Computed after decoding, which can change both length and cursor; 64 bits keep the sum from
    // wrapping.
    const uint64_t end = uint64_t{m_nCursor} + count;
    if (end > m_nLength && (end > kMaxLength || !SetLength(static_cast<uint32_t>(end)))) {
        m_bWriteFailed = true;
        return false;
    }
    return true;
}

bool CXSerialBuffer::Write(const void* bytes, uint32_t count) {
    if (count == 0) return true;
    // The source must not lie in this buffer, as making room can move the block.
    if (bytes == nullptr || !bRoomFor(count)) return false;
    std::memcpy(m_pData + m_nCursor, bytes, count);
    m_nCursor += count;
    return true;
}

CXSerialBuffer& CXSerialBuffer::WriteDword(uint32_t value) {
    if (bRoomFor(4)) {
        PutU32(m_pData + m_nCursor, value);
        m_nCursor += 4;
    }
    return *this;
}

bool CXSerialBuffer::Read(void* out, uint32_t count) {
    if (!EnsureDecoded(count)) return false;
    // All or nothing: with too few bytes left the cursor stays put. The subtraction relies on the
    // cursor not exceeding the length.
    if (m_nLength - m_nCursor < count) return false;
    if (count > 0) std::memcpy(out, m_pData + m_nCursor, count);
    m_nCursor += count;
    return true;
}

// With fewer than 4 bytes left, out becomes 0 and the cursor stays.
CXSerialBuffer& CXSerialBuffer::ReadDword(uint32_t* out) {
    *out = 0;
    if (EnsureDecoded(4) && m_nLength - m_nCursor >= 4) {
        *out = GetU32(m_pData + m_nCursor);
        m_nCursor += 4;
    }
    return *this;
}

CXSerialBuffer& CXSerialBuffer::ReadDword(int32_t* out) {
    uint32_t value = 0;
    ReadDword(&value);
    *out = static_cast<int32_t>(value);
    return *this;
}

uint32_t CXSerialBuffer::nReadWord32(uint32_t* out) {
    if (!EnsureDecoded(4)) return 0;
    const uint32_t count = std::min<uint32_t>(4, m_nLength - m_nCursor);
    // A short read replaces just the low bytes: with AA BB left, 0x11223344 becomes 0x1122BBAA and
    // the cursor moves by 2.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t shift = 8 * i;
        *out = (*out & ~(0xFFu << shift)) | static_cast<uint32_t>(m_pData[m_nCursor + i]) << shift;
    }
    m_nCursor += count;
    return count;
}

bool CXSerialBuffer::WriteString(LPCWSTR text) {
    const int units = text != nullptr ? lstrlenW(text) : 0;
    // Null and empty text are both stored as a single zero byte, without markers or size.
    if (units == 0) {
        const BYTE zero = 0;
        return Write(&zero, 1);
    }
    const int utf8 = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (utf8 <= 0 || static_cast<uint64_t>(utf8) + kTextOverhead > kMaxLength) {
        m_bWriteFailed = true;
        return false;
    }
    const uint32_t total = static_cast<uint32_t>(utf8) + kTextOverhead;
    if (!EnsureDecoded(total)) {
        m_bWriteFailed = true;
        return false;
    }
    // The item is put together aside so that one Write adds it whole or not at all.
    CScratchBytes scratch;
    BYTE* item = scratch.pReserve(total);
    if (item == nullptr) {
        m_bWriteFailed = true;
        return false;
    }
    // Layout: start marker, total size, UTF-8 text, a zero byte, end marker. Five ASCII characters
    // take offsets 8 to 12, the zero 13 and the end marker 14 to 17.
    PutU32(item, kTextStartMarker);
    PutU32(item + 4, total);
    WideCharToMultiByte(CP_UTF8, 0, text, units, reinterpret_cast<LPSTR>(item + 8), utf8, nullptr,
                        nullptr);
    item[8 + utf8] = 0;
    PutU32(item + 9 + utf8, kTextEndMarker);
    return Write(item, total);
}

void CXSerialBuffer::WriteRecordHeader() {
    WriteDword(kRecordHeaderSize).WriteDword(0).WriteDword(0);
}

// Answers 0 for a good header, 1 when the data ends inside it, 2 when its size is too small or its
// extra bytes reach the end of the data, and -1 when the third word is not 0. The value is handed
// out as soon as the second word is read, so even where a later check fails.
int32_t CXSerialBuffer::nReadRecordHeader(uint32_t* value) {
    uint32_t size = 0;
    uint32_t readerValue = 0;
    uint32_t reserved = 0;
    if (nReadWord32(&size) != 4 || nReadWord32(&readerValue) != 4) return 1;
    if (value != nullptr) *value = readerValue;
    if (nReadWord32(&reserved) != 4) return 1;
    if (size < kRecordHeaderSize) return 2;
    if (reserved != 0) return -1;
    if (size > kRecordHeaderSize) {
        // Worked out before the clamped seek, which would hide an overshoot. With the cursor at 12
        // and 4 extra bytes, end is 16: length 17 passes, length 16 gives 2.
        const uint64_t end = uint64_t{m_nCursor} + (size - kRecordHeaderSize);
        SeekClamped(size - kRecordHeaderSize, kSeekFromCursor);
        if (end >= m_nLength) return 2;
    }
    return 0;
}

uint32_t CXSerialBuffer::nBeginSizedBlock() {
    // Decodes before the offset is taken, as decoding can move the cursor.
    EnsureDecoded(4);
    const uint32_t offset = m_nCursor;
    WriteDword(0);
    return offset;
}

uint32_t CXSerialBuffer::EndSizedBlock(uint32_t placeholder) {
    if (!EnsureDecoded(4)) return 0;
    if (placeholder > m_nCursor || uint64_t{placeholder} + 4 > m_nLength) return 0;
    // The size counts its own 4 bytes: placeholder 20 and cursor 32 give 12, that is 8 bytes of
    // content.
    const uint32_t size = m_nCursor - placeholder;
    PutU32(m_pData + placeholder, size);
    return size;
}

int64_t CXSerialBuffer::nReadSizedBlockEnd() {
    if (!EnsureDecoded(4)) return m_nCursor;
    const uint32_t offset = m_nCursor;
    uint32_t size = 0;
    if (nReadWord32(&size) != 4) size = 0;
    // Counterpart of EndSizedBlock: a size of 12 read at offset 20 gives 32. An incomplete size
    // word counts as 0, which gives the block's own start.
    return int64_t{offset} + size;
}

int32_t CXSerialBuffer::nRewind() {
    if (m_bEncoded && !bDecode()) return -1;
    SeekClamped(0, kSeekFromStart);
    return static_cast<int32_t>(m_nLength);
}

// ---- Encoding ----

bool CXSerialBuffer::Compress() {
    if (m_nLength > 0) {
        UpdateCompressorSource();
        const int32_t block = m_pCompressor->nEncode();
        // The packed block lies in m_pWork, and SetLength may resize that buffer too; its contents
        // have to survive the Realloc for the copy below.
        if (block <= 0 || !SetLength(static_cast<uint32_t>(block))) return false;
        std::memcpy(m_pData, m_pWork, static_cast<uint32_t>(block));
    }
    m_bCompressed = true;
    return true;
}

bool CXSerialBuffer::bDecompress() {
    if (m_nLength > 0) {
        const CXLzwCoder& coder = m_pCompressor->Coder();
        const int32_t block = coder.nGetBlockLength(m_pData, m_nLength);
        if (block < 0) return false;
        const int32_t unpacked = coder.nGetUnpackedLength(m_pData);
        if (unpacked < 0) return false;
        // The header's length is only believed as far as the code stream could produce it.
        if (m_pData[0] != CXLzwCoder::kMethodStored &&
            static_cast<uint64_t>(unpacked) >
                CXLzwCoder::nGetMostUnpacked(static_cast<uint32_t>(block) -
                                             CXLzwCoder::kPackedHeaderSize))
            return false;
        const uint32_t original = m_nLength;
        // A 100-byte block that unpacks to 400 makes the length 400, so that
        // UpdateCompressorSource offers room for the result.
        const uint32_t room = std::max(original, static_cast<uint32_t>(unpacked));
        if (!SetLength(room)) return false;
        UpdateCompressorSource();
        const int32_t decoded = m_pCompressor->nDecode();
        if (decoded != unpacked) {
            // Decoding wrote to m_pWork, so cutting back the length restores the packed block in
            // m_pData.
            SetLength(original);
            return false;
        }
        if (!SetLength(static_cast<uint32_t>(decoded))) return false;
        if (decoded > 0) std::memcpy(m_pData, m_pWork, static_cast<uint32_t>(decoded));
    }
    m_bCompressed = false;
    return true;
}

void CXSerialBuffer::Scramble() {
    // Scrambling keeps the length, so it works in place; the null key selects the one set by
    // SetupScrambler.
    if (m_nLength > 0)
        m_pScrambler->EncodeBuffer(m_pData, static_cast<int32_t>(m_nLength), nullptr);
    m_bScrambled = true;
}

void CXSerialBuffer::Unscramble() {
    if (m_nLength > 0)
        m_pScrambler->DecodeBuffer(m_pData, static_cast<int32_t>(m_nLength), nullptr);
    m_bScrambled = false;
}

bool CXSerialBuffer::Encode() {
    if (m_bEncoded) return true;
    if (bCompressionOn() && !Compress()) return false;
    // Scrambling goes last and bDecode undoes it first. m_bEncoded is set even when neither step
    // is on.
    if (m_bScramblingOn && m_pScrambler) Scramble();
    m_bEncoded = true;
    return true;
}

bool CXSerialBuffer::bDecode() {
    if (!m_bEncoded) return true;
    if (m_bScrambled) Unscramble();
    if (m_bCompressed && !bDecompress()) {
        // Left as it was: still encoded, so scrambled again.
        if (m_bScramblingOn && m_pScrambler) Scramble();
        return false;
    }
    m_bEncoded = false;
    return true;
}

bool CXSerialBuffer::EnsureDecoded(uint32_t count) {
    // A request for 0 bytes at cursor 0 touches no data, so it leaves the form as it is.
    if (m_bEncoded && (count >= 1 || m_nCursor != 0)) return bDecode();
    return true;
}

bool CXSerialBuffer::EnsureEncoded(uint32_t count) {
    if (!m_bEncoded && (count >= 1 || m_nCursor != 0)) return Encode();
    return true;
}

// Leaves the buffer encoded; the next read or write of at least one byte decodes it again.
bool CXSerialBuffer::bStoreTo(CMemBlock& out) {
    if (!Encode()) return false;
    SeekClamped(0, kSeekFromStart);
    return out.Assign(m_pData, static_cast<int32_t>(m_nLength));
}

bool CXSerialBuffer::bLoadFrom(const void* bytes, uint32_t count) {
    if (count > 0 && bytes == nullptr) return false;
    if (!SetLength(0)) return false;
    // Cleared with the old data, or EnsureEncoded could return at once and keep the flags of the
    // earlier contents.
    m_bEncoded = m_bCompressed = m_bScrambled = false;
    // An empty buffer encodes to nothing: the stored bytes are then its encoded form.
    if (!EnsureEncoded(count)) return false;
    if (count > 0) {
        if (!SetLength(m_nCursor + count)) return false;
        std::memcpy(m_pData + m_nCursor, bytes, count);
    }
    Seek(0, kSeekFromStart);
    if (m_bEncoded && !bDecode()) return false;
    return true;
}
