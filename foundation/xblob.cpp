/*
 * Implements a copy-on-write byte block on the same counted buffers as the text strings. The
 * header's byte counts are used directly, and no terminator is written here. Changes go to a
 * private buffer, reallocated in place, or to a fresh copy when the buffer is shared, so other
 * holders keep their content. Data may come from the blob itself, which is why offsets are taken
 * before the buffer moves.
 */
#include "foundation/xblob.h"

#include <cstring>

namespace {

// CXBlob::nGrowBuffer refuses 0x7FFFFF00 bytes and more; every other request stops above
// the string limit.
constexpr int32_t kGrowRefused = 0x7FFFFF00;

// Takes 64 bits so that nAppend can test a sum that would not fit in 32.
bool bCapacityOk(int64_t bytes) {
    return bytes >= 0 && bytes <= kStringMaxUnits;
}

}  // namespace

CXBlob& CXBlob::operator=(CXBlob&& other) noexcept {
    if (this != &other) {
        unsigned char* old = m_pData;
        m_pData = other.m_pData;
        other.m_pData = nullptr;
        ReleaseStringBuffer(old);
    }
    return *this;
}

void CXBlob::Empty() {
    unsigned char* old = m_pData;
    m_pData = nullptr;
    ReleaseStringBuffer(old);
}

void CXBlob::Share(const CXBlob& other) {
    ShareBuffer(other.m_pData);
}

void CXBlob::ShareBuffer(const void* data) {
    void* held = m_pData;
    ShareStringBuffer(&held, data);
    m_pData = static_cast<unsigned char*>(held);
}

void CXBlob::AttachBuffer(void* data) {
    unsigned char* old = m_pData;
    m_pData = static_cast<unsigned char*>(data);
    ReleaseStringBuffer(old);
}

void* CXBlob::pDetachBuffer() {
    void* data = m_pData;
    m_pData = nullptr;
    return data;
}

int32_t CXBlob::nGetSize() const {
    return m_pData != nullptr ? pGetStringHeader(m_pData)->length : 0;
}

int32_t CXBlob::nGetCapacity() const {
    return m_pData != nullptr ? pGetStringHeader(m_pData)->capacity : 0;
}

uint32_t CXBlob::nGetFlags() const {
    return m_pData != nullptr ? pGetStringHeader(m_pData)->flags : 0;
}

bool CXBlob::bContains(const void* p) const {
    if (m_pData == nullptr || p == nullptr) return false;
    auto begin = reinterpret_cast<uintptr_t>(m_pData);
    auto at = reinterpret_cast<uintptr_t>(p);
    return at >= begin && at < begin + static_cast<uintptr_t>(nGetCapacity()) + 2;
}

int32_t CXBlob::nAllocate(int32_t capacity, const void* source, int32_t count) {
    if (capacity == 0) return kStringOk;
    if (!bCapacityOk(capacity)) return kStringTooLarge;
    void* fresh = nullptr;
    if (int32_t code = nAllocateStringBuffer(&fresh, capacity)) return code;
    // Unlike the text version, a count outside the capacity is clamped rather than refused.
    if (count < 0) count = 0;
    if (count > capacity) count = capacity;
    if (source != nullptr && count > 0) std::memmove(fresh, source, static_cast<size_t>(count));
    // Set even without a source: nSetSize relies on this to get a sized block whose bytes the
    // caller still has to fill.
    pGetStringHeader(fresh)->length = count;
    // The old buffer goes only after the copy: the source may lie in it.
    unsigned char* old = m_pData;
    m_pData = static_cast<unsigned char*>(fresh);
    ReleaseStringBuffer(old);
    return kStringOk;
}

// Needs a private buffer, since it writes without checking the reference count. The size becomes
// offset + count, even if that is less than before.
void CXBlob::CopyAt(const void* source, int32_t count, int32_t offset) {
    if (source == nullptr || m_pData == nullptr || count < 0 || offset < 0) return;
    int64_t end = static_cast<int64_t>(offset) + count;
    if (end > nGetCapacity()) return;
    std::memmove(m_pData + offset, source, static_cast<size_t>(count));
    pGetStringHeader(m_pData)->length = static_cast<int32_t>(end);
}

// The caller vouches that the old buffer holds `keep` bytes. The blob loses its old reference in
// every case, so a failure leaves it empty, and a capacity of 0 or less empties it with success.
int32_t CXBlob::nReplaceBuffer(int32_t capacity, int32_t keep, bool keepFlags) {
    unsigned char* old = m_pData;
    uint32_t flags = old != nullptr ? pGetStringHeader(old)->flags : 0;
    m_pData = nullptr;
    if (capacity <= 0) {
        ReleaseStringBuffer(old);
        return kStringOk;
    }
    void* fresh = nullptr;
    int32_t code = nAllocateStringBuffer(&fresh, capacity);
    if (code != kStringOk) {
        ReleaseStringBuffer(old);
        return code;
    }
    m_pData = static_cast<unsigned char*>(fresh);
    if (old == nullptr || keep < 0) keep = 0;
    if (keep > capacity) keep = capacity;
    if (keep > 0) std::memcpy(m_pData, old, static_cast<size_t>(keep));
    STStringHeader* header = pGetStringHeader(m_pData);
    header->length = keep;
    if (keepFlags) header->flags = flags;
    ReleaseStringBuffer(old);
    return kStringOk;
}

int32_t CXBlob::nAssign(const void* data, int32_t bytes) {
    if (bytes == 0) {
        Empty();
        return kStringOk;
    }
    // Comes before the null test, so a negative size is refused and the content kept even when
    // `data` is null.
    if (!bCapacityOk(bytes)) return kStringTooLarge;
    if (data == nullptr) {
        Empty();
        return kStringOk;
    }
    if (m_pData != nullptr && !bIsShared()) {
        if (nGetCapacity() < bytes) {
            // Remembers a source inside the blob as an offset, because the reallocation may move
            // it.
            ptrdiff_t offset =
                bContains(data) ? static_cast<const unsigned char*>(data) - m_pData : -1;
            void* held = m_pData;
            int32_t code = nReallocateStringBuffer(&held, bytes);
            m_pData = static_cast<unsigned char*>(held);
            if (code != kStringOk) return code;
            if (offset >= 0) data = m_pData + offset;
        }
        CopyAt(data, bytes, 0);
        return kStringOk;
    }
    int32_t code = nAllocate(bytes, data, bytes);
    if (code != kStringOk) Empty();
    return code;
}

int32_t CXBlob::nAppend(const void* data, int32_t bytes) {
    if (bytes <= 0 || data == nullptr) return kStringOk;
    int32_t size = nGetSize();
    if (size == 0) return nAssign(data, bytes);
    int64_t total = static_cast<int64_t>(size) + bytes;
    if (!bCapacityOk(total)) return kStringTooLarge;
    // Taken while the old buffer is still held; both branches below can replace it.
    ptrdiff_t offset = bContains(data) ? static_cast<const unsigned char*>(data) - m_pData : -1;
    if (!bIsShared()) {
        if (nGetCapacity() < total) {
            void* held = m_pData;
            int32_t code = nReallocateStringBuffer(&held, static_cast<int32_t>(total));
            m_pData = static_cast<unsigned char*>(held);
            if (code != kStringOk) return code;
        }
    } else if (int32_t code = nReplaceBuffer(static_cast<int32_t>(total), size, true)) {
        return code;
    }
    if (offset >= 0) data = m_pData + offset;
    CopyAt(data, bytes, size);
    return kStringOk;
}

int32_t CXBlob::nGrowBuffer(int32_t capacity) {
    if (m_pData == nullptr) return nAllocate(capacity, nullptr, 0);
    if (!bIsShared()) {
        if (capacity < 0) return kStringTooLarge;
        // Tested before the upper limit, and a smaller request never shrinks a private buffer.
        if (capacity <= nGetCapacity()) return kStringOk;
        if (capacity >= kGrowRefused) return kStringTooLarge;
        void* held = m_pData;
        int32_t code = nReallocateStringBuffer(&held, capacity);
        m_pData = static_cast<unsigned char*>(held);
        return code;
    }
    // The shared path gives up its reference first; a refused size leaves the blob empty.
    if (capacity < 0 || capacity >= kGrowRefused) {
        Empty();
        return kStringTooLarge;
    }
    int32_t size = nGetSize();
    // A shared blob can lose bytes here: size 10 with capacity 4 keeps 4. The flags are not
    // carried over.
    return nReplaceBuffer(capacity, size < capacity ? size : capacity, false);
}

int32_t CXBlob::nSetSize(int32_t bytes) {
    if (m_pData == nullptr) return nAllocate(bytes, nullptr, bytes);
    if (int32_t code = nGrowBuffer(bytes)) return code;
    // A shared blob set to 0 bytes has dropped its buffer by now, so there is no header to write.
    if (m_pData == nullptr) return kStringOk;
    pGetStringHeader(m_pData)->length = bytes;
    return kStringOk;
}

void CXBlob::Truncate(int32_t bytes) {
    // The full size is let through, unlike in the text version: it keeps all bytes but still drops
    // the end marker, and gives a shared blob its own copy.
    if (m_pData == nullptr || bytes < 0 || bytes > nGetSize()) return;
    if (bIsShared()) {
        nReplaceBuffer(bytes, bytes, false);
        return;
    }
    STStringHeader* header = pGetStringHeader(m_pData);
    // At 0 bytes a private blob keeps its buffer and capacity, whereas the shared path above ends
    // with a null pointer.
    header->length = bytes;
    header->flags &= ~kStringEndMarkerFlag;
}
