// IXStream: the module's byte-stream interface, implemented on files, memory and the
// blocks of an outside data container. Opening takes the system's access, share and
// creation arguments; positions and sizes are 64-bit. A null count pointer asks for an
// exact transfer (all bytes or failure); a count pointer allows a partial one and
// receives the bytes moved. The stream's error object describes its last failure.
// One thread at a time; the count is atomic.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "foundation/qx_unknown.h"
#include "platform/win32/types.h"

class CMemBlock;
class CXError;
class CXFileStream;

// Origins of bSeek.
inline constexpr int32_t kSeekBegin = 0;
inline constexpr int32_t kSeekCurrent = 1;
inline constexpr int32_t kSeekEnd = 2;

// Line-reader flag: only CR LF ends a line.
inline constexpr uint32_t kReadLineCrLfOnly = 0x1;

// Bytes of a stream range: {null, 0} when there are none.
struct STRangeData {
    void* pData;
    uint32_t nSize;
};

class IXStream : public CQXUnknown {
public:
    IXStream(const IXStream&) = delete;
    IXStream& operator=(const IXStream&) = delete;

    // Null or "" keeps the current name. `created` (or null) tells whether a file was made.
    virtual bool bOpen(LPCWSTR name, DWORD access, DWORD share, DWORD creation, DWORD flags,
                       bool* created) = 0;
    virtual void Close() = 0;
    virtual bool bReopen(DWORD access, DWORD share, DWORD creation, DWORD flags) = 0;
    virtual bool bWrite(const void* data, uint32_t bytes, uint32_t* written) = 0;
    virtual bool bWriteAt(uint64_t position, const void* data, uint32_t bytes,
                          uint32_t* written) = 0;
    virtual bool bRead(void* buffer, uint32_t bytes, uint32_t* read) = 0;
    virtual bool bReadAt(uint64_t position, void* buffer, uint32_t bytes, uint32_t* read) = 0;
    virtual bool bSeek(int64_t offset, int32_t origin) = 0;
    // -1 on failure.
    virtual int64_t nGetSize() = 0;
    virtual int64_t nSeekEnd() = 0;
    virtual bool bFlush() = 0;
    // Origin 0: from the beginning, 1: from the end.
    virtual bool bSetEnd(int64_t position, int32_t origin) = 0;
    virtual bool bGrowBy(int64_t count) = 0;
    // Formatted text, written whole with an exact write; the answer is the write's. The
    // wide forms follow CXString::nFormat, the narrow ones nFormatNarrowV.
    virtual bool nPrintfW(LPCWSTR format, ...);
    virtual bool nPrintfA(LPCSTR format, ...);
    virtual bool nVPrintfW(LPCWSTR format, va_list args);
    virtual bool nVPrintfA(LPCSTR format, va_list args);
    // One text line into `buffer` (size in units, terminator included). CR LF, CR or LF ends
    // a line; with kReadLineCrLfOnly only CR LF does. A line longer than the buffer gives
    // what fits with `truncated` set, and the next call continues it. False at the end of
    // the stream (nothing read) or when a read fails.
    virtual bool bReadLineW(WCHAR* buffer, int32_t size, bool* truncated, uint32_t flags);
    virtual bool bReadLineA(char* buffer, int32_t size, bool* truncated, uint32_t flags);
    // count < 0: to the end.
    virtual bool bCopyTo(IXStream* target, int64_t count) = 0;
    virtual bool bLock(uint64_t offset, uint64_t length) = 0;
    virtual bool bUnlock(uint64_t offset, uint64_t length) = 0;
    virtual bool bLockRaw(uint64_t offset, uint64_t length) = 0;
    virtual bool bUnlockRaw(uint64_t offset, uint64_t length) = 0;
    virtual LPCWSTR pGetName() = 0;
    virtual uint64_t nGetPosition() = 0;
    virtual bool bIsOpen() = 0;
    virtual CXError* pGetError();
    virtual CXError* pGetLastError();
    virtual bool bSetDisplayName(LPCWSTR name) = 0;
    virtual DWORD nGetAccess() = 0;
    // A drive-letter name of the open file into 261 units.
    virtual bool bGetPathFromHandle(WCHAR* buffer) = 0;
    virtual bool bLockAccess(bool lock, bool exclusive) = 0;
    virtual STRangeData& GetRangeData(STRangeData& result, uint64_t position, uint32_t count,
                                      CMemBlock* block) = 0;
    virtual bool bSetValidSize(uint64_t size) = 0;
    virtual CXFileStream* pGetFileStream() = 0;

protected:
    IXStream();
    ~IXStream() override;

    bool nFormatWriteW(LPCWSTR format, va_list args);
    bool nFormatWriteA(LPCSTR format, va_list args);
    bool bReadTextLineW(WCHAR* buffer, int32_t size, bool* truncated, uint32_t flags);
    bool bReadTextLineA(char* buffer, int32_t size, bool* truncated, uint32_t flags);

    CXError& rError() { return *m_pError; }

private:
    CXError* m_pError;  // one reference, from construction to destruction
};

// Stream objects are made with a count of 0 and go away through Release.
template <typename TStream, typename... TArgs>
TStream* pNewStream(TArgs&&... args);

#include <new>
#include <utility>

template <typename TStream, typename... TArgs>
TStream* pNewStream(TArgs&&... args) {
    return new (std::nothrow) TStream(std::forward<TArgs>(args)...);
}
