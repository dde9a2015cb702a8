/*
 * Serves reads, writes and seeks from one stretch of memory, held as a start, a current pointer
 * and a size. Attaching and opening set the state and the mode bits, which reads and writes check
 * before they touch the memory. The position is the distance from start to current, so bResize,
 * which may move the buffer, has to rebuild the current pointer. The owned bit decides both
 * whether a write may grow the memory and whether FreeData gives it back to the heap.
 */
#include "foundation/memory_stream.h"

#include <cstring>

#include "foundation/module_heap.h"
#include "foundation/stream_copy.h"
#include "platform/win32/files.h"

namespace {
constexpr uint32_t kCopyBlockBytes = 512;
}

STRangeData& ClipRangeData(STRangeData& result, unsigned char* start, uint32_t size,
                           uint64_t position, uint32_t count) {
    if (start == nullptr || position >= size || count == 0) {
        result = {nullptr, 0};
        return result;
    }
    // At most size, so the cast below cannot lose bits. With size 100, position 90 and count 20
    // this is 10, and the range covers 10 bytes.
    const uint64_t available = size - position;
    result = {start + position, count < available ? count : static_cast<uint32_t>(available)};
    return result;
}

CXMemoryStream::CXMemoryStream() = default;

CXMemoryStream::~CXMemoryStream() {
    FreeData();
}

bool CXMemoryStream::bAttach(void* data, uint32_t size) {
    if (m_nState != kClosed) return false;
    // FreeData looks at the owned bit, so it has to run before the mode is cleared.
    FreeData();
    m_nMode = 0;
    m_pStart = m_pCurrent = static_cast<unsigned char*>(data);
    m_nSize = data ? size : 0;
    m_nState = kAttached;
    return true;
}

bool CXMemoryStream::bOpen(LPCWSTR name, DWORD access, DWORD, DWORD creation, DWORD,
                           bool* created) {
    m_name.Assign(name);
    uint8_t mode;
    if (access == GENERIC_READ)
        mode = kModeRead;
    else if (access == GENERIC_WRITE)
        mode = kModeWrite;
    else if (access == (GENERIC_READ | GENERIC_WRITE))
        mode = kModeRead | kModeWrite;
    else
        return false;
    // Accepted in any state. An owned buffer is freed and attached memory merely dropped; the new
    // buffer starts null, and the first write with data allocates it.
    if (creation == CREATE_ALWAYS) {
        FreeData();
        if (created) *created = true;
        m_nMode = mode | kModeOwned;
        m_nState = kCreated;
        return true;
    }
    // Close leaves the state at kClosed, so memory must be attached again before this can succeed.
    if (creation == OPEN_EXISTING && m_nState == kAttached) {
        if (created) *created = false;
        m_nMode = mode | kModeExisting;
        m_nState = kOpened;
        return true;
    }
    return false;
}

void CXMemoryStream::Close() {
    m_nState = kClosed;
}

bool CXMemoryStream::bWrite(const void* data, uint32_t bytes, uint32_t* written) {
    if (written) *written = 0;
    if (!bIsOpen() || !(m_nMode & kModeWrite)) return false;
    if (bytes == 0) return true;
    if (data == nullptr) return false;
    const uint32_t offset = static_cast<uint32_t>(m_pCurrent - m_pStart);
    const uint64_t end = static_cast<uint64_t>(offset) + bytes;
    if (end > m_nSize) {
        if (m_nMode & kModeOwned) {
            // Only the shortfall is added: at size 100 and offset 90, 30 bytes end at 120 and the
            // buffer grows by 20.
            if (end > UINT32_MAX || !bResize(static_cast<uint32_t>(end - m_nSize), 1)) return false;
            m_pCurrent = m_pStart + offset;
        } else if (written) {
            // Memory that cannot grow takes part of the data only when the caller receives the
            // count; otherwise nothing is copied.
            bytes = m_nSize - offset;
        } else {
            return false;
        }
    }
    if (bytes > 0) std::memcpy(m_pCurrent, data, bytes);
    m_pCurrent += bytes;
    if (written) *written = bytes;
    return true;
}

bool CXMemoryStream::bReadContent(void* buffer, uint32_t bytes, uint32_t* read) {
    if (read) *read = 0;
    // Cannot wrap, because bSeek and bResize keep the position at or below m_nSize.
    const uint32_t available = m_nSize - static_cast<uint32_t>(m_pCurrent - m_pStart);
    if (bytes > available) {
        if (!read) return false;
        bytes = available;
    }
    if (bytes > 0) {
        if (buffer == nullptr) return false;
        std::memcpy(buffer, m_pCurrent, bytes);
    }
    m_pCurrent += bytes;
    if (read) *read = bytes;
    return true;
}

bool CXMemoryStream::bRead(void* buffer, uint32_t bytes, uint32_t* read) {
    if (!bIsOpen() || !(m_nMode & kModeRead)) {
        if (read) *read = 0;
        return false;
    }
    return bReadContent(buffer, bytes, read);
}

bool CXMemoryStream::bSeek(int64_t offset, int32_t origin) {
    const uint32_t low = static_cast<uint32_t>(offset & 0xFFFFFFFF);
    int64_t target;
    if (origin == kSeekBegin) {
        target = low;
    } else if (origin == kSeekCurrent) {
        // The 32-bit sum wraps, which is how a negative offset works here: -10 has the low word
        // 0xFFFFFFF6, and from position 50 the result is 40.
        target = static_cast<uint32_t>(static_cast<uint32_t>(m_pCurrent - m_pStart) + low);
    } else if (origin == kSeekEnd) {
        target = offset <= 0 ? static_cast<int64_t>(m_nSize) + offset
                             : static_cast<int64_t>(m_nSize) - offset;
    } else {
        return false;
    }
    if (target < 0 || target > static_cast<int64_t>(m_nSize)) return false;
    m_pCurrent = m_pStart + target;
    return true;
}

bool CXMemoryStream::bWriteAt(uint64_t position, const void* data, uint32_t bytes,
                              uint32_t* written) {
    if (position != nGetPosition() && !bSeek(static_cast<int64_t>(position), kSeekBegin)) {
        if (written) *written = 0;
        return false;
    }
    return bWrite(data, bytes, written);
}

bool CXMemoryStream::bReadAt(uint64_t position, void* buffer, uint32_t bytes, uint32_t* read) {
    if (position != nGetPosition() && !bSeek(static_cast<int64_t>(position), kSeekBegin)) {
        if (read) *read = 0;
        return false;
    }
    return bRead(buffer, bytes, read);
}

bool CXMemoryStream::bCopyTo(IXStream* target, int64_t count) {
    if (target == nullptr) return false;
    return bCopyStreamBlocks(*this, *target, count, kCopyBlockBytes);
}

DWORD CXMemoryStream::nGetAccess() {
    const uint8_t access = m_nMode & (kModeRead | kModeWrite);
    if (access == (kModeRead | kModeWrite)) return GENERIC_READ | GENERIC_WRITE;
    if (access == kModeRead) return GENERIC_READ;
    if (access == kModeWrite) return GENERIC_WRITE;
    return 0;
}

STRangeData& CXMemoryStream::GetRangeData(STRangeData& result, uint64_t position, uint32_t count,
                                          CMemBlock*) {
    return ClipRangeData(result, m_pStart, m_nSize, position, count);
}

bool CXMemoryStream::bResize(uint32_t size, int32_t relative) {
    if (relative == 1) {
        if (size > UINT32_MAX - m_nSize) return false;
        size += m_nSize;
    } else if (relative != 0) {
        return false;
    }
    // Caller's memory is never reallocated.
    if (m_pStart != nullptr && !(m_nMode & kModeOwned)) return false;
    const uint32_t offset = static_cast<uint32_t>(m_pCurrent - m_pStart);
    unsigned char* data = m_pStart;
    if (size == 0) {
        qx::heap::Free(m_pStart);
        data = nullptr;
    } else {
        data = static_cast<unsigned char*>(m_pStart ? qx::heap::Realloc(m_pStart, size)
                                                    : qx::heap::Alloc(size));
        if (data == nullptr) return false;
    }
    m_pStart = data;
    m_nMode |= kModeOwned;
    m_nSize = size;
    // Shrinking below the position pulls it back to the new end: position 80 with a new size of 50
    // becomes 50.
    m_pCurrent = m_pStart + (offset < size ? offset : size);
    return true;
}

void CXMemoryStream::FreeData() {
    // The mode keeps its bits, so a created stream that is still open for writing can grow a new
    // buffer with its next write.
    if (m_nMode & kModeOwned) qx::heap::Free(m_pStart);
    m_pStart = m_pCurrent = nullptr;
    m_nSize = 0;
}
