// CXFileStream: IXStream on a system file handle. The stream keeps its own position,
// which follows every transfer and seek made through it. Failures fill the stream's error
// object: level 3, the module texts, the system error, the trace line
// "##(IXStream)-Handle=<%p>##" and the operation's own lines, and the operation's message
// with the name (the display name when set, else the path) as parameter 1.
#pragma once

#include <cstdint>

#include "foundation/heap_text.h"
#include "foundation/xpath.h"
#include "foundation/xstream.h"
#include "platform/win32/types.h"

// Message ids of the file stream's failures.
inline constexpr int32_t kMsgFlushFailed = 28001;
inline constexpr int32_t kMsgOpenAlwaysFailed = 28002;
inline constexpr int32_t kMsgReadFailed = 28003;
inline constexpr int32_t kMsgSetEndFailed = 28004;
inline constexpr int32_t kMsgSeekFailed = 28005;
inline constexpr int32_t kMsgWriteFailed = 28008;
inline constexpr int32_t kMsgOpenExistingFailed = 28139;
inline constexpr int32_t kMsgCreateAlwaysFailed = 28140;
inline constexpr int32_t kMsgLockFailed = 28145;
inline constexpr int32_t kMsgUnlockFailed = 28146;

class CXFileStream : public IXStream {
public:
    CXFileStream();
    ~CXFileStream() override;

    // OPEN_ALWAYS first tries the existing file: then `created` stays false and the last
    // error is ERROR_ALREADY_EXISTS. CREATE_ALWAYS and CREATE_NEW set `created` on success.
    bool bOpen(LPCWSTR name, DWORD access, DWORD share, DWORD creation, DWORD flags,
               bool* created) override;
    void Close() override;
    bool bReopen(DWORD access, DWORD share, DWORD creation, DWORD flags) override;
    bool bWrite(const void* data, uint32_t bytes, uint32_t* written) override;
    bool bWriteAt(uint64_t position, const void* data, uint32_t bytes, uint32_t* written) override;
    bool bRead(void* buffer, uint32_t bytes, uint32_t* read) override;
    bool bReadAt(uint64_t position, void* buffer, uint32_t bytes, uint32_t* read) override;
    bool bSeek(int64_t offset, int32_t origin) override;
    int64_t nGetSize() override;
    // The size, with the position moved to the end.
    int64_t nSeekEnd() override;
    bool bFlush() override;
    bool bSetEnd(int64_t position, int32_t origin) override;
    // Grows the file by `count` zero bytes (0: nothing).
    bool bGrowBy(int64_t count) override;
    // 64 KB blocks; false also when the source ends before an explicit count.
    bool bCopyTo(IXStream* target, int64_t count) override;
    bool bLock(uint64_t offset, uint64_t length) override;
    bool bUnlock(uint64_t offset, uint64_t length) override;
    bool bLockRaw(uint64_t offset, uint64_t length) override;
    bool bUnlockRaw(uint64_t offset, uint64_t length) override;
    // The path in use (long form when set).
    LPCWSTR pGetName() override;
    uint64_t nGetPosition() override { return m_nPosition; }
    bool bIsOpen() override;
    bool bSetDisplayName(LPCWSTR name) override;
    DWORD nGetAccess() override { return m_nAccess; }
    // "X:" and the name of the open file on a fixed drive; false for a network path, or a
    // name that does not fit 260 characters.
    bool bGetPathFromHandle(WCHAR* buffer) override;
    // Byte 0 shared, or bytes 0 and 1 exclusive, waiting until granted; unlocking answers
    // whether the unlock succeeded.
    bool bLockAccess(bool lock, bool exclusive) override;
    // `count` bytes from `position` into the block (the position restored).
    STRangeData& GetRangeData(STRangeData& result, uint64_t position, uint32_t count,
                              CMemBlock* block) override;
    // The file made exactly `size` bytes long; new bytes are zeros.
    bool bSetValidSize(uint64_t size) override;
    CXFileStream* pGetFileStream() override { return this; }

    // Copies `count` bytes from `position` into a new file (deleted when the copy fails).
    virtual bool bSaveRangeToFile(LPCWSTR name, uint64_t position, int64_t count);
    // Appends `count` bytes of the named file, from `position`, to this stream's end.
    virtual bool bAppendFromFile(LPCWSTR name, uint64_t position, int64_t count);

    // The display name when set, else the path.
    LPCWSTR pGetMessageName() const;
    HANDLE hGetHandle() const { return m_hFile; }

private:
    void ClearError();
    // Fills the error object for a failure of the system call (messageId 0: none).
    void ReportFailure(int32_t messageId, DWORD systemError, bool withRange = false,
                       uint64_t offset = 0, uint64_t length = 0);
    bool bReportRead(DWORD systemError, bool exact, uint32_t asked, uint32_t got, uint64_t offset);

    CXPath m_path;
    HANDLE m_hFile;
    uint64_t m_nPosition = 0;
    DWORD m_nAccess = 0;
    CXHeapText m_displayName;
};
