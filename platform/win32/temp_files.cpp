// Temporary directory and unique temporary file names.
#include <cstdlib>

#include "platform/win32/file_object.h"
#include "platform/win32/files.h"
#include "platform/win32/kernel.h"

namespace {

std::u16string TemporaryDirectory() {
    for (const char* variable : {"TMP", "TEMP", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        // The first usable variable wins. An unset or empty one is skipped, and so is one whose
        // value cannot be turned into a full path, so a bad TMP still lets TEMP be tried.
        if (value == nullptr || value[0] == 0) continue;
        std::u16string full;
        DWORD error = 0;
        if (qx::platform::bGetFullWindowsPath(qx::platform::Utf16FromUtf8(value), full, error))
            return full;
    }
    return u"C:\\tmp";
}

// Digits are produced lowest first, so they are collected in reversed and appended backwards:
// 0x1A3 is stored as 3, A, 1 and appended as "1A3". Nothing is padded, and the do loop makes 0
// yield one digit.
void AppendHex(std::u16string& text, UINT value) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    char16_t reversed[8];
    int count = 0;
    do {
        reversed[count++] = digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count > 0)
        text.push_back(reversed[--count]);
}

}  // namespace

DWORD WINAPI GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
    std::u16string directory = TemporaryDirectory();
    if (directory.empty() || directory.back() != u'\\') directory.push_back(u'\\');
    return qx::platform::nCopyNameOut(directory, buffer, bufferLength);
}

UINT WINAPI GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique,
                             LPWSTR tempFileName) {
    if (pathName == nullptr || tempFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string directory(pathName);
    // Leaves room for what is added below: 246 characters, a separator, 3 of prefix, 4 hex digits
    // and ".TMP" make 258, which fits MAX_PATH together with the terminating null.
    if (directory.size() > MAX_PATH - 14) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    if (!directory.empty() && directory.back() != u'\\' && directory.back() != u'/')
        directory.push_back(u'\\');
    for (int i = 0; prefixString && i < 3 && prefixString[i] != 0; ++i)
        directory.push_back(prefixString[i]);
    auto nameFor = [&directory](UINT number) {
        std::u16string name = directory;
        AppendHex(name, number & 0xFFFF);
        name += u".TMP";
        return name;
    };
    // With a number from the caller only the name is built: no file is created and an existing one
    // is not looked for.
    if (unique != 0) {
        std::u16string name = nameFor(unique);
        name.copy(tempFileName, name.size());
        tempFileName[name.size()] = 0;
        SetLastError(ERROR_SUCCESS);
        return unique & 0xFFFF;
    }
    UINT start = (GetTickCount() ^ GetCurrentProcessId()) & 0xFFFF;
    if (start == 0) start = 1;
    UINT number = start;
    do {
        std::u16string name = nameFor(number);
        std::string posix;
        if (!qx::platform::bGetPosixPath(name.c_str(), posix)) return 0;
        // CREATE_NEW fails when the file exists, so checking a name and claiming it are one step
        // and two processes cannot both get it.
        auto file = qx::platform::pOpenFile(posix, GENERIC_WRITE, 0, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file) {
            name.copy(tempFileName, name.size());
            tempFileName[name.size()] = 0;
            SetLastError(ERROR_SUCCESS);
            return number;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ACCESS_DENIED &&
            error != ERROR_SHARING_VIOLATION)
            return 0;
        // Goes from 0xFFFF to 1 because 0 is the failure result. Reaching start again means all
        // 65535 numbers were tried.
        number = number == 0xFFFF ? 1 : number + 1;
    } while (number != start);
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}
