// CXContainerStream: IXStream on one named block of an outside data container. Opened
// for reading it reads the block the container keeps; opened for writing it hands the
// container one whole block. Failures answer false without filling the error object.
#pragma once

#include "foundation/data_container.h"
#include "foundation/memory_stream.h"

class CXContainerStream : public CXMemoryStream {
public:
    // The container is not referenced; both names are copied.
    CXContainerStream(IDataContainer* container, LPCWSTR firstName, LPCWSTR secondName);
    ~CXContainerStream() override;

    // Once, with OPEN_EXISTING and GENERIC_READ (the block must exist) or GENERIC_WRITE.
    // A failed open still counts as the one open: the stream then refuses every transfer.
    bool bOpen(LPCWSTR name, DWORD access, DWORD share, DWORD creation, DWORD flags,
               bool* created) override;
    void Close() override;
    bool bWrite(const void* data, uint32_t bytes, uint32_t* written) override;
    // Only a whole block: position 0 of a stream at position 0.
    bool bWriteAt(uint64_t position, const void* data, uint32_t bytes, uint32_t* written) override;
    bool bRead(void* buffer, uint32_t bytes, uint32_t* read) override;
    bool bReadAt(uint64_t position, void* buffer, uint32_t bytes, uint32_t* read) override;
    // Read mode only: origin 0 the low word, 1 position + low word, 2 size - low word.
    bool bSeek(int64_t offset, int32_t origin) override;
    bool bCopyTo(IXStream*, int64_t) override { return true; }
    bool bIsOpen() override { return m_bOpen; }

    // Not offered on a container block.
    bool bAttach(void*, uint32_t) override { return false; }
    void FreeData() override {}
    bool bResize(uint32_t, int32_t) override { return false; }

private:
    IDataContainer* m_pContainer;
    bool m_bOpen = false;
    CXHeapText m_firstName;
    CXHeapText m_secondName;
};
