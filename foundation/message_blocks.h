// The module's own message blocks: one for language 10, one for language 12 and one for
// every other language, each a list of records sorted by message id after a header record.
// Record: {size u16 (0 ends the block), id u16, flags u8 (bits 0-1 kind; bit 6: the text
// unpacks to UTF-16, else UTF-8), packed length u16, packed text}, little-endian. The packing
// is the identity: the packed bytes are the UTF-8 (or UTF-16LE) text itself.
#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/message_request.h"
#include "platform/win32/types.h"

// The blocks are the module's RT_RCDATA resources of these ids (written by the message
// generator at build time).
inline constexpr int32_t kMessageBlockSpanish = 10;  // language 10
inline constexpr int32_t kMessageBlockFrench = 12;   // language 12
inline constexpr int32_t kMessageBlockOthers = 9;    // every other language

// A block and its index of record offsets, built once on first use (thread-safe).
class CMessageBlock {
public:
    static constexpr int32_t kMaxRecords = 103;

    CMessageBlock(const unsigned char* data, uint32_t size) : m_pData(data), m_nSize(size) {}
    CMessageBlock(const CMessageBlock&) = delete;
    CMessageBlock& operator=(const CMessageBlock&) = delete;

    // Records in the block, the header record included.
    int32_t nGetRecordCount() const;
    const unsigned char* pGetData() const { return m_pData; }
    // The record's start, or null for an index out of range.
    const unsigned char* pGetRecord(int32_t index) const;

private:
    void BuildIndex() const;

    const unsigned char* m_pData;
    uint32_t m_nSize;
    mutable std::once_flag m_built;
    mutable uint32_t m_anOffsets[kMaxRecords + 1] = {};
    mutable int32_t m_nRecordCount = 0;
};

// The block that serves a language (10, 12, or any other).
const CMessageBlock& rGetModuleMessageBlock(int32_t language);

// Binary search of the request's id among the records after the first; fills the request.
bool bFindMessageInBlock(STMessageRequest* request, const CMessageBlock& block);
// The message finder of the module definition: the request's language picks the block.
bool bFindModuleMessage(STMessageRequest* request);

inline constexpr int32_t kUnpackDone = 0;
inline constexpr int32_t kUnpackDamaged = 1;
inline constexpr int32_t kUnpackTruncated = 2;
inline constexpr int32_t kUnpackNoRoom = 3;  // no buffer, or a size below 1: nothing written

// Unpacks the found text into buffer (size characters in; the length written out). A text
// that does not fit is cut to size - 1 characters and terminated (kUnpackTruncated). A
// damaged record leaves the buffer untouched.
int32_t nUnpackMessageText(WCHAR* buffer, int32_t* size, const STMessageRequest& request);
// A malloc'd copy of the found text, or null.
WCHAR* pUnpackMessageText(const STMessageRequest& request);
