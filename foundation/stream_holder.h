// CStreamHolder: what a loader keeps on the stack to own the stream it was given, or the
// file stream it opens when it was given only a name. It holds one reference to its inner
// stream and forwards the stream operations to it; without an inner stream the name,
// is-open, error and access queries answer null, false or 0 and every other operation
// fails (false, 0 or -1).
#pragma once

#include <cstdarg>
#include <cstdint>

#include "foundation/counted_ref.h"
#include "foundation/xstream.h"

class CStreamHolder {
public:
    CStreamHolder() = default;
    virtual ~CStreamHolder();
    CStreamHolder(const CStreamHolder&) = delete;
    CStreamHolder& operator=(const CStreamHolder&) = delete;

    // Without an inner stream, a new default (file) stream is made first and owned.
    virtual bool bOpen(LPCWSTR name, DWORD access, DWORD share, DWORD creation, DWORD flags,
                       bool* created);
    virtual void Close();
    virtual bool bReopen(DWORD access, DWORD share, DWORD creation, DWORD flags);
    virtual bool bWrite(const void* data, uint32_t bytes, uint32_t* written);
    virtual bool bWriteAt(uint64_t position, const void* data, uint32_t bytes, uint32_t* written);
    virtual bool bRead(void* buffer, uint32_t bytes, uint32_t* read);
    virtual bool bReadAt(uint64_t position, void* buffer, uint32_t bytes, uint32_t* read);
    virtual bool bSeek(int64_t offset, int32_t origin);
    virtual int64_t nGetSize();
    virtual int64_t nSeekEnd();
    virtual bool bFlush();
    virtual bool bSetEnd(int64_t position, int32_t origin);
    virtual bool bGrowBy(int64_t count);
    virtual bool nPrintfW(LPCWSTR format, ...);
    virtual bool nPrintfA(LPCSTR format, ...);
    virtual bool nVPrintfW(LPCWSTR format, va_list args);
    virtual bool nVPrintfA(LPCSTR format, va_list args);
    virtual bool bReadLineW(WCHAR* buffer, int32_t size, bool* truncated, uint32_t flags);
    virtual bool bReadLineA(char* buffer, int32_t size, bool* truncated, uint32_t flags);
    // 64 KB blocks read through this holder and written through the target holder.
    virtual bool bCopyTo(CStreamHolder* target, int64_t count);
    virtual bool bLock(uint64_t offset, uint64_t length);
    virtual bool bUnlock(uint64_t offset, uint64_t length);
    virtual bool bLockRaw(uint64_t offset, uint64_t length);
    virtual bool bUnlockRaw(uint64_t offset, uint64_t length);
    virtual LPCWSTR pGetName();
    virtual uint64_t nGetPosition();
    virtual bool bIsOpen();
    virtual CXError* pGetError();
    // Releases the inner stream and forgets it.
    virtual void Detach();
    virtual IXStream* pCreateDefaultStream();
    virtual CXError* pGetLastError();
    // The inner stream's line reader with flags 0.
    virtual bool bReadLineSimpleW(WCHAR* buffer, int32_t size, bool* truncated);
    virtual DWORD nGetAccess();

    // Detaches, then holds `stream` with a reference; answers it.
    IXStream* Attach(IXStream* stream);
    IXStream* pGetStream() const { return m_stream.pGet(); }
    bool bCreatedByHolder() const { return m_bCreated; }

private:
    CXCountedRef<IXStream> m_stream;
    bool m_bCreated = false;
};
