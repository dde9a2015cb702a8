// Byte-range locks: LockFile, UnlockFile, LockFileEx and UnlockFileEx.
#include "platform/win32/file_object.h"
#include "platform/win32/files.h"
#include "platform/win32/kernel.h"

namespace {

using qx::platform::CFileObject;

// Widening before the shift matters, as shifting a 32-bit DWORD by 32 is undefined; high 1 and low
// 0 give 0x100000000.
uint64_t nJoin(DWORD low, DWORD high) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

// Stores the error even when it is 0, so a successful call clears what an earlier one left.
BOOL bAnswer(DWORD error) {
    SetLastError(error);
    return error == 0 ? TRUE : FALSE;
}

BOOL bLock(HANDLE file, uint64_t offset, uint64_t length, bool exclusive, bool wait) {
    auto object = qx::platform::pLookupKernelObjectAs<CFileObject>(file);
    // A failed lookup bypasses bAnswer, so the last error stays as the lookup left it.
    if (!object) return FALSE;
    return bAnswer(qx::platform::nLockRange(*object, offset, length, exclusive, wait));
}

BOOL bUnlock(HANDLE file, uint64_t offset, uint64_t length) {
    auto object = qx::platform::pLookupKernelObjectAs<CFileObject>(file);
    if (!object) return FALSE;
    return bAnswer(qx::platform::nUnlockRange(*object, offset, length));
}

}  // namespace

BOOL WINAPI LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow,
                     DWORD bytesHigh) {
    // Exclusive and without waiting: a conflicting lock makes the call fail at once.
    return bLock(file, nJoin(offsetLow, offsetHigh), nJoin(bytesLow, bytesHigh), true, false);
}

BOOL WINAPI UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow,
                       DWORD bytesHigh) {
    return bUnlock(file, nJoin(offsetLow, offsetHigh), nJoin(bytesLow, bytesHigh));
}

BOOL WINAPI LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                       LPOVERLAPPED overlapped) {
    // The range's offset comes from the OVERLAPPED, so it is required; this is checked before the
    // handle is looked up.
    if (overlapped == nullptr || reserved != 0) return bAnswer(ERROR_INVALID_PARAMETER);
    // Flags of 0 ask for a shared lock that waits; the fail-immediately flag is inverted into
    // `wait`.
    return bLock(file, nJoin(overlapped->Offset, overlapped->OffsetHigh),
                 nJoin(bytesLow, bytesHigh), (flags & LOCKFILE_EXCLUSIVE_LOCK) != 0,
                 (flags & LOCKFILE_FAIL_IMMEDIATELY) == 0);
}

BOOL WINAPI UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                         LPOVERLAPPED overlapped) {
    if (overlapped == nullptr || reserved != 0) return bAnswer(ERROR_INVALID_PARAMETER);
    return bUnlock(file, nJoin(overlapped->Offset, overlapped->OffsetHigh),
                   nJoin(bytesLow, bytesHigh));
}
