// CXMemoryStream: IXStream on a memory block, either the caller's (attached, read and
// written in place, never grown) or the stream's own (made by CREATE_ALWAYS and grown by
// writes past its end). Failures answer false without filling the error object.
#pragma once

#include <cstdint>

#include "foundation/heap_text.h"
#include "foundation/xstream.h"

class CXMemoryStream : public IXStream {
public:
    // States.
    static constexpr uint8_t kClosed = 0;
    static constexpr uint8_t kAttached = 1;
    static constexpr uint8_t kCreated = 2;
    static constexpr uint8_t kOpened = 3;
    // Mode bits.
    static constexpr uint8_t kModeRead = 1;
    static constexpr uint8_t kModeWrite = 2;
    static constexpr uint8_t kModeExisting = 4;
    static constexpr uint8_t kModeOwned = 8;

    CXMemoryStream();
    ~CXMemoryStream() override;

    // Access GENERIC_READ, GENERIC_WRITE or both. CREATE_ALWAYS starts an owned, empty
    // buffer; OPEN_EXISTING opens attached memory. Other dispositions fail.
    bool bOpen(LPCWSTR name, DWORD access, DWORD share, DWORD creation, DWORD flags,
               bool* created) override;
    // The memory stays until FreeData, a new CREATE_ALWAYS or destruction.
    void Close() override;
    bool bReopen(DWORD, DWORD, DWORD, DWORD) override { return true; }
    bool bWrite(const void* data, uint32_t bytes, uint32_t* written) override;
    bool bWriteAt(uint64_t position, const void* data, uint32_t bytes, uint32_t* written) override;
    bool bRead(void* buffer, uint32_t bytes, uint32_t* read) override;
    bool bReadAt(uint64_t position, void* buffer, uint32_t bytes, uint32_t* read) override;
    // Origin 0: the low word of the offset; 1: position + low word; 2: from the end
    // (a positive offset also counts backwards). Beyond the size, or another origin: false.
    bool bSeek(int64_t offset, int32_t origin) override;
    int64_t nGetSize() override { return m_nSize; }
    // The size; the position does not move.
    int64_t nSeekEnd() override { return m_nSize; }
    bool bFlush() override { return true; }
    bool bSetEnd(int64_t, int32_t) override { return true; }
    bool bGrowBy(int64_t) override { return true; }
    // 512-byte blocks.
    bool bCopyTo(IXStream* target, int64_t count) override;
    bool bLock(uint64_t, uint64_t) override { return true; }
    bool bUnlock(uint64_t, uint64_t) override { return true; }
    bool bLockRaw(uint64_t, uint64_t) override { return true; }
    bool bUnlockRaw(uint64_t, uint64_t) override { return true; }
    LPCWSTR pGetName() override { return m_name.pGetText(); }
    uint64_t nGetPosition() override { return static_cast<uint64_t>(m_pCurrent - m_pStart); }
    bool bIsOpen() override { return m_nState == kCreated || m_nState == kOpened; }
    bool bSetDisplayName(LPCWSTR) override { return true; }
    DWORD nGetAccess() override;
    bool bGetPathFromHandle(WCHAR*) override { return false; }
    bool bLockAccess(bool, bool) override { return true; }
    // The content itself from `position`, clipped to the content; the block is not used.
    STRangeData& GetRangeData(STRangeData& result, uint64_t position, uint32_t count,
                              CMemBlock* block) override;
    bool bSetValidSize(uint64_t) override { return true; }
    CXFileStream* pGetFileStream() override { return nullptr; }

    // Only when closed: the caller's memory (which it keeps owning) becomes the content.
    virtual bool bAttach(void* data, uint32_t size);
    virtual unsigned char* pGetData() { return m_pStart; }
    // Frees an owned buffer; the stream is then empty.
    virtual void FreeData();
    // The owned buffer made `size` bytes (relative 1: the size added to the current one).
    // False for memory the stream does not own, and when the heap is exhausted (the old
    // buffer is kept).
    virtual bool bResize(uint32_t size, int32_t relative);

    uint8_t nGetState() const { return m_nState; }
    uint8_t nGetMode() const { return m_nMode; }

protected:
    // Shared with the container stream: a read within [start, start + size).
    bool bReadContent(void* buffer, uint32_t bytes, uint32_t* read);

    uint8_t m_nState = kClosed;
    uint8_t m_nMode = 0;
    unsigned char* m_pStart = nullptr;
    unsigned char* m_pCurrent = nullptr;
    uint32_t m_nSize = 0;
    CXHeapText m_name;
};

// The range of content that GetRangeData gives for memory of `size` bytes at `start`.
STRangeData& ClipRangeData(STRangeData& result, unsigned char* start, uint32_t size,
                           uint64_t position, uint32_t count);
