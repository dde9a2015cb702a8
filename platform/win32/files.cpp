// File handles: CreateFileW, transfers, positions, sizes, flushing, the end of file and
// the name of an open file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/win32/file_object.h"
#include "platform/win32/files.h"
#include "platform/win32/kernel.h"

namespace qx::platform {

// Implements Windows file handles over POSIX descriptors. CreateFileW converts the name, pOpenFile
// opens and registers a CFileObject, and the kernel object table turns it into a handle; the other
// calls look the object up again by that handle. Transfers use pread and pwrite at explicit
// offsets, so the file position lives in m_nPosition and not in the descriptor. The object's
// m_lock guards that position, and the registry's own mutex is taken inside it, never the other
// way round.
CFileObject::CFileObject(int fd, dev_t device, ino_t inode, DWORD access, DWORD share,
                         std::string posixPath, bool directory)
    : m_fd(fd),
      m_device(device),
      m_inode(inode),
      m_access(access),
      m_share(share),
      m_posixPath(std::move(posixPath)),
      m_bDirectory(directory) {}

CFileObject::~CFileObject() {
    // Unregisters while the descriptor still pins the inode; after close, the number of a deleted
    // file could pass to a new file and match this stale entry.
    UnregisterOpenFile(*this);
    if (m_fd >= 0) close(m_fd);
}

// Gives up the share modes and range locks but leaves the descriptor open, so a call still holding
// a shared_ptr to the object does not lose it midway. The destructor's second unregister then
// returns at once.
void CFileObject::OnClose() {
    UnregisterOpenFile(*this);
}

bool CFileObject::bCanRead() const {
    return bAccessReads(m_access);
}
bool CFileObject::bCanWrite() const {
    return bAccessWrites(m_access);
}
// FILE_APPEND_DATA with GENERIC_READ is append-only; adding GENERIC_WRITE, GENERIC_ALL or
// FILE_WRITE_DATA lifts the restriction.
bool CFileObject::bAppendOnly() const {
    return (m_access & FILE_APPEND_DATA) &&
           !(m_access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA));
}

namespace {

// Hands the error back so that callers can fail in one statement, as in "return nFail(error),
// FALSE".
DWORD nFail(DWORD error) {
    SetLastError(error);
    return error;
}

}  // namespace

// Returns null with the last error set on failure. On success the last error also carries news:
// ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS met an existing file. The same fact goes
// to `existed` when the caller passes it.
std::shared_ptr<CFileObject> pOpenFile(const std::string& posix, DWORD access, DWORD share,
                                       DWORD creation, DWORD flags, bool* existed) {
    if (existed) *existed = false;
    if (flags & (FILE_FLAG_OVERLAPPED | FILE_FLAG_DELETE_ON_CLOSE)) {
        nFail(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    // The dispositions run from 1 to 5 without gaps, so two comparisons reject unknown values.
    // Truncating also demands a write right.
    if (creation < CREATE_NEW || creation > TRUNCATE_EXISTING ||
        (creation == TRUNCATE_EXISTING && !bAccessWrites(access))) {
        nFail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    struct stat info {};
    bool exists = stat(posix.c_str(), &info) == 0;
    // Only ENOENT means "not there"; any other failure, such as a denied parent directory, leaves
    // existence unknown and ends the open.
    if (!exists && errno != ENOENT) {
        nFail(nErrorFromErrno(errno, posix));
        return nullptr;
    }
    const bool reads = bAccessReads(access);
    const bool writes = bAccessWrites(access);
    int fd = -1;
    bool directory = false;
    if (exists && S_ISDIR(info.st_mode)) {
        if (creation == CREATE_NEW) {
            nFail(ERROR_FILE_EXISTS);
            return nullptr;
        }
        // A directory opens only with FILE_FLAG_BACKUP_SEMANTICS, without write rights and without
        // a disposition that would empty it. OPEN_EXISTING and OPEN_ALWAYS remain.
        if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || creation == CREATE_ALWAYS ||
            creation == TRUNCATE_EXISTING || writes) {
            nFail(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        fd = open(posix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        directory = true;
    } else {
        // Access with neither read nor write rights still needs a descriptor for fstat, so it
        // falls to O_RDONLY; bCanRead later refuses reads on it.
        const int mode = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
        const bool mayCreate =
            creation == CREATE_NEW || creation == CREATE_ALWAYS || creation == OPEN_ALWAYS;
        if (exists && creation == CREATE_NEW) {
            nFail(ERROR_FILE_EXISTS);
            return nullptr;
        }
        if (!exists && !mayCreate) {
            nFail(nErrorFromErrno(ENOENT, posix));
            return nullptr;
        }
        // The process umask narrows these bits further. A 0444 file can still be written through
        // the descriptor that creates it, since the mode applies to later opens.
        const mode_t permissions = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
        // Another process may create or remove the file between the calls: try again.
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (exists) {
                fd = open(posix.c_str(), mode | O_CLOEXEC);
                // The file vanished after it was seen, so the next pass creates it. Dispositions
                // that may not create keep the ENOENT as their result.
                if (fd < 0 && errno == ENOENT && mayCreate) {
                    exists = false;
                    continue;
                }
            } else {
                // O_EXCL makes this call fail if someone else created the file first. That keeps
                // `exists` exact, and it later decides both the truncation and
                // ERROR_ALREADY_EXISTS.
                fd = open(posix.c_str(), mode | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
                if (fd < 0 && errno == EEXIST && creation != CREATE_NEW) {
                    exists = true;
                    continue;
                }
            }
            break;
        }
    }
    if (fd < 0) {
        DWORD error = nErrorFromErrno(errno, posix);
        // Can be reached when the file kept appearing and disappearing through all four attempts;
        // "file exists" would make no sense to a caller who did not ask for CREATE_NEW.
        if (error == ERROR_FILE_EXISTS && creation != CREATE_NEW) error = ERROR_ACCESS_DENIED;
        nFail(error);
        return nullptr;
    }
    struct stat opened {};
    // The identity comes from the descriptor, not from the earlier stat, because the path may name
    // another file by now.
    if (fstat(fd, &opened) != 0) {
        // Taken before close, which may overwrite errno.
        const DWORD error = nErrorFromErrno(errno);
        close(fd);
        nFail(error);
        return nullptr;
    }
    // The object owns the descriptor from here on, so the failure returns below close it and undo
    // the registration through the destructor.
    auto file = std::make_shared<CFileObject>(fd, opened.st_dev, opened.st_ino, access, share,
                                              posix, directory);
    if (DWORD error = nRegisterOpenFile(*file); error != 0) {
        nFail(error);
        return nullptr;
    }
    // Emptying waits until registration has succeeded; an open refused with
    // ERROR_SHARING_VIOLATION must leave the contents untouched.
    if (exists && (creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING)) {
        // ftruncate needs a descriptor open for writing. CREATE_ALWAYS with read access alone has
        // none, so the file is cut by its path.
        const int result = writes ? ftruncate(fd, 0) : truncate(posix.c_str(), 0);
        if (result != 0) {
            nFail(nErrorFromErrno(errno, posix));
            return nullptr;
        }
    }
    if (existed) *existed = exists;
    SetLastError(exists && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return file;
}

// Reads at `at`, or at the current position when it is null; either way the position ends just
// after the bytes read.
BOOL bReadFileObject(CFileObject& file, void* buffer, DWORD bytes, DWORD* done,
                     const uint64_t* at) {
    if (done) *done = 0;
    if (buffer == nullptr && bytes != 0) return nFail(ERROR_INVALID_PARAMETER), FALSE;
    if (!file.bCanRead()) return nFail(ERROR_ACCESS_DENIED), FALSE;
    if (file.m_bDirectory) return nFail(ERROR_INVALID_FUNCTION), FALSE;
    // Held for the whole transfer, so that fetching the position, reading and advancing it are one
    // step for threads sharing the handle.
    std::lock_guard<std::mutex> guard(file.m_lock);
    const uint64_t start = at ? *at : file.m_nPosition;
    if (DWORD error = nCheckTransfer(file, start, bytes, false); error != 0)
        return nFail(error), FALSE;
    uint64_t total = 0;
    // Loops because pread may return fewer bytes than asked. The second test keeps offsets within
    // off_t: a start at INT64_MAX or beyond reads nothing and succeeds, as at the end of the file.
    while (total < bytes && start + total < static_cast<uint64_t>(INT64_MAX)) {
        const ssize_t got = pread(file.m_fd, static_cast<char*>(buffer) + total, bytes - total,
                                  static_cast<off_t>(start + total));
        if (got < 0) {
            if (errno == EINTR) continue;
            const DWORD error = nErrorFromErrno(errno);
            // After an error partway, the position and `done` still account for the bytes already
            // delivered.
            file.m_nPosition = start + total;
            if (done) *done = static_cast<DWORD>(total);
            return nFail(error), FALSE;
        }
        // End of file is a success with a short count, possibly 0, and not an error.
        if (got == 0) break;
        total += static_cast<uint64_t>(got);
    }
    file.m_nPosition = start + total;
    if (done) *done = static_cast<DWORD>(total);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL bWriteFileObject(CFileObject& file, const void* buffer, DWORD bytes, DWORD* done,
                      const uint64_t* at) {
    if (done) *done = 0;
    if (buffer == nullptr && bytes != 0) return nFail(ERROR_INVALID_PARAMETER), FALSE;
    if (!file.bCanWrite()) return nFail(ERROR_ACCESS_DENIED), FALSE;
    if (file.m_bDirectory) return nFail(ERROR_INVALID_FUNCTION), FALSE;
    std::lock_guard<std::mutex> guard(file.m_lock);
    uint64_t start = at ? *at : file.m_nPosition;
    // An append-only handle ignores both `at` and the stored position and starts at the current
    // size. This comes before nCheckTransfer, so that the locks are checked for the range really
    // written.
    if (file.bAppendOnly()) {
        struct stat info {};
        if (fstat(file.m_fd, &info) != 0) return nFail(nErrorFromErrno(errno)), FALSE;
        start = static_cast<uint64_t>(info.st_size);
    }
    if (DWORD error = nCheckTransfer(file, start, bytes, true); error != 0)
        return nFail(error), FALSE;
    // Refuses the whole write before any byte goes out if its end would pass INT64_MAX: with start
    // at INT64_MAX - 10, 20 bytes fail and 10 are accepted. Subtracting on the right avoids
    // overflow.
    if (bytes > 0 && start > static_cast<uint64_t>(INT64_MAX) - bytes)
        return nFail(ERROR_DISK_FULL), FALSE;
    uint64_t total = 0;
    while (total < bytes) {
        const ssize_t put = pwrite(file.m_fd, static_cast<const char*>(buffer) + total,
                                   bytes - total, static_cast<off_t>(start + total));
        if (put < 0) {
            if (errno == EINTR) continue;
            const DWORD error = nErrorFromErrno(errno);
            file.m_nPosition = start + total;
            if (done) *done = static_cast<DWORD>(total);
            return nFail(error), FALSE;
        }
        total += static_cast<uint64_t>(put);
    }
    file.m_nPosition = start + total;
    if (done) *done = static_cast<DWORD>(total);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

namespace {

// The shared_ptr keeps the object, and so its descriptor, alive for the length of the call even if
// the handle is closed meanwhile.
std::shared_ptr<CFileObject> pFile(HANDLE handle) {
    return pLookupKernelObjectAs<CFileObject>(handle);
}

bool bFileSize(const CFileObject& file, int64_t& size) {
    struct stat info {};
    if (fstat(file.m_fd, &info) != 0) {
        nFail(nErrorFromErrno(errno));
        return false;
    }
    size = info.st_size;
    return true;
}

// The new position of a move, or false with the error.
bool bMovePosition(CFileObject& file, int64_t distance, DWORD method, int64_t& position) {
    // Only computes the target; the caller stores it and must hold m_lock, since FILE_CURRENT
    // reads m_nPosition.
    int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = static_cast<int64_t>(file.m_nPosition);
    } else if (method == FILE_END) {
        if (!bFileSize(file, base)) return false;
    } else if (method != FILE_BEGIN) {
        nFail(ERROR_INVALID_PARAMETER);
        return false;
    }
    // A base of 100 moved by -150 gives -50 and fails; a sum outside int64_t fails with the same
    // error. Going past the end of the file is allowed.
    if (__builtin_add_overflow(base, distance, &position) || position < 0) {
        nFail(ERROR_NEGATIVE_SEEK);
        return false;
    }
    return true;
}

}  // namespace

}  // namespace qx::platform

using namespace qx::platform;

HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                          DWORD flagsAndAttributes, HANDLE) {
    std::string posix;
    if (!bGetPosixPath(fileName, posix)) return INVALID_HANDLE_VALUE;
    std::shared_ptr<CFileObject> file = pOpenFile(posix, desiredAccess, shareMode,
                                                  creationDisposition, flagsAndAttributes, nullptr);
    if (!file) return INVALID_HANDLE_VALUE;
    // Saved across the registration so that ERROR_ALREADY_EXISTS from pOpenFile still reaches the
    // caller.
    const DWORD lastError = GetLastError();
    HANDLE handle = hRegisterKernelObject(file);
    SetLastError(lastError);
    return handle;
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                     LPOVERLAPPED overlapped) {
    auto object = pFile(file);
    if (!object) return FALSE;
    uint64_t at = 0;
    // OffsetHigh 1 and Offset 0x10 give 0x100000010. Widening before the shift keeps the high word
    // from being lost.
    if (overlapped) at = (static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset;
    return bReadFileObject(*object, buffer, bytesToRead, bytesRead, overlapped ? &at : nullptr);
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                      LPOVERLAPPED overlapped) {
    auto object = pFile(file);
    if (!object) return FALSE;
    uint64_t at = 0;
    if (overlapped) at = (static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset;
    return bWriteFileObject(*object, buffer, bytesToWrite, bytesWritten,
                            overlapped ? &at : nullptr);
}

DWORD WINAPI SetFilePointer(HANDLE file, LONG distanceToMove, LONG* distanceToMoveHigh,
                            DWORD moveMethod) {
    auto object = pFile(file);
    if (!object) return INVALID_SET_FILE_POINTER;
    // With a high word, the low one is plain bits: high -1 and low -16 make -16, but high 0 and
    // low -16 make 4294967280. Without it, the low word is a signed distance of its own.
    const int64_t distance =
        distanceToMoveHigh
            ? static_cast<int64_t>(
                  (static_cast<uint64_t>(static_cast<uint32_t>(*distanceToMoveHigh)) << 32) |
                  static_cast<uint32_t>(distanceToMove))
            : static_cast<int64_t>(distanceToMove);
    std::lock_guard<std::mutex> guard(object->m_lock);
    int64_t position = 0;
    if (!bMovePosition(*object, distance, moveMethod, position)) return INVALID_SET_FILE_POINTER;
    // A caller without a high word could not be told such a position, so the move fails and
    // m_nPosition stays as it was.
    if (!distanceToMoveHigh && position > static_cast<int64_t>(UINT32_MAX)) {
        nFail(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    object->m_nPosition = static_cast<uint64_t>(position);
    if (distanceToMoveHigh) *distanceToMoveHigh = static_cast<LONG>(position >> 32);
    // A low half of 0xFFFFFFFF is a valid result that equals INVALID_SET_FILE_POINTER; only the
    // cleared last error tells the two apart.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position & 0xFFFFFFFF);
}

BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distanceToMove,
                             PLARGE_INTEGER newFilePointer, DWORD moveMethod) {
    auto object = pFile(file);
    if (!object) return FALSE;
    std::lock_guard<std::mutex> guard(object->m_lock);
    int64_t position = 0;
    if (!bMovePosition(*object, distanceToMove.QuadPart, moveMethod, position)) return FALSE;
    object->m_nPosition = static_cast<uint64_t>(position);
    if (newFilePointer) newFilePointer->QuadPart = position;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    auto object = pFile(file);
    if (!object) return INVALID_FILE_SIZE;
    int64_t size = 0;
    if (!bFileSize(*object, size)) return INVALID_FILE_SIZE;
    // A size of 5368709120 bytes gives high 1 and low 1073741824. Without the pointer the caller
    // receives just the low half.
    if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size) >> 32);
    // Lets callers tell a low half of 0xFFFFFFFF from INVALID_FILE_SIZE.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFF);
}

BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize) {
    auto object = pFile(file);
    if (!object) return FALSE;
    if (fileSize == nullptr) return nFail(ERROR_INVALID_PARAMETER), FALSE;
    int64_t size = 0;
    if (!bFileSize(*object, size)) return FALSE;
    fileSize->QuadPart = size;
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE file) {
    auto object = pFile(file);
    if (!object) return FALSE;
    if (!object->bCanWrite()) return nFail(ERROR_ACCESS_DENIED), FALSE;
    // fdatasync reports EINVAL for descriptors that cannot be synchronised, such as pipes; there
    // is nothing to flush there, so it counts as success.
    if (fdatasync(object->m_fd) != 0 && errno != EINVAL)
        return nFail(nErrorFromErrno(errno)), FALSE;
    return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE file) {
    auto object = pFile(file);
    if (!object) return FALSE;
    if (!object->bCanWrite() || object->m_bDirectory) return nFail(ERROR_ACCESS_DENIED), FALSE;
    // Keeps the position still between the range check and ftruncate. The file is cut or extended
    // with zeros to that point, and the position itself does not move.
    std::lock_guard<std::mutex> guard(object->m_lock);
    if (object->m_nPosition > static_cast<uint64_t>(INT64_MAX))
        return nFail(ERROR_INVALID_PARAMETER), FALSE;
    if (ftruncate(object->m_fd, static_cast<off_t>(object->m_nPosition)) != 0)
        return nFail(nErrorFromErrno(errno)), FALSE;
    return TRUE;
}

DWORD WINAPI GetFinalPathNameByHandleW(HANDLE file, LPWSTR filePath, DWORD size, DWORD flags) {
    auto object = pFile(file);
    if (!object) return 0;
    // The mask drops the other flags, so FILE_NAME_OPENED changes nothing. VOLUME_NAME_DOS is 0,
    // which makes it the default.
    const DWORD volume = flags & (VOLUME_NAME_GUID | VOLUME_NAME_NT | VOLUME_NAME_NONE);
    if (volume != VOLUME_NAME_DOS && volume != VOLUME_NAME_NONE) {
        nFail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The name used at opening is only the fallback; the /proc link below follows renames made
    // since.
    std::string posix = object->m_posixPath;
    char link[PATH_MAX + 1];
    const std::string procName = "/proc/self/fd/" + std::to_string(object->m_fd);
    const ssize_t length = readlink(procName.c_str(), link, PATH_MAX);
    if (length > 0 && link[0] == '/') {
        // readlink writes no terminating zero, so the length must be passed.
        posix.assign(link, static_cast<size_t>(length));
        struct stat info {};
        const std::string deleted = " (deleted)";
        // Linux adds " (deleted)" to the link of an unlinked file. The link count must be 0 as
        // well, so that an existing file whose real name ends that way keeps it.
        if (fstat(object->m_fd, &info) == 0 && info.st_nlink == 0 &&
            posix.size() > deleted.size() &&
            posix.compare(posix.size() - deleted.size(), deleted.size(), deleted) == 0)
            posix.resize(posix.size() - deleted.size());
    }
    std::u16string name = WindowsPathFromPosix(posix);
    // For /tmp/a the DOS form is "\\?\C:\tmp\a"; the form without a volume drops the two
    // characters "C:" and leaves "\tmp\a".
    name = volume == VOLUME_NAME_DOS ? u"\\\\?\\" + name : name.substr(2);
    return nCopyNameOut(name, filePath, size);
}
