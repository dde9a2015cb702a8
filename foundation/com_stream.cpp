#include "foundation/com_stream.h"

#include <cstring>
#include <new>
#include <string>

#include "foundation/com_stream_reader.h"
#include "foundation/heap_block.h"
#include "foundation/xerror.h"
#include "platform/com/task_memory.h"
#include "platform/win32/files.h"

namespace {
constexpr ULONG kCopyBlockBytes = 64 * 1024;
}

HRESULT hStorageError(IXStream& stream, HRESULT fallback) {
    const CXError* error = stream.pGetError();
    switch (error ? error->nGetSystemErrorCode() : 0) {
        case ERROR_ACCESS_DENIED:
            return STG_E_ACCESSDENIED;
        case ERROR_INVALID_HANDLE:
            return STG_E_INVALIDHANDLE;
        case ERROR_SHARING_VIOLATION:
            return STG_E_SHAREVIOLATION;
        case ERROR_LOCK_VIOLATION:
            return STG_E_LOCKVIOLATION;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return STG_E_MEDIUMFULL;
        case ERROR_WRITE_PROTECT:
            return STG_E_DISKISWRITEPROTECTED;
        default:
            return fallback;
    }
}

CXComStream::CXComStream(IXStream* stream) : m_stream(stream) {}

CXComStream* CXComStream::pCreate(IXStream* stream) {
    if (stream == nullptr) return nullptr;
    CXComStream* adapter = new (std::nothrow) CXComStream(stream);
    if (adapter) adapter->AddRef();
    return adapter;
}

HRESULT CXComStream::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IStream) ||
        IsEqualIID(riid, IID_ISequentialStream)) {
        AddRef();
        *object = static_cast<IStream*>(this);
        return S_OK;
    }
    if (IsEqualIID(riid, IID_IXComStreamReader)) {
        CXComStreamReader* reader = new (std::nothrow) CXComStreamReader(this);
        if (reader == nullptr) return E_OUTOFMEMORY;
        reader->AddRef();
        *object = static_cast<IXComStreamReader*>(reader);
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG CXComStream::AddRef() {
    return static_cast<ULONG>(m_nRefCount.fetch_add(1, std::memory_order_acq_rel) + 1);
}

ULONG CXComStream::Release() {
    const int32_t count = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

HRESULT CXComStream::Read(void* buffer, ULONG bytes, ULONG* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (buffer == nullptr && bytes != 0) return STG_E_INVALIDPOINTER;
    uint32_t got = 0;
    const bool ok = m_stream->bRead(buffer, bytes, &got);
    if (bytesRead) *bytesRead = got;
    if (!ok) return hStorageError(*m_stream.pGet(), STG_E_READFAULT);
    return got < bytes ? S_FALSE : S_OK;
}

HRESULT CXComStream::Write(const void* data, ULONG bytes, ULONG* bytesWritten) {
    if (bytesWritten) *bytesWritten = 0;
    if (data == nullptr && bytes != 0) return STG_E_INVALIDPOINTER;
    uint32_t put = 0;
    const bool ok = m_stream->bWrite(data, bytes, bytesWritten ? &put : nullptr);
    if (!ok) return hStorageError(*m_stream.pGet(), STG_E_WRITEFAULT);
    if (!bytesWritten) return S_OK;
    *bytesWritten = put;
    // A stream that took only part of the data is full.
    return put < bytes ? STG_E_MEDIUMFULL : S_OK;
}

HRESULT CXComStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
    if (origin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
    if (!m_stream->bSeek(move.QuadPart, static_cast<int32_t>(origin)))
        return hStorageError(*m_stream.pGet(), STG_E_SEEKERROR);
    if (newPosition) newPosition->QuadPart = m_stream->nGetPosition();
    return S_OK;
}

HRESULT CXComStream::SetSize(ULARGE_INTEGER newSize) {
    if (newSize.QuadPart > static_cast<ULONGLONG>(INT64_MAX)) return STG_E_INVALIDFUNCTION;
    const uint64_t position = m_stream->nGetPosition();
    if (!m_stream->bSetEnd(static_cast<int64_t>(newSize.QuadPart), 0)) return STG_E_MEDIUMFULL;
    if (m_stream->nGetPosition() != position &&
        !m_stream->bSeek(static_cast<int64_t>(position), kSeekBegin))
        return STG_E_SEEKERROR;
    return S_OK;
}

HRESULT CXComStream::CopyTo(IStream* target, ULARGE_INTEGER bytes, ULARGE_INTEGER* bytesRead,
                            ULARGE_INTEGER* bytesWritten) {
    if (target == nullptr) return E_POINTER;
    if (bytesRead) bytesRead->QuadPart = 0;
    if (bytesWritten) bytesWritten->QuadPart = 0;
    if (bytes.QuadPart == 0) return S_OK;
    CXHeapBlock block(kCopyBlockBytes);
    if (!block) return E_OUTOFMEMORY;
    ULONGLONG remaining = bytes.QuadPart;
    while (remaining > 0) {
        const ULONG want =
            remaining < kCopyBlockBytes ? static_cast<ULONG>(remaining) : kCopyBlockBytes;
        uint32_t got = 0;
        if (!m_stream->bRead(block.pGet(), want, &got))
            return hStorageError(*m_stream.pGet(), STG_E_READFAULT);
        if (got == 0) break;
        if (bytesRead) bytesRead->QuadPart += got;
        ULONG put = 0;
        const HRESULT written = target->Write(block.pGet(), got, &put);
        if (bytesWritten) bytesWritten->QuadPart += put;
        if (FAILED(written)) return written;
        if (put < got) return STG_E_MEDIUMFULL;
        remaining -= got;
    }
    return S_OK;
}

HRESULT CXComStream::Stat(STATSTG* statistics, DWORD statFlag) {
    if (statistics == nullptr) return STG_E_INVALIDPOINTER;
    if (statFlag > STATFLAG_NOOPEN) return STG_E_INVALIDFLAG;
    std::memset(statistics, 0, sizeof *statistics);
    if (statFlag == STATFLAG_DEFAULT) {
        const LPCWSTR name = m_stream->pGetName();
        if (name != nullptr && name[0] != 0) {
            const size_t units = std::char_traits<char16_t>::length(name) + 1;
            auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(units * sizeof(OLECHAR)));
            if (copy == nullptr) return STG_E_INSUFFICIENTMEMORY;
            std::memcpy(copy, name, units * sizeof(OLECHAR));
            statistics->pwcsName = copy;
        }
    }
    statistics->type = STGTY_STREAM;
    const int64_t size = m_stream->nGetSize();
    statistics->cbSize.QuadPart = size > 0 ? static_cast<ULONGLONG>(size) : 0;
    return S_OK;
}
