/*
 * Finds a message by its id in a block of records and turns the packed text into UTF-16. A request
 * carries the id and language in; the lookup picks the block for that language, searches it and
 * fills in the text pointer, length, form and kind, which the unpacking functions then read. Init
 * comes first, and a lookup has to succeed before there is text to unpack. The text pointer leads
 * into the block itself, so the block's data must outlive the request's use.
 */
#include "foundation/message_blocks.h"

#include <cstring>

#include "foundation/module_heap.h"
#include "foundation/module_resources.h"
#include "foundation/vm_links.h"
#include "platform/win32/kernel.h"

namespace {
// A record holds its whole size in bytes 0-1, the id in 2-3, flags in 4, the packed length in 5-6
// and the text from byte 7.
constexpr uint32_t kRecordHeaderSize = 7;
constexpr unsigned char kFlagUtf16 = 0x40;
constexpr unsigned char kKindMask = 0x03;

uint16_t nRead16(const unsigned char* p) {
    // Put together from single bytes, low byte first, because a record can start at an odd
    // address.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int32_t nCompareMessageIds(uint16_t a, uint16_t b) {
    return static_cast<int32_t>(a) - static_cast<int32_t>(b);
}

int32_t nCurrentLanguage() {
    return gpnLanguage ? *gpnLanguage : gnLanguage;
}
}  // namespace

void STMessageRequest::Init(int32_t messageId, int32_t language) {
    nMessageId = messageId;
    nLanguage = language != 0 ? language : nCurrentLanguage();
    pPackedText = nullptr;
    nPackedLength = 0;
    nOutputForm = 0;
    nKind = -1;
}

void CMessageBlock::BuildIndex() const {
    std::call_once(m_built, [this] {
        // A record that would run past the block ends the index there.
        uint32_t offset = 0;
        int32_t count = 0;
        while (m_pData && count < kMaxRecords && offset + 2 <= m_nSize) {
            const uint16_t size = nRead16(m_pData + offset);
            // A size of 0 would keep the loop on the same record for good, and one below 7 cannot
            // hold a header.
            if (size == 0 || size < kRecordHeaderSize || offset + size > m_nSize) break;
            m_anOffsets[count++] = offset;
            offset += size;
        }
        // The entry after the last record holds the end offset, so the array must have kMaxRecords
        // + 1 places. Records of 20 and 30 bytes give 0, 20, 50.
        m_anOffsets[count] = offset;
        m_nRecordCount = count;
    });
}

int32_t CMessageBlock::nGetRecordCount() const {
    BuildIndex();
    return m_nRecordCount;
}

const unsigned char* CMessageBlock::pGetRecord(int32_t index) const {
    BuildIndex();
    if (index < 0 || index >= m_nRecordCount) return nullptr;
    return m_pData + m_anOffsets[index];
}

namespace {
// A block read from the module's resources; an empty block when it is missing.
CMessageBlock BlockResource(int32_t id) {
    uint32_t size = 0;
    const void* data = pLoadResource(hGetModuleInstance(), id, RT_RCDATA, &size);
    return CMessageBlock(static_cast<const unsigned char*>(data), data != nullptr ? size : 0);
}
}  // namespace

const CMessageBlock& rGetModuleMessageBlock(int32_t language) {
    static const CMessageBlock spanish = BlockResource(kMessageBlockSpanish);
    static const CMessageBlock french = BlockResource(kMessageBlockFrench);
    static const CMessageBlock others = BlockResource(kMessageBlockOthers);
    // Expects a bare primary language id such as LANG_FRENCH (0x0C); a full id like 0x040C matches
    // neither test and gets the last block.
    if (language == LANG_SPANISH) return spanish;
    if (language == LANG_FRENCH) return french;
    return others;
}

bool bFindMessageInBlock(STMessageRequest* request, const CMessageBlock& block) {
    // Larger ids are refused because the 16-bit cast would turn 65537 into 1 and find the wrong
    // message.
    if (!request || request->nMessageId < 0 || request->nMessageId > 0xFFFF) return false;
    const auto id = static_cast<uint16_t>(request->nMessageId);
    // The header record (index 0) is never a message.
    int32_t low = 1;
    int32_t high = block.nGetRecordCount() - 1;
    while (low <= high) {
        // Halving works only if the ids ascend through the block from record 1 on.
        const int32_t middle = low + (high - low) / 2;
        const unsigned char* record = block.pGetRecord(middle);
        const int32_t order = nCompareMessageIds(id, nRead16(record + 2));
        if (order < 0) {
            high = middle - 1;
        } else if (order > 0) {
            low = middle + 1;
        } else {
            const uint16_t size = nRead16(record);
            const uint16_t packedLength = nRead16(record + 5);
            // BuildIndex has kept the record inside the block, and this keeps the text inside the
            // record: a size of 20 allows at most 13 packed bytes.
            if (kRecordHeaderSize + packedLength > size) return false;  // damaged record
            const unsigned char flags = record[4];
            request->pPackedText = record + kRecordHeaderSize;
            request->nPackedLength = packedLength;
            request->nOutputForm = (flags & kFlagUtf16) ? 2 : 1;
            request->nKind = flags & kKindMask;
            return true;
        }
    }
    return false;
}

bool bFindModuleMessage(STMessageRequest* request) {
    if (!request) return false;
    const int32_t language = request->nLanguage != 0 ? request->nLanguage : nCurrentLanguage();
    return bFindMessageInBlock(request, rGetModuleMessageBlock(language));
}

// On entry the size is the buffer's room in characters, terminator included; after a full or
// truncated result it is the text length without the terminator. Other results leave it unchanged.
int32_t nUnpackMessageText(WCHAR* buffer, int32_t* size, const STMessageRequest& request) {
    if (!buffer || !size || *size < 1) return kUnpackNoRoom;
    if (!request.pPackedText || request.nPackedLength < 0) return kUnpackDamaged;
    const int32_t room = *size;
    const auto* packed = reinterpret_cast<const char*>(request.pPackedText);
    const int32_t bytes = request.nPackedLength;

    if (bytes == 0) {
        buffer[0] = 0;
        *size = 0;
        return kUnpackDone;
    }
    if (request.nOutputForm == 2) {
        if (bytes % 2 != 0) return kUnpackDamaged;
        const int32_t units = bytes / 2;
        const int32_t kept = units < room ? units : room - 1;
        // The packed text is not aligned for WCHAR reads: copy bytes.
        std::memcpy(buffer, packed, static_cast<size_t>(kept) * sizeof(WCHAR));
        buffer[kept] = 0;
        *size = kept;
        return kept == units ? kUnpackDone : kUnpackTruncated;
    }
    if (request.nOutputForm != 1) return kUnpackDamaged;

    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, packed, bytes, nullptr, 0);
    if (units <= 0) return kUnpackDamaged;
    if (units < room) {
        if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, packed, bytes, buffer, units) !=
            units)
            return kUnpackDamaged;
        buffer[units] = 0;
        *size = units;
        return kUnpackDone;
    }
    // MultiByteToWideChar fails when the output does not fit, so the whole text is converted aside
    // and its beginning copied. With 20 units and room for 8, the caller gets 7 and a terminator.
    auto* whole = static_cast<WCHAR*>(qx::heap::Alloc(sizeof(WCHAR) * static_cast<size_t>(units)));
    if (!whole) return kUnpackDamaged;
    const bool converted =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, packed, bytes, whole, units) == units;
    if (converted) {
        std::memcpy(buffer, whole, static_cast<size_t>(room - 1) * sizeof(WCHAR));
        buffer[room - 1] = 0;
        *size = room - 1;
    }
    qx::heap::Free(whole);
    return converted ? kUnpackTruncated : kUnpackDamaged;
}

// The caller owns the returned text and releases it with qx::heap::Free.
WCHAR* pUnpackMessageText(const STMessageRequest& request) {
    if (!request.pPackedText || request.nPackedLength < 0) return nullptr;
    // Room for what the packing can unpack to, and a terminator.
    const int32_t characters = request.nPackedLength * 3 / 2 + 2;
    auto* text =
        static_cast<WCHAR*>(qx::heap::Alloc(sizeof(WCHAR) * (static_cast<size_t>(characters) + 1)));
    if (!text) return nullptr;
    int32_t size = characters + 1;
    if (nUnpackMessageText(text, &size, request) != kUnpackDone) {
        qx::heap::Free(text);
        return nullptr;
    }
    return text;
}
