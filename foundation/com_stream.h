// CXComStream: a COM IStream over any IXStream, for the imaging libraries that read and
// write through IStream. It holds one reference to its stream; the creator takes the first
// COM reference. Reads answer S_FALSE only for a short read at the end; failed transfers
// and seeks answer the storage error codes.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/counted_ref.h"
#include "foundation/xstream.h"
#include "platform/com/stream.h"

class CXComStream final : public IStream {
public:
    explicit CXComStream(IXStream* stream);
    CXComStream(const CXComStream&) = delete;
    CXComStream& operator=(const CXComStream&) = delete;

    // A new adapter with one COM reference, or null.
    static CXComStream* pCreate(IXStream* stream);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Read(void* buffer, ULONG bytes, ULONG* bytesRead) override;
    HRESULT Write(const void* data, ULONG bytes, ULONG* bytesWritten) override;
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    // The stream's end moves; its position does not.
    HRESULT SetSize(ULARGE_INTEGER newSize) override;
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER bytes, ULARGE_INTEGER* bytesRead,
                   ULARGE_INTEGER* bytesWritten) override;
    HRESULT Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* statistics, DWORD statFlag) override;
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

    IXStream* pGetStream() const { return m_stream.pGet(); }

private:
    ~CXComStream() = default;

    std::atomic<int32_t> m_nRefCount{0};
    CXCountedRef<IXStream> m_stream;
};

// The storage error code of a failed transfer: from the stream's system error when it
// names one, else `fallback`.
HRESULT hStorageError(IXStream& stream, HRESULT fallback);
