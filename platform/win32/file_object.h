// The object behind a file handle, and the process-wide registry of open files that keeps
// share modes and byte-range locks between handles (see files.h for the rules).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/win32/kernel_object.h"
#include "platform/win32/path_mapping.h"

namespace qx::platform {

class CFileObject : public CKernelObject {
public:
    CFileObject(int fd, dev_t device, ino_t inode, DWORD access, DWORD share, std::string posixPath,
                bool directory);
    ~CFileObject() override;
    CFileObject(const CFileObject&) = delete;
    CFileObject& operator=(const CFileObject&) = delete;

    void OnClose() override;

    bool bCanRead() const;
    bool bCanWrite() const;
    bool bAppendOnly() const;

    int m_fd;
    dev_t m_device;
    ino_t m_inode;
    DWORD m_access;
    DWORD m_share;
    std::string m_posixPath;
    bool m_bDirectory;
    std::mutex m_lock;  // guards the position
    uint64_t m_nPosition = 0;
    bool m_bRegistered = false;
};

// Whether `access` reads, writes or deletes (and so takes part in sharing).
QX_PLATFORM_INTERNAL bool bAccessReads(DWORD access);
QX_PLATFORM_INTERNAL bool bAccessWrites(DWORD access);

// Share modes: 0, or ERROR_SHARING_VIOLATION when an open handle forbids this one or
// this one's share mode forbids an open handle. On success the object is registered.
QX_PLATFORM_INTERNAL DWORD nRegisterOpenFile(CFileObject& file);
// Drops the object's share entry and locks, and wakes lock waiters.
QX_PLATFORM_INTERNAL void UnregisterOpenFile(CFileObject& file);
// 0 when every handle open on the file allows deleting (FILE_SHARE_DELETE), else
// ERROR_SHARING_VIOLATION.
QX_PLATFORM_INTERNAL DWORD nCheckDeleteSharing(dev_t device, ino_t inode);

// Byte-range locks of a handle. `wait`: block until granted.
QX_PLATFORM_INTERNAL DWORD nLockRange(CFileObject& file, uint64_t offset, uint64_t length,
                                      bool exclusive, bool wait);
QX_PLATFORM_INTERNAL DWORD nUnlockRange(CFileObject& file, uint64_t offset, uint64_t length);
// 0 when the handle may read (or write) the range, else ERROR_LOCK_VIOLATION.
QX_PLATFORM_INTERNAL DWORD nCheckTransfer(const CFileObject& file, uint64_t offset, uint64_t length,
                                          bool write);

// Opening by Linux path (the handle calls and CopyFileW share it): the new object, or
// null with the last error set. `existed` tells whether the file was there before.
QX_PLATFORM_INTERNAL std::shared_ptr<CFileObject> pOpenFile(const std::string& posix, DWORD access,
                                                            DWORD share, DWORD creation,
                                                            DWORD flags, bool* existed);
// Transfers at the handle's position (advancing it); the system's results and errors.
QX_PLATFORM_INTERNAL BOOL bReadFileObject(CFileObject& file, void* buffer, DWORD bytes, DWORD* done,
                                          const uint64_t* at);
QX_PLATFORM_INTERNAL BOOL bWriteFileObject(CFileObject& file, const void* buffer, DWORD bytes,
                                           DWORD* done, const uint64_t* at);

}  // namespace qx::platform
