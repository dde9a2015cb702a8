/*
 * Wraps one Win32 file handle as a byte stream and keeps the file position in m_nPosition, so that
 * asking for it needs no system call. bRead and bWrite advance that position and bSeek sets it;
 * sizes, positioned transfers, growing and range copies are built on these three. Failed system
 * calls go through ReportFailure or bReportRead, which fill the error object and leave the
 * system's code as the last error, while the raw lock calls leave the error object alone. An open
 * stream must be closed before bOpen accepts it again. The path outlives Close, which is what lets
 * bReopen work without a name.
 */
#include "foundation/file_stream.h"

#include <cstring>
#include <string>

#include "foundation/error_mode_guard.h"
#include "foundation/file_system.h"
#include "foundation/mem_block.h"
#include "foundation/module_def.h"
#include "foundation/path_parts.h"
#include "foundation/stream_copy.h"
#include "foundation/xerror.h"
#include "platform/win32/files.h"

namespace {

constexpr uint32_t kCopyBlockBytes = 64 * 1024;
constexpr int32_t kPendingRetries = 100;

// With nHigh, splits a 64-bit value into the two halves the Win32 calls take: 0x180000010 gives
// low 0x80000010 and high 1.
DWORD nLow(uint64_t value) {
    return static_cast<DWORD>(value & 0xFFFFFFFF);
}
DWORD nHigh(uint64_t value) {
    return static_cast<DWORD>(value >> 32);
}

}  // namespace

CXFileStream::CXFileStream() : m_hFile(INVALID_HANDLE_VALUE) {}

CXFileStream::~CXFileStream() {
    if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
}

void CXFileStream::ClearError() {
    if (rError().bIsError()) rError().Clear();
}

LPCWSTR CXFileStream::pGetMessageName() const {
    return m_displayName.bIsEmpty() ? m_path.pGetText() : m_displayName.pGetText();
}

// Works for any operation except reads. Message id 0 still records the trace, the system error and
// the file name, but inserts no message.
void CXFileStream::ReportFailure(int32_t messageId, DWORD systemError, bool withRange,
                                 uint64_t offset, uint64_t length) {
    CXError& error = rError();
    error.SetLevel(kErrorLevelSystem);
    error.SetModuleTexts(gModuleDef, true);
    error.SetSystemError(systemError);
    error.AddTrace(u"##(IXStream)-Handle=<%p>##", m_hFile);
    if (messageId == kMsgWriteFailed) error.AddTrace(u"##(IXStream)-Access=<%x>##", m_nAccess);
    const LPCWSTR name = pGetMessageName();
    if (messageId != 0) {
        if (withRange)
            error.InsertMessage(gModuleDef, messageId, name, nLow(offset), nLow(length));
        else
            error.InsertMessage(gModuleDef, messageId, name);
    }
    error.nSetParam(kErrorParamFileName, name);
    // Set last, because the calls on the error object above may change the thread's last error,
    // and callers may look there instead of in the error object.
    SetLastError(systemError);
}

// `exact` tells whether the caller demanded the full count, and `offset` is where the whole
// request began, not where it stopped. The result is false in every case so that bRead can return
// it directly.
bool CXFileStream::bReportRead(DWORD systemError, bool exact, uint32_t asked, uint32_t got,
                               uint64_t offset) {
    CXError& error = rError();
    error.SetLevel(kErrorLevelSystem);
    error.SetModuleTexts(gModuleDef, true);
    error.SetSystemError(systemError);
    error.AddTrace(u"##(IXStream)-Handle=<%p>##", m_hFile);
    error.AddTrace(u"##(IXStream)-bExact=<%d>##", exact ? 1 : 0);
    error.AddTrace(u"##(IXStream)-A lire=<%u>, lu=<%u>##", asked, got);
    error.AddTrace(u"##(IXStream)-Offset=<%I64u>##", static_cast<unsigned long long>(offset));
    const LPCWSTR name = pGetMessageName();
    error.InsertMessage(gModuleDef, kMsgReadFailed, name);
    error.nSetParam(kErrorParamFileName, name);
    SetLastError(systemError);
    return false;
}

bool CXFileStream::bOpen(LPCWSTR name, DWORD access, DWORD share, DWORD creation, DWORD flags,
                         bool* created) {
    ClearError();
    if (created) *created = false;
    CXErrorModeGuard guard;
    if (m_hFile != INVALID_HANDLE_VALUE) {
        // A stream is opened once; Close or bReopen come first.
        ReportFailure(0, ERROR_INVALID_FUNCTION);
        return false;
    }
    // A null, empty or unchanged name keeps the stored path. bReopen passes null and relies on
    // this to get the same file again.
    if (name != nullptr && name[0] != 0 &&
        std::u16string_view(name) != std::u16string_view(m_path.pGetText()))
        m_path.bSetFullPath(name);
    m_nAccess = access;
    HANDLE file = INVALID_HANDLE_VALUE;
    bool made = false;
    // The existing file is tried first because a successful OPEN_ALWAYS handle alone does not tell
    // whether the file was there before. Only the second call, reached when the first one failed,
    // can report the file as made.
    if (creation == OPEN_ALWAYS) {
        file =
            CreateFileW(m_path.pGetText(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            // Gives the caller the same last error that a plain OPEN_ALWAYS leaves for an existing
            // file.
            SetLastError(ERROR_ALREADY_EXISTS);
        } else {
            file =
                CreateFileW(m_path.pGetText(), access, share, nullptr, OPEN_ALWAYS, flags, nullptr);
            made = file != INVALID_HANDLE_VALUE;
        }
    } else {
        file = CreateFileW(m_path.pGetText(), access, share, nullptr, creation, flags, nullptr);
        made =
            file != INVALID_HANDLE_VALUE && (creation == CREATE_ALWAYS || creation == CREATE_NEW);
    }
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD systemError = GetLastError();
        // Other modes, CREATE_NEW among them, get id 0: the failure is recorded without a message.
        const int32_t messageId = creation == OPEN_ALWAYS     ? kMsgOpenAlwaysFailed
                                  : creation == OPEN_EXISTING ? kMsgOpenExistingFailed
                                  : creation == CREATE_ALWAYS ? kMsgCreateAlwaysFailed
                                                              : 0;
        ReportFailure(messageId, systemError);
        return false;
    }
    // Saved and set again around the bookkeeping, so that a caller can still read
    // ERROR_ALREADY_EXISTS after a successful open.
    const DWORD lastError = GetLastError();
    m_hFile = file;
    m_nPosition = 0;
    if (created) *created = made;
    SetLastError(lastError);
    return true;
}

// If CloseHandle fails, nothing is reset and the stream still counts as open. On success the
// position, access and display name are dropped, but m_path stays for bReopen.
void CXFileStream::Close() {
    if (m_hFile == INVALID_HANDLE_VALUE || !CloseHandle(m_hFile)) return;
    m_hFile = INVALID_HANDLE_VALUE;
    m_nPosition = 0;
    m_nAccess = 0;
    m_displayName.Free();
}

// A display name does not survive this, since Close frees it. Should Close fail, bOpen finds the
// handle still set and refuses with ERROR_INVALID_FUNCTION.
bool CXFileStream::bReopen(DWORD access, DWORD share, DWORD creation, DWORD flags) {
    Close();
    return bOpen(nullptr, access, share, creation, flags, nullptr);
}

// `written` also selects the contract. With a pointer, a short write succeeds and the caller
// checks the count; with null, anything less than `bytes` is a failure, reported with system error
// 0 when the system itself saw none.
bool CXFileStream::bWrite(const void* data, uint32_t bytes, uint32_t* written) {
    ClearError();
    if (bytes == 0) {
        if (written) *written = 0;
        return true;
    }
    DWORD done = 0;
    const BOOL ok = WriteFile(m_hFile, data, bytes, &done, nullptr);
    const DWORD systemError = ok ? 0 : GetLastError();
    // Advanced even when the write failed, because the bytes that did go out have moved the
    // system's file pointer.
    m_nPosition += done;
    if (written) *written = done;
    if (!ok || (written == nullptr && done != bytes)) {
        ReportFailure(kMsgWriteFailed, systemError);
        return false;
    }
    return true;
}

// As in bWrite, a null `read` demands the full count. With 40 bytes left and 100 asked, a caller
// passing `read` gets true and 40, while a caller passing null gets a failure with system error 0.
// At the end of the file the first form answers true with 0 bytes.
bool CXFileStream::bRead(void* buffer, uint32_t bytes, uint32_t* read) {
    ClearError();
    const uint64_t before = m_nPosition;
    uint32_t total = 0;
    BOOL ok = TRUE;
    DWORD systemError = 0;
    for (int32_t retries = 0;;) {
        DWORD got = 0;
        ok = ReadFile(m_hFile, static_cast<unsigned char*>(buffer) + total, bytes - total, &got,
                      nullptr);
        total += got;
        if (ok) break;
        systemError = GetLastError();
        // Only the two pending errors are retried, continuing after the bytes already received. An
        // attempt that brought data is not counted; the hundredth one without data ends the loop,
        // so a handle that stays pending cannot hold the caller forever.
        if ((systemError == ERROR_IO_PENDING || systemError == ERROR_SIGNAL_PENDING) &&
            total < bytes && (got > 0 || ++retries < kPendingRetries))
            continue;
        break;
    }
    m_nPosition += total;
    if (read) *read = total;
    // The trace gets the totals over all attempts and the position before the first one, so it
    // describes the caller's request and not the last ReadFile.
    if (!ok) return bReportRead(systemError, read == nullptr, bytes, total, before);
    if (read == nullptr && total != bytes) return bReportRead(0, true, bytes, total, before);
    return true;
}

bool CXFileStream::bWriteAt(uint64_t position, const void* data, uint32_t bytes,
                            uint32_t* written) {
    // The seek is skipped when the stream is already there, which makes sequential calls cheap.
    // This relies on m_nPosition matching the system's file pointer, so code that moves the
    // pointer through hGetHandle breaks it.
    if (position != m_nPosition && !bSeek(static_cast<int64_t>(position), kSeekBegin)) {
        if (written) *written = 0;
        return false;
    }
    return bWrite(data, bytes, written);
}

bool CXFileStream::bReadAt(uint64_t position, void* buffer, uint32_t bytes, uint32_t* read) {
    if (position != m_nPosition && !bSeek(static_cast<int64_t>(position), kSeekBegin)) {
        if (read) *read = 0;
        return false;
    }
    return bRead(buffer, bytes, read);
}

// `origin` is passed to SetFilePointer unchanged, so the kSeek values must equal the system's
// FILE_BEGIN, FILE_CURRENT and FILE_END.
bool CXFileStream::bSeek(int64_t offset, int32_t origin) {
    ClearError();
    LONG high = static_cast<LONG>(nHigh(static_cast<uint64_t>(offset)));
    const DWORD low =
        SetFilePointer(m_hFile, static_cast<LONG>(nLow(static_cast<uint64_t>(offset))), &high,
                       static_cast<DWORD>(origin));
    // This value is also a valid low half, for example at position 0x1FFFFFFFF, so only a nonzero
    // last error makes it a failure.
    if (low == INVALID_SET_FILE_POINTER) {
        const DWORD systemError = GetLastError();
        if (systemError != 0) {
            ReportFailure(kMsgSeekFailed, systemError);
            return false;
        }
    }
    // `high` now holds the upper half of the new position. It goes through DWORD first so that a
    // set top bit is not sign-extended; high 1 and low 0x80000000 give 0x180000000.
    m_nPosition = (static_cast<uint64_t>(static_cast<DWORD>(high)) << 32) | low;
    return true;
}

// Measures by seeking to the end and back, so the position is unchanged on success. If the way
// back fails, the answer is -1 and the position stays at the end.
int64_t CXFileStream::nGetSize() {
    const uint64_t saved = m_nPosition;
    if (!bSeek(0, kSeekEnd)) return -1;
    const int64_t size = static_cast<int64_t>(m_nPosition);
    if (!bSeek(static_cast<int64_t>(saved), kSeekBegin)) return -1;
    return size;
}

int64_t CXFileStream::nSeekEnd() {
    return bSeek(0, kSeekEnd) ? static_cast<int64_t>(m_nPosition) : -1;
}

bool CXFileStream::bFlush() {
    ClearError();
    if (FlushFileBuffers(m_hFile)) return true;
    ReportFailure(kMsgFlushFailed, GetLastError());
    return false;
}

// `origin` is 0 for the beginning and 1 for the end, a numbering of its own that is translated for
// bSeek. Other values fail without filling the error object. SetEndOfFile cuts or extends at the
// current pointer, so the seek must come first, and the position is left at the new end.
bool CXFileStream::bSetEnd(int64_t position, int32_t origin) {
    ClearError();
    if (origin != 0 && origin != 1) return false;
    if (!bSeek(position, origin == 0 ? kSeekBegin : kSeekEnd)) return false;
    if (SetEndOfFile(m_hFile)) return true;
    ReportFailure(kMsgSetEndFailed, GetLastError());
    return false;
}

bool CXFileStream::bGrowBy(int64_t count) {
    // Writing the last new byte makes the file grow; the bytes before it read as zeros.
    if (count == 0) return true;
    if (count < 0) return false;
    static const unsigned char zero = 0;
    // With 10 bytes in the file and a count of 5, the seek goes to 14 and the one byte written
    // there makes the size 15. The position ends at the new end.
    return bSeek(count - 1, kSeekEnd) && bWrite(&zero, 1, nullptr);
}

bool CXFileStream::bSetValidSize(uint64_t size) {
    // Extending through the end of file gives zeros: stale disk bytes are never exposed,
    // and no byte of the existing content is overwritten.
    return bSetEnd(static_cast<int64_t>(size), 0);
}

bool CXFileStream::bCopyTo(IXStream* target, int64_t count) {
    if (target == nullptr) return false;
    return bCopyStreamBlocks(*this, *target, count, kCopyBlockBytes);
}

// LockFile does not wait: a range held by someone else fails at once. The reason is found only in
// the last error, since the error object is neither cleared nor filled.
bool CXFileStream::bLockRaw(uint64_t offset, uint64_t length) {
    return LockFile(m_hFile, nLow(offset), nHigh(offset), nLow(length), nHigh(length)) != FALSE;
}

bool CXFileStream::bUnlockRaw(uint64_t offset, uint64_t length) {
    return UnlockFile(m_hFile, nLow(offset), nHigh(offset), nLow(length), nHigh(length)) != FALSE;
}

bool CXFileStream::bLock(uint64_t offset, uint64_t length) {
    ClearError();
    if (bLockRaw(offset, length)) return true;
    ReportFailure(kMsgLockFailed, GetLastError(), true, offset, length);
    return false;
}

bool CXFileStream::bUnlock(uint64_t offset, uint64_t length) {
    ClearError();
    if (bUnlockRaw(offset, length)) return true;
    ReportFailure(kMsgUnlockFailed, GetLastError(), true, offset, length);
    return false;
}

bool CXFileStream::bLockAccess(bool lock, bool exclusive) {
    ClearError();
    OVERLAPPED range{};
    // Shared holders lock byte 0 together, and an exclusive request also covers byte 0, so it
    // conflicts with them. Unlocking must name exactly the locked range, so pass the same
    // `exclusive` value as when locking.
    const DWORD bytes = exclusive ? 2 : 1;
    if (lock) {
        if (LockFileEx(m_hFile, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, bytes, 0, &range))
            return true;
        ReportFailure(kMsgLockFailed, GetLastError(), true, 0, 1);
        return false;
    }
    if (UnlockFileEx(m_hFile, 0, bytes, 0, &range)) return true;
    ReportFailure(kMsgUnlockFailed, GetLastError(), true, 0, 1);
    return false;
}

LPCWSTR CXFileStream::pGetName() {
    return m_path.pGetText();
}

bool CXFileStream::bIsOpen() {
    return m_hFile != INVALID_HANDLE_VALUE;
}

// A null or empty name removes the display name and counts as success; messages then show the path
// again.
bool CXFileStream::bSetDisplayName(LPCWSTR name) {
    m_displayName.Free();
    if (name == nullptr || name[0] == 0) return true;
    m_displayName.Assign(name);
    return !m_displayName.bIsEmpty();
}

// On success `buffer` receives up to 260 characters and a terminator, so it needs 261 units. After
// a false answer it holds an empty string, unless it was null.
bool CXFileStream::bGetPathFromHandle(WCHAR* buffer) {
    if (buffer == nullptr) return false;
    buffer[0] = 0;
    if (bIsUncPath(m_path.pGetText())) return false;
    // The sizing call counts the terminator, while a successful second call does not. A second
    // answer of `needed` or more therefore means that the name has grown in between.
    const DWORD needed = GetFinalPathNameByHandleW(m_hFile, nullptr, 0, VOLUME_NAME_DOS);
    if (needed == 0) return false;
    std::u16string name(needed, u'\0');
    const DWORD length = GetFinalPathNameByHandleW(m_hFile, name.data(), needed, VOLUME_NAME_DOS);
    if (length == 0 || length >= needed) return false;
    name.resize(length);
    // `\\?\c:\dir\a.txt` becomes `c:\dir\a.txt` here and ends as `C:\dir\a.txt`. A network name
    // keeps `UNC\` in front and fails the colon test below.
    if (name.starts_with(u"\\\\?\\")) name.erase(0, 4);
    if (name.size() < 3 || name[1] != u':' || name[2] != u'\\') return false;
    const WCHAR drive = name[0] >= u'a' && name[0] <= u'z' ? WCHAR(name[0] - u'a' + u'A') : name[0];
    if (drive < u'C' || drive > u'Z') return false;
    const WCHAR root[] = {drive, u':', u'\\', 0};
    if (nGetDriveType(root) != DRIVE_FIXED) return false;
    // The drive, its colon and at most 258 characters: a longer name would be cut.
    if (name.size() - 2 > 258) return false;
    buffer[0] = drive;
    name.copy(buffer + 1, name.size() - 1, 1);
    buffer[name.size()] = 0;
    return true;
}

STRangeData& CXFileStream::GetRangeData(STRangeData& result, uint64_t position, uint32_t count,
                                        CMemBlock* block) {
    result = {nullptr, 0};
    // The count must fit the block's signed 32-bit size. A count of 0 still resizes the block, but
    // answers with the empty result.
    if (block == nullptr || count > static_cast<uint32_t>(INT32_MAX) ||
        !block->Resize(static_cast<int32_t>(count)) || count == 0)
        return result;
    const uint64_t saved = m_nPosition;
    bool filled = bSeek(static_cast<int64_t>(position), kSeekBegin);
    auto* data = static_cast<unsigned char*>(block->pGetData());
    uint32_t total = 0;
    // bRead may return less than asked, so it is repeated until the range is full. Getting 0 bytes
    // means the file ended early, which fails the whole request instead of returning part of it.
    while (filled && total < count) {
        uint32_t got = 0;
        if (!bRead(data + total, count - total, &got) || got == 0) filled = false;
        total += got;
    }
    // Runs after a failed read too, so the caller's position is put back either way. The result is
    // filled only when both the reading and this seek succeeded.
    const bool restored = bSeek(static_cast<int64_t>(saved), kSeekBegin);
    if (filled && restored) result = {block->pGetData(), static_cast<uint32_t>(block->nGetSize())};
    return result;
}

// Moves this stream's position, which is not put back. CREATE_ALWAYS empties an existing file of
// that name.
bool CXFileStream::bSaveRangeToFile(LPCWSTR name, uint64_t position, int64_t count) {
    if (!bSeek(static_cast<int64_t>(position), kSeekBegin)) return false;
    CXFileStream out;
    if (!out.bOpen(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS,
                   FILE_FLAG_RANDOM_ACCESS, nullptr)) {
        // The error belongs to the local stream and would vanish with it, so it is copied to this
        // one.
        rError().CopyFrom(*out.pGetError());
        return false;
    }
    if (bCopyTo(&out, count)) return true;
    const std::u16string created = out.pGetName();
    // The file was opened without FILE_SHARE_DELETE, so it cannot be deleted while this handle is
    // open.
    out.Close();
    bDeleteFile(created.c_str());
    return false;
}

bool CXFileStream::bAppendFromFile(LPCWSTR name, uint64_t position, int64_t count) {
    // The copy writes at this stream's current position, so moving to the end first is what makes
    // it an append.
    if (nSeekEnd() < 0) return false;
    CXFileStream in;
    if (!in.bOpen(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                  FILE_FLAG_RANDOM_ACCESS, nullptr)) {
        rError().CopyFrom(*in.pGetError());
        return false;
    }
    return in.bSeek(static_cast<int64_t>(position), kSeekBegin) && in.bCopyTo(this, count);
}
