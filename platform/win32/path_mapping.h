// Between the system's names and Linux paths (see files.h for the mapping), and the error
// codes of failed POSIX calls.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

#define QX_PLATFORM_INTERNAL __attribute__((visibility("hidden")))

namespace qx::platform {

// The full name of `name` as GetFullPathNameW gives it: separators made "\", "." and ".."
// resolved, repeated separators and trailing dots and spaces of each part dropped, relative
// and rooted names completed from the current directory. A name with the prefix "\\?\"
// stands as given. False (and the error) for an empty name.
QX_PLATFORM_INTERNAL bool bGetFullWindowsPath(std::u16string_view name, std::u16string& full,
                                              DWORD& error);

// The Linux path that a name designates; false with the last error set when it names
// nothing the stand-in has.
QX_PLATFORM_INTERNAL bool bGetPosixPath(LPCWSTR name, std::string& posix);

// "C:\..." for an absolute Linux path.
QX_PLATFORM_INTERNAL std::u16string WindowsPathFromPosix(const std::string& posix);

QX_PLATFORM_INTERNAL std::string Utf8FromUtf16(std::u16string_view text, bool* valid);
QX_PLATFORM_INTERNAL std::u16string Utf16FromUtf8(std::string_view text);

// The system error of an errno value. ENOENT is ERROR_PATH_NOT_FOUND when a directory of
// `posix` is missing and ERROR_FILE_NOT_FOUND otherwise.
QX_PLATFORM_INTERNAL DWORD nErrorFromErrno(int error, const std::string& posix = {});

// The copy-out convention of the name calls: the text and its terminator when the buffer
// holds them (answers the length), else the size needed with the terminator.
QX_PLATFORM_INTERNAL DWORD nCopyNameOut(const std::u16string& text, LPWSTR buffer, DWORD size);

}  // namespace qx::platform
