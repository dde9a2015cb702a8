// CXBlob: bytes without terminator in a reference-counted buffer shared with the VM.
#pragma once

#include <cstdint>

#include "foundation/string_buffer.h"

class CXBlob {
public:
    CXBlob() = default;
    CXBlob(const CXBlob& other) { Share(other); }
    CXBlob(CXBlob&& other) noexcept : m_pData(other.m_pData) { other.m_pData = nullptr; }
    ~CXBlob() { Empty(); }

    CXBlob& operator=(const CXBlob& other) {
        Share(other);
        return *this;
    }
    CXBlob& operator=(CXBlob&& other) noexcept;

    void Empty();
    void Share(const CXBlob& other);

    // A new buffer of `capacity` bytes, length `count` (clipped to the capacity), the bytes
    // copied when `source` is given. 0: nothing. Negative or above the limit: 108.
    int32_t nAllocate(int32_t capacity, const void* source, int32_t count);
    // Copies `count` bytes to `offset`; length = offset + count. Writes outside the capacity
    // are refused.
    void CopyAt(const void* source, int32_t count, int32_t offset);
    // 0 bytes (or null data): empty, 0.
    int32_t nAssign(const void* data, int32_t bytes);
    int32_t nAppend(const void* data, int32_t bytes);
    // Private: grown through the allocator when too small. Shared: a new private buffer that
    // keeps min(capacity, length) bytes (the object is left empty when that fails).
    int32_t nGrowBuffer(int32_t capacity);
    // Exactly `bytes` long; new bytes are not initialised.
    int32_t nSetSize(int32_t bytes);
    // Keeps the first `bytes`; nothing when negative or above the length.
    void Truncate(int32_t bytes);

    unsigned char* pGetData() const { return m_pData; }  // null when empty
    int32_t nGetSize() const;
    int32_t nGetCapacity() const;
    bool bIsEmpty() const { return nGetSize() == 0; }
    bool bIsShared() const { return bIsStringBufferShared(m_pData); }
    uint32_t nGetFlags() const;

    // Hand-over with the VM's values (see CXTextString).
    void ShareBuffer(const void* data);
    void AttachBuffer(void* data);
    void* pDetachBuffer();

private:
    int32_t nReplaceBuffer(int32_t capacity, int32_t keep, bool keepFlags);
    bool bContains(const void* p) const;

    unsigned char* m_pData = nullptr;
};
