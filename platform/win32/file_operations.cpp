// Whole-file operations: deleting, copying, moving, attributes and creating directories.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/win32/file_object.h"
#include "platform/win32/files.h"
#include "platform/win32/kernel.h"

namespace {

using namespace qx::platform;

// Lets a caller set the last error and fail in one return statement.
BOOL bFail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Read-only reflects the owner's write bit alone, not whether this process may write. NORMAL is
// answered only when no other attribute applies.
DWORD nAttributesOf(const struct stat& info) {
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Counts 100-nanosecond ticks since 1601: tv_sec 0 with tv_nsec 100 gives 116444736000000001. A
// time before 1970 works too, because a negative tv_sec wraps and adding the difference wraps it
// back.
FILETIME FileTimeOf(const timespec& time) {
    constexpr uint64_t kEpochDifference = 11644473600ULL;  // 1601 to 1970, in seconds
    const uint64_t ticks = (static_cast<uint64_t>(time.tv_sec) + kEpochDifference) * 10000000ULL +
                           static_cast<uint64_t>(time.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

// Follows symbolic links, so attributes describe the link's target, while deleting and moving use
// lstat and look at the link itself.
bool bStat(const std::string& posix, struct stat& info) {
    if (stat(posix.c_str(), &info) == 0) return true;
    SetLastError(nErrorFromErrno(errno, posix));
    return false;
}

// Removes a file that nobody holds without FILE_SHARE_DELETE.
BOOL bDeletePosix(const std::string& posix) {
    struct stat info {};
    if (lstat(posix.c_str(), &info) != 0) return bFail(nErrorFromErrno(errno, posix));
    // unlink needs write permission on the directory, not the file, so the read-only refusal has
    // to be made here.
    if (S_ISDIR(info.st_mode) || !(info.st_mode & S_IWUSR)) return bFail(ERROR_ACCESS_DENIED);
    if (DWORD error = nCheckDeleteSharing(info.st_dev, info.st_ino); error != 0)
        return bFail(error);
    if (unlink(posix.c_str()) != 0) return bFail(nErrorFromErrno(errno, posix));
    return TRUE;
}

BOOL bCopyPosix(const std::string& source, const std::string& target, bool failIfExists) {
    // The source is opened first, so a missing one fails before CREATE_ALWAYS can empty an
    // existing target.
    std::shared_ptr<CFileObject> in =
        pOpenFile(source, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, nullptr);
    if (!in) return FALSE;
    if (in->m_bDirectory) return bFail(ERROR_ACCESS_DENIED);
    std::shared_ptr<CFileObject> out =
        pOpenFile(target, GENERIC_WRITE, 0, failIfExists ? CREATE_NEW : CREATE_ALWAYS, 0, nullptr);
    if (!out) return FALSE;
    std::vector<char> block(64 * 1024);
    for (;;) {
        DWORD got = 0;
        // A successful read of 0 bytes marks the end, so an empty source makes an empty target.
        if (!bReadFileObject(*in, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) ||
            (got > 0 && !bWriteFileObject(*out, block.data(), got, nullptr, nullptr))) {
            // The error is saved first because closing and unlinking may change it; the partial
            // target is then removed.
            const DWORD error = GetLastError();
            out.reset();
            unlink(target.c_str());
            return bFail(error);
        }
        if (got == 0) break;
    }
    struct stat info {};
    // Permission bits are copied after the data, through the open descriptors; a failure here does
    // not fail the copy.
    if (fstat(in->m_fd, &info) == 0) fchmod(out->m_fd, info.st_mode & 07777);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

BOOL WINAPI DeleteFileW(LPCWSTR fileName) {
    std::string posix;
    if (!bGetPosixPath(fileName, posix)) return FALSE;
    return bDeletePosix(posix);
}

BOOL WINAPI CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
    std::string source;
    std::string target;
    if (!bGetPosixPath(existingFileName, source) || !bGetPosixPath(newFileName, target))
        return FALSE;
    return bCopyPosix(source, target, failIfExists != FALSE);
}

BOOL WINAPI MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
    // A null target is accepted by the system only for a delayed delete, and delayed moves are
    // refused here.
    if (newFileName == nullptr || (flags & MOVEFILE_DELAY_UNTIL_REBOOT))
        return bFail(ERROR_INVALID_PARAMETER);
    std::string source;
    std::string target;
    if (!bGetPosixPath(existingFileName, source) || !bGetPosixPath(newFileName, target))
        return FALSE;
    struct stat from {};
    if (lstat(source.c_str(), &from) != 0) return bFail(nErrorFromErrno(errno, source));
    if (DWORD error = nCheckDeleteSharing(from.st_dev, from.st_ino); error != 0)
        return bFail(error);
    struct stat to {};
    const bool targetExists = lstat(target.c_str(), &to) == 0;
    // Two names for one inode skip these checks and leave the outcome to the rename below. A
    // different existing target needs the replace flag, must not be a directory, and must allow
    // deletion by its open handles.
    if (targetExists && !(to.st_dev == from.st_dev && to.st_ino == from.st_ino)) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return bFail(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(to.st_mode)) return bFail(ERROR_ACCESS_DENIED);
        if (DWORD error = nCheckDeleteSharing(to.st_dev, to.st_ino); error != 0)
            return bFail(error);
    }
    int result = 0;
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        result = rename(source.c_str(), target.c_str());
    } else {
        // RENAME_NOREPLACE makes the kernel test for the target as part of the rename, so a file
        // created since the lstat is not overwritten.
        result = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        // File systems without support for the flag answer EINVAL; then the target is tested
        // separately and a plain rename follows.
        if (result != 0 && errno == EINVAL) {
            if (access(target.c_str(), F_OK) == 0) return bFail(ERROR_ALREADY_EXISTS);
            result = rename(source.c_str(), target.c_str());
        }
    }
    if (result == 0) return TRUE;
    if (errno == EEXIST) return bFail(ERROR_ALREADY_EXISTS);
    // rename cannot cross file systems, so a permitted move becomes a copy and a delete;
    // directories are not handled this way. The source goes only after the copy succeeds, and if
    // deleting it fails, both files remain and the call answers FALSE.
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(from.st_mode)) {
        if (!bCopyPosix(source, target, !(flags & MOVEFILE_REPLACE_EXISTING))) return FALSE;
        return bDeletePosix(source);
    }
    return bFail(nErrorFromErrno(errno, target));
}

DWORD WINAPI GetFileAttributesW(LPCWSTR fileName) {
    std::string posix;
    struct stat info {};
    if (!bGetPosixPath(fileName, posix) || !bStat(posix, info)) return INVALID_FILE_ATTRIBUTES;
    return nAttributesOf(info);
}

BOOL WINAPI GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS infoLevelId,
                                 LPVOID fileInformation) {
    if (infoLevelId != GetFileExInfoStandard || fileInformation == nullptr)
        return bFail(ERROR_INVALID_PARAMETER);
    std::string posix;
    struct stat info {};
    if (!bGetPosixPath(fileName, posix) || !bStat(posix, info)) return FALSE;
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(fileInformation);
    data->dwFileAttributes = nAttributesOf(info);
    // stat carries no birth time, so the inode change time is used, which a chmod also advances.
    data->ftCreationTime = FileTimeOf(info.st_ctim);
    data->ftLastAccessTime = FileTimeOf(info.st_atim);
    data->ftLastWriteTime = FileTimeOf(info.st_mtim);
    // Directories report size 0. A 5 GiB file (0x140000000) splits into high 1 and low 0x40000000.
    const uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    return TRUE;
}

BOOL WINAPI CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
    std::string posix;
    if (!bGetPosixPath(pathName, posix)) return FALSE;
    // The process umask reduces mode 0777; the security attributes are ignored.
    if (mkdir(posix.c_str(), 0777) == 0) return TRUE;
    if (errno == EEXIST) return bFail(ERROR_ALREADY_EXISTS);
    // For mkdir, ENOENT points to a missing parent, hence the path error rather than a file error.
    if (errno == ENOENT) return bFail(ERROR_PATH_NOT_FOUND);
    return bFail(nErrorFromErrno(errno, posix));
}
