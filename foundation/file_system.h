// The file-system helpers: deleting, copying, existence and attributes, directories with
// their parents, temporary directories and files, drive types and whole-file reads. Each
// call suppresses critical-error boxes around the system call and leaves the call's last
// error. With an error object, a failure clears it and fills level 3, the system error
// and the helper's message; without one the last error is left for the caller.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CXBlob;
class CXError;
class CXPath;

// Message ids of the helpers' failures.
inline constexpr int32_t kMsgCopyFileFailed = 28125;
inline constexpr int32_t kMsgCreateDirectoryFailed = 28126;
inline constexpr int32_t kMsgGetAttributesFailed = 28130;
inline constexpr int32_t kMsgGetTempPathFailed = 28133;
inline constexpr int32_t kMsgGetTempFileNameFailed = 28134;

// DeleteFileW on the full name.
bool bDeleteFile(LPCWSTR path);
// CopyFileW (source to destination, overwriting) on both full names; `lastError` (or null)
// receives the call's last error.
bool bCopyFile(LPCWSTR destination, LPCWSTR source, DWORD* lastError, CXError* error);
// A file or directory of that name exists.
bool bFileExists(LPCWSTR path);
// GetFileAttributesW on the full name; both outs (or null) are always set.
bool bGetFileAttributes(LPCWSTR path, DWORD* attributes, DWORD* lastError, CXError* error);
// Creates the directory and its missing parents. A drive root (C:\) or a network root is
// refused with ERROR_ACCESS_DENIED; an existing file of that name fails with
// ERROR_ALREADY_EXISTS.
bool bCreateDirectoryTree(LPCWSTR path, CXError* error);
// The directory named by the first `length` characters of the path and its parents.
bool bCreateDirectoryRecursive(CXPath& path, int32_t length, bool refuseRoot);
// The temporary directory (with its trailing "\") into 261 units; false without a message
// when it is longer than 260 characters.
bool bGetTempPath(LPWSTR buffer, CXError* error);
bool bGetCurrentDirectory(LPWSTR buffer);
// GetTempFileNameW: a new empty file with a unique name in `directory` (out: 260 units).
bool bGetTempFileName(LPWSTR out, LPCWSTR directory, LPCWSTR prefix, CXError* error);
// bGetTempFileName in the temporary directory, which is created when missing.
bool bCreateTempFileName(LPWSTR out, LPCWSTR prefix, CXError* error);
// GetDriveTypeW on the path (at most 260 characters) without trailing white space and
// with a trailing backslash.
UINT nGetDriveType(LPCWSTR path);
// The whole file into the blob; false when it cannot be opened, sized or read.
bool bReadFileToBlob(CXBlob& out, LPCWSTR path);
