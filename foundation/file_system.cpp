/*
 * Wraps Win32 file and directory calls, mostly by expanding the name to a full path, making the
 * call under a CXErrorModeGuard and then reporting the outcome. Functions with an error parameter
 * capture the last error right after the call, let bSetSystemError decide whether there is a
 * failure to describe, and set the last error again before returning. Directory creation works
 * recursively inside a writable path buffer. Creating a temporary file chains the temporary path,
 * directory creation and name helpers, and whole-file reading goes through CXFileStream.
 */
#include "foundation/file_system.h"

#include <cstring>

#include "foundation/error_mode_guard.h"
#include "foundation/file_stream.h"
#include "foundation/module_def.h"
#include "foundation/path_parts.h"
#include "foundation/text_helpers.h"
#include "foundation/xblob.h"
#include "foundation/xerror.h"
#include "foundation/xpath.h"
#include "platform/win32/files.h"

namespace {

// The full name when one results, else the name as given.
CXPath FullPath(LPCWSTR path) {
    CXPath full;
    full.bSetFullPath(path);
    return full;
}

// Creates missing parents first by cutting `text` at its last backslash and calling itself. For
// `C:\a\b` it descends to `C:\a`, then to `C:`, which counts as existing, and creates `C:\a` and
// `C:\a\b` on the way back. `text` must be writable and end at `length`, because the system calls
// read up to the terminator.
bool bCreateDirectoryAt(WCHAR* text, int32_t length, bool refuseRoot) {
    if (length <= 0) return false;
    if (text[length - 1] == u':') {
        if (!refuseRoot) return true;
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    int32_t separator = -1;
    for (int32_t i = length - 1; i >= 0; --i) {
        if (text[i] == u'\\') {
            separator = i;
            break;
        }
    }
    // True for a form such as `\\server`, where the last backslash is the second character.
    const bool networkRoot = separator == 1 && text[0] == u'\\';
    if (networkRoot && refuseRoot) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    DWORD attributes;
    {
        CXErrorModeGuard guard;
        attributes = GetFileAttributesW(text);
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
        SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    // The attributes of a bare server name may be unavailable although it is reachable, so as a
    // parent it counts as present and the recursion ends here.
    if (networkRoot) return true;
    if (separator > 0) {
        text[separator] = 0;
        // Parents pass false for refuseRoot: reaching a root is an error for the requested
        // directory, but the normal end of the climb for its parents.
        const bool parent = bCreateDirectoryAt(text, separator, false);
        // Restored before the result is checked, so the caller's path is whole again on failure
        // too.
        text[separator] = u'\\';
        if (!parent) return false;
    }
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    CXErrorModeGuard guard;
    return CreateDirectoryW(text, &security) != FALSE;
}

}  // namespace

bool bDeleteFile(LPCWSTR path) {
    if (path == nullptr) return false;
    const CXPath full = FullPath(path);
    CXErrorModeGuard guard;
    return DeleteFileW(full.pGetText()) != FALSE;
}

bool bCopyFile(LPCWSTR destination, LPCWSTR source, DWORD* lastError, CXError* error) {
    const CXPath fullSource = FullPath(source);
    const CXPath fullDestination = FullPath(destination);
    BOOL copied;
    DWORD callError;
    {
        CXErrorModeGuard guard;
        // CopyFileW takes the source first, the reverse of this function's parameter order.
        copied = CopyFileW(fullSource.pGetText(), fullDestination.pGetText(), FALSE);
        callError = GetLastError();
    }
    if (lastError) *lastError = callError;
    // bSetSystemError is not handed the code, so the last error is put back before it runs, and
    // once more below because filling the error object may change it.
    SetLastError(callError);
    if (bSetSystemError(copied, error)) {
        error->AddMessage(gModuleDef, kMsgCopyFileFailed, destination, source);
        error->nSetParam(kErrorParamFileName, source);
        error->nSetParam(kErrorParamSecondFileName, destination);
    }
    SetLastError(callError);
    return copied != FALSE;
}

bool bFileExists(LPCWSTR path) {
    return bGetFileAttributes(path, nullptr, nullptr, nullptr);
}

bool bGetFileAttributes(LPCWSTR path, DWORD* attributes, DWORD* lastError, CXError* error) {
    DWORD found = INVALID_FILE_ATTRIBUTES;
    // The answer for a null path, where no system call is made; the outs and the error object are
    // still filled as for other failures.
    DWORD callError = ERROR_INVALID_PARAMETER;
    if (path != nullptr) {
        const CXPath full = FullPath(path);
        CXErrorModeGuard guard;
        found = GetFileAttributesW(full.pGetText());
        callError = GetLastError();
    }
    if (attributes) *attributes = found;
    if (lastError) *lastError = callError;
    SetLastError(callError);
    const bool ok = found != INVALID_FILE_ATTRIBUTES;
    if (bSetSystemError(ok, error)) {
        // The system's reason (not found, access denied) is part of the message.
        const std::u16string reason = SystemReasonLine(*error);
        error->AddMessage(gModuleDef, kMsgGetAttributesFailed, static_cast<uintptr_t>(found),
                          path ? path : u"", reason.c_str());
        if (path) error->nSetParam(kErrorParamFileName, path);
    }
    SetLastError(callError);
    return ok;
}

// Cuts the path at `length` for the duration of the call and then puts the character back:
// `C:\a\b` with length 4 creates only `C:\a`. A length beyond the text is lowered to the whole
// path.
bool bCreateDirectoryRecursive(CXPath& path, int32_t length, bool refuseRoot) {
    WCHAR* text = path.pGetBuffer();
    const int32_t total = path.nGetLength();
    if (text == nullptr || length <= 0) return false;
    if (length > total) length = total;
    const WCHAR saved = text[length];
    text[length] = 0;
    const bool created = bCreateDirectoryAt(text, length, refuseRoot);
    text[length] = saved;
    return created;
}

bool bCreateDirectoryTree(LPCWSTR path, CXError* error) {
    if (path == nullptr) return false;
    CXPath full = FullPath(path);
    // bCreateDirectoryAt recognises a drive root by its final colon, so `C:\` must become `C:` to
    // be refused. With the backslash left on, it would pass as an existing directory.
    full.nStripTrailingSlash();
    bool created = false;
    if (full.nGetLength() > 0) created = bCreateDirectoryRecursive(full, full.nGetLength(), true);
    // With an empty path no system call was made, so there would be no meaningful last error to
    // report.
    if (!created && full.nGetLength() == 0) SetLastError(ERROR_INVALID_NAME);
    const DWORD callError = GetLastError();
    if (bSetSystemError(created, error)) {
        error->AddMessage(gModuleDef, kMsgCreateDirectoryFailed, path);
        error->nSetParam(kErrorParamFileName, path);
    }
    SetLastError(callError);
    return created;
}

bool bGetTempPath(LPWSTR buffer, CXError* error) {
    if (buffer == nullptr) return false;
    DWORD answer;
    {
        CXErrorModeGuard guard;
        answer = GetTempPathW(MAX_PATH, buffer);
    }
    // An answer above the limit is the size the system would have needed and not a failed call,
    // which is why only 0 leads to a message below. Either way the caller gets an empty string.
    if (answer >= 1 && answer <= MAX_PATH) {
        if (error) error->Clear();
        return true;
    }
    buffer[0] = 0;
    const DWORD callError = GetLastError();
    if (answer == 0 && bSetSystemError(FALSE, error))
        error->AddMessage(gModuleDef, kMsgGetTempPathFailed);
    SetLastError(callError);
    return false;
}

bool bGetCurrentDirectory(LPWSTR buffer) {
    if (buffer == nullptr) return false;
    DWORD answer;
    {
        CXErrorModeGuard guard;
        answer = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
    }
    // As with the temporary path, a larger answer is a required size and the buffer holds no
    // usable name. The caller must provide MAX_PATH + 1 units.
    if (answer >= 1 && answer <= MAX_PATH) return true;
    buffer[0] = 0;
    return false;
}

bool bGetTempFileName(LPWSTR out, LPCWSTR directory, LPCWSTR prefix, CXError* error) {
    UINT answer;
    {
        CXErrorModeGuard guard;
        // The 0 lets the system pick the number, and in that case it also creates the file. The
        // caller therefore owns a real file and has to delete it.
        answer = GetTempFileNameW(directory, prefix, 0, out);
    }
    const DWORD callError = GetLastError();
    if (bSetSystemError(answer != 0, error))
        error->AddMessage(gModuleDef, kMsgGetTempFileNameFailed, directory ? directory : u"",
                          prefix ? prefix : u"");
    SetLastError(callError);
    return answer != 0;
}

bool bCreateTempFileName(LPWSTR out, LPCWSTR prefix, CXError* error) {
    WCHAR directory[MAX_PATH + 1];
    if (!bGetTempPath(directory, error)) return false;
    // GetTempFileNameW does not create directories, so a missing one must be made first.
    if (!bFileExists(directory) && !bCreateDirectoryTree(directory, error)) return false;
    return bGetTempFileName(out, directory, prefix, error);
}

UINT nGetDriveType(LPCWSTR path) {
    // For null, Windows answers for the root of the current directory.
    if (path == nullptr) {
        CXErrorModeGuard guard;
        return GetDriveTypeW(nullptr);
    }
    // Room for 260 characters, the added backslash and the terminator. `D: ` is trimmed to `D:`
    // and becomes `D:\`, the root form GetDriveTypeW expects.
    WCHAR root[MAX_PATH + 2];
    nCopyTextBounded(root, MAX_PATH + 1, path, -1);
    TrimTrailingSpaces(root);
    nAppendBackslash(root);
    CXErrorModeGuard guard;
    return GetDriveTypeW(root);
}

bool bReadFileToBlob(CXBlob& out, LPCWSTR path) {
    CXFileStream stream;
    if (!stream.bOpen(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr))
        return false;
    const int64_t size = stream.nGetSize();
    // The blob's size is a signed 32-bit number, so files over 2147483647 bytes are refused before
    // anything is allocated.
    if (size < 0 || size > INT32_MAX) return false;
    if (out.nSetSize(static_cast<int32_t>(size)) != 0) return false;
    if (size == 0) return true;
    // nGetSize has put the position back at 0, so this reads from the start. The null count
    // demands all `size` bytes, so a file that shrank since it was measured gives false.
    return stream.bRead(out.pGetData(), static_cast<uint32_t>(size), nullptr);
}
