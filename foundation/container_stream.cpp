/*
 * Presents one block of an IDataContainer, picked by two names, as a memory stream. bOpen chooses
 * the direction: reading points the base class's start and current pointers at the container's own
 * bytes, writing only records the mode. Reads, writes and seeks then check the open flag and that
 * mode. A write goes straight to WriteBlock as the complete block, so nothing is gathered across
 * calls.
 */
#include "foundation/container_stream.h"

#include "platform/win32/files.h"

CXContainerStream::CXContainerStream(IDataContainer* container, LPCWSTR firstName,
                                     LPCWSTR secondName)
    : m_pContainer(container) {
    m_firstName.Assign(firstName);
    m_secondName.Assign(secondName);
}

CXContainerStream::~CXContainerStream() = default;

bool CXContainerStream::bOpen(LPCWSTR name, DWORD access, DWORD, DWORD creation, DWORD,
                              bool* created) {
    if (created) *created = false;
    if (m_bOpen) return false;
    m_name.Assign(name);
    if (creation != OPEN_EXISTING) return false;
    // Set before the remaining checks, so a missing container, a missing block or an unsupported
    // access leaves the stream open with mode 0, which reads, writes and seeks refuse.
    m_bOpen = true;
    m_nMode = 0;
    if (m_pContainer == nullptr) return false;
    if (access == GENERIC_READ) {
        const void* data = nullptr;
        uint32_t size = 0;
        if (!m_pContainer->ReadBlock(m_firstName.pGetText(), m_secondName.pGetText(), &data, &size))
            return false;
        // Read only: the container's memory is never written through this stream.
        m_pStart = m_pCurrent = static_cast<unsigned char*>(const_cast<void*>(data));
        // A block reported without memory counts as empty, whatever size came back with it.
        m_nSize = data ? size : 0;
        m_nMode = kModeRead;
        return true;
    }
    if (access == GENERIC_WRITE) {
        m_nMode = kModeWrite;
        return true;
    }
    return false;
}

void CXContainerStream::Close() {
    m_bOpen = false;
}

bool CXContainerStream::bWrite(const void* data, uint32_t bytes, uint32_t* written) {
    if (written) *written = 0;
    if (!m_bOpen || m_nMode != kModeWrite || m_pContainer == nullptr) return false;
    if (!m_pContainer->WriteBlock(m_firstName.pGetText(), m_secondName.pGetText(), data, bytes))
        return false;
    if (written) *written = bytes;
    return true;
}

bool CXContainerStream::bWriteAt(uint64_t position, const void* data, uint32_t bytes,
                                 uint32_t* written) {
    // WriteBlock replaces the whole block, so a piece meant for a later offset would wipe what
    // came before it.
    if (position != 0 || nGetPosition() != 0) {
        if (written) *written = 0;
        return false;
    }
    return bWrite(data, bytes, written);
}

bool CXContainerStream::bRead(void* buffer, uint32_t bytes, uint32_t* read) {
    if (!m_bOpen || m_nMode != kModeRead) {
        if (read) *read = 0;
        return false;
    }
    return bReadContent(buffer, bytes, read);
}

bool CXContainerStream::bReadAt(uint64_t position, void* buffer, uint32_t bytes, uint32_t* read) {
    if (position != nGetPosition() && !bSeek(static_cast<int64_t>(position), kSeekBegin)) {
        if (read) *read = 0;
        return false;
    }
    return bRead(buffer, bytes, read);
}

bool CXContainerStream::bSeek(int64_t offset, int32_t origin) {
    if (!m_bOpen || m_nMode != kModeRead) return false;
    // Only the low 32 bits of the offset count. From the current position the sum wraps, so a step
    // of -4 from 10 adds 0xFFFFFFFC and lands on 6. From the end the low word is subtracted:
    // offset 4 in a block of 100 gives 96.
    const uint32_t low = static_cast<uint32_t>(offset & 0xFFFFFFFF);
    int64_t target;
    if (origin == kSeekBegin)
        target = low;
    else if (origin == kSeekCurrent)
        target = static_cast<uint32_t>(static_cast<uint32_t>(m_pCurrent - m_pStart) + low);
    else if (origin == kSeekEnd)
        target = static_cast<int64_t>(m_nSize) - low;
    else
        return false;
    // The end itself is a valid position, as in every other stream.
    if (target < 0 || target > static_cast<int64_t>(m_nSize)) return false;
    m_pCurrent = m_pStart + target;
    return true;
}
