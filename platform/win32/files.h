// File calls: opening, reading, writing, positions, sizes, locks, names, attributes,
// copies, moves, directories, temporary files and drive types, over POSIX files.
//
// Paths. Both "\" and "/" separate. The long-path prefix "\\?\" is taken off (such a name
// is used as it stands, without the length limit below). The stand-in has one drive, C:,
// whose root is the Linux root: "C:\x\y" and "\x\y" name /x/y, and a relative name is
// taken from the process's current directory. Other drive letters and network names
// (\\server\share) name nothing (ERROR_PATH_NOT_FOUND, ERROR_BAD_NETPATH). Names the
// system hands out (GetFullPathNameW, GetCurrentDirectoryW, GetTempPathW,
// GetFinalPathNameByHandleW) are in that drive form: /tmp/a is "C:\tmp\a". Tests may pass
// Linux paths: "/tmp/a" is a rooted name on the current drive. A name without the prefix
// whose full form is longer than MAX_PATH characters fails with ERROR_FILENAME_EXCED_RANGE,
// as on a system without long-path support. Names are UTF-16 here and UTF-8 on disk; the
// characters < > : " | ? * and control characters in a name give ERROR_INVALID_NAME.
//
// Sharing and locks are kept between the handles of this process: an open that the share
// modes of the handles already open on the file (or its own share mode against them) do not
// allow fails with ERROR_SHARING_VIOLATION, and so do deleting or moving a file that is
// open without FILE_SHARE_DELETE. Byte-range locks follow the system's rules: an exclusive
// lock conflicts with every overlapping lock, a shared one with other handles' exclusive
// locks; unlocking needs the exact range; reads and writes of another handle's exclusively
// locked bytes, and writes of share-locked bytes, fail with ERROR_LOCK_VIOLATION; closing a
// handle drops its locks. Overlapped (asynchronous) handles and FILE_FLAG_DELETE_ON_CLOSE
// are not supported (ERROR_NOT_SUPPORTED). SetFileValidData is not offered: a file is
// extended with zeros.
#pragma once

#include "platform/win32/file_errors.h"
#include "platform/win32/file_time.h"
#include "platform/win32/handles.h"
#include "platform/win32/large_integer.h"
#include "platform/win32/types.h"

// ---- Access rights ----
#define FILE_READ_DATA 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_APPEND_DATA 0x0004
#define FILE_READ_ATTRIBUTES 0x0080
#define FILE_WRITE_ATTRIBUTES 0x0100
#define DELETE 0x00010000L
#define SYNCHRONIZE 0x00100000L
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define GENERIC_EXECUTE 0x20000000L
#define GENERIC_ALL 0x10000000L

// ---- Share modes ----
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

// ---- Creation dispositions ----
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

// ---- Attributes and flags ----
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#define FILE_FLAG_WRITE_THROUGH 0x80000000
#define FILE_FLAG_OVERLAPPED 0x40000000
#define FILE_FLAG_NO_BUFFERING 0x20000000
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000
#define FILE_FLAG_POSIX_SEMANTICS 0x01000000
#define FILE_FLAG_OPEN_REPARSE_POINT 0x00200000

// ---- Positions and sizes ----
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

// ---- Locks ----
#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002

// ---- Moves ----
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004
#define MOVEFILE_WRITE_THROUGH 0x00000008

// ---- Drive types ----
#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

// ---- Error modes ----
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOALIGNMENTFAULTEXCEPT 0x0004
#define SEM_NOOPENFILEERRORBOX 0x8000

// ---- Names from handles ----
#define FILE_NAME_NORMALIZED 0x0
#define FILE_NAME_OPENED 0x8
#define VOLUME_NAME_DOS 0x0
#define VOLUME_NAME_GUID 0x1
#define VOLUME_NAME_NT 0x2
#define VOLUME_NAME_NONE 0x4

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    union {
        struct {
            DWORD Offset;
            DWORD OffsetHigh;
        };
        void* Pointer;
    };
    HANDLE hEvent;
};
typedef OVERLAPPED* LPOVERLAPPED;

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };

struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
typedef WIN32_FILE_ATTRIBUTE_DATA* LPWIN32_FILE_ATTRIBUTE_DATA;

// ---- Handles ----
// `securityAttributes` and `templateFile` are accepted and not used.
QX_PLATFORM_API HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                          LPSECURITY_ATTRIBUTES securityAttributes,
                                          DWORD creationDisposition, DWORD flagsAndAttributes,
                                          HANDLE templateFile);
// With an OVERLAPPED (on these synchronous handles) the transfer starts at its offset.
QX_PLATFORM_API BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead,
                                     LPDWORD bytesRead, LPOVERLAPPED overlapped);
QX_PLATFORM_API BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite,
                                      LPDWORD bytesWritten, LPOVERLAPPED overlapped);
QX_PLATFORM_API DWORD WINAPI SetFilePointer(HANDLE file, LONG distanceToMove,
                                            LONG* distanceToMoveHigh, DWORD moveMethod);
QX_PLATFORM_API BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distanceToMove,
                                             PLARGE_INTEGER newFilePointer, DWORD moveMethod);
QX_PLATFORM_API DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
QX_PLATFORM_API BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize);
QX_PLATFORM_API BOOL WINAPI FlushFileBuffers(HANDLE file);
QX_PLATFORM_API BOOL WINAPI SetEndOfFile(HANDLE file);
QX_PLATFORM_API BOOL WINAPI LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow,
                                     DWORD bytesHigh);
QX_PLATFORM_API BOOL WINAPI UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh,
                                       DWORD bytesLow, DWORD bytesHigh);
// The range starts at the OVERLAPPED's offset. Without LOCKFILE_FAIL_IMMEDIATELY the call
// waits until the lock is granted.
QX_PLATFORM_API BOOL WINAPI LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow,
                                       DWORD bytesHigh, LPOVERLAPPED overlapped);
QX_PLATFORM_API BOOL WINAPI UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow,
                                         DWORD bytesHigh, LPOVERLAPPED overlapped);
// VOLUME_NAME_DOS gives "\\?\C:\...", VOLUME_NAME_NONE the name without its drive; other
// volume forms fail with ERROR_INVALID_PARAMETER.
QX_PLATFORM_API DWORD WINAPI GetFinalPathNameByHandleW(HANDLE file, LPWSTR filePath, DWORD size,
                                                       DWORD flags);

// ---- Names ----
QX_PLATFORM_API DWORD WINAPI GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer,
                                              LPWSTR* filePart);
QX_PLATFORM_API DWORD WINAPI GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
// TMP, TEMP, TMPDIR, then /tmp; the name ends with a backslash.
QX_PLATFORM_API DWORD WINAPI GetTempPathW(DWORD bufferLength, LPWSTR buffer);
QX_PLATFORM_API UINT WINAPI GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique,
                                             LPWSTR tempFileName);
// C:\ (and the current drive, for null) is DRIVE_FIXED; other names are DRIVE_NO_ROOT_DIR.
QX_PLATFORM_API UINT WINAPI GetDriveTypeW(LPCWSTR rootPathName);

// ---- Files and directories ----
QX_PLATFORM_API BOOL WINAPI DeleteFileW(LPCWSTR fileName);
QX_PLATFORM_API BOOL WINAPI CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName,
                                      BOOL failIfExists);
QX_PLATFORM_API BOOL WINAPI MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
QX_PLATFORM_API DWORD WINAPI GetFileAttributesW(LPCWSTR fileName);
QX_PLATFORM_API BOOL WINAPI GetFileAttributesExW(LPCWSTR fileName,
                                                 GET_FILEEX_INFO_LEVELS infoLevelId,
                                                 LPVOID fileInformation);
QX_PLATFORM_API BOOL WINAPI CreateDirectoryW(LPCWSTR pathName,
                                             LPSECURITY_ATTRIBUTES securityAttributes);

// ---- Critical-error boxes (there are none here; the mode is kept for its callers) ----
QX_PLATFORM_API UINT WINAPI SetErrorMode(UINT mode);
QX_PLATFORM_API UINT WINAPI GetErrorMode();
