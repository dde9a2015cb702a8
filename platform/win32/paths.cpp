// Name resolution between the system's drive form and Linux paths, and the name calls
// GetFullPathNameW, GetCurrentDirectoryW and GetDriveTypeW.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/kernel.h"
#include "platform/win32/path_mapping.h"

namespace qx::platform {
namespace {

// The one drive that exists here: its root stands for the Linux root "/". Names on other letters
// can be completed, but they map to no Linux path.
constexpr char16_t kSystemDrive = u'C';

bool bIsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}
bool bIsLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
char16_t UpperLetter(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}
// Either slash counts, so "//?/" is a prefix too. The length test comes first, which keeps the
// indexing in range for short names.
bool bHasLongPrefix(std::u16string_view name) {
    return name.size() >= 4 && bIsSeparator(name[0]) && bIsSeparator(name[1]) && name[2] == u'?' &&
           bIsSeparator(name[3]);
}

// The current directory below the drive root ("a\b" for /a/b), or false with the error.
bool bCurrentDirectoryRest(std::u16string& rest, DWORD& error) {
    std::vector<char> buffer(4096);
    // ERANGE means the buffer is too small, so it doubles (4096, then 8192) until the path fits.
    // Another errno ends the call.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            error = nErrorFromErrno(errno);
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
    std::u16string windows = WindowsPathFromPosix(buffer.data());
    // WindowsPathFromPosix starts its result with the three characters "C:\", so the cut is in
    // range even for "/", where the rest comes out empty.
    rest = windows.substr(3);
    return true;
}

// Resolves "." and "..", drops empty parts and trailing dots and spaces of each part.
std::u16string NormalizeParts(std::u16string_view rest, bool& trailingSeparator) {
    // For "a\.\b\..\c. \" the parts go: "a" kept, "." skipped, "b" kept and then removed by "..",
    // "c. " trimmed to "c". The answer is "a\c" with trailingSeparator true.
    std::vector<std::u16string> parts;
    size_t i = 0;
    while (i < rest.size()) {
        size_t end = i;
        while (end < rest.size() && !bIsSeparator(rest[end]))
            ++end;
        std::u16string part(rest.substr(i, end - i));
        i = end + 1;
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            // A ".." with nothing left to remove is dropped, so a name cannot climb above its
            // root.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        size_t keep = part.size();
        while (keep > 0 && (part[keep - 1] == u'.' || part[keep - 1] == u' '))
            --keep;
        // A part made up only of dots and spaces, such as "...", would trim to nothing, so it is
        // kept as written.
        if (keep > 0) part.resize(keep);
        parts.push_back(std::move(part));
    }
    // With no parts left the flag stays false, because the drive root "C:\" that the caller puts
    // in front already ends in a separator.
    trailingSeparator = !rest.empty() && bIsSeparator(rest.back()) && !parts.empty();
    std::u16string joined;
    for (size_t p = 0; p < parts.size(); ++p) {
        if (p > 0) joined.push_back(u'\\');
        joined += parts[p];
    }
    return joined;
}

}  // namespace

bool bGetFullWindowsPath(std::u16string_view name, std::u16string& full, DWORD& error) {
    if (name.empty()) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    // This test must come before the one for two leading separators, which a prefixed name would
    // also pass, making "?" the server.
    if (bHasLongPrefix(name)) {
        full.assign(name);
        return true;
    }
    std::u16string root;
    std::u16string rest;
    if (name.size() >= 2 && bIsSeparator(name[0]) && bIsSeparator(name[1])) {
        // \\server\share\rest (or a device name \\.\x): the root is kept as written.
        size_t server = 2;
        while (server < name.size() && !bIsSeparator(name[server]))
            ++server;
        // In "\\srv\share\a\..\b", server stops at 5 and share at 11, the separator after the
        // share name. The root is then "\\srv\share", the rest "\a\..\b", and the full name
        // "\\srv\share\b". With no share given, both indexes stop at the end and the rest is
        // empty.
        size_t share = server < name.size() ? server + 1 : server;
        while (share < name.size() && !bIsSeparator(name[share]))
            ++share;
        root = u"\\\\";
        for (size_t i = 2; i < share; ++i)
            root.push_back(bIsSeparator(name[i]) ? u'\\' : name[i]);
        rest.assign(name.substr(share < name.size() ? share : name.size()));
        bool trailing = false;
        std::u16string parts = NormalizeParts(rest, trailing);
        full = root;
        if (!parts.empty()) full += u"\\" + parts;
        // The second condition covers "\\srv\share\": NormalizeParts reports no trailing separator
        // when there are no parts, yet the one written must survive.
        if (trailing || (parts.empty() && !rest.empty())) full.push_back(u'\\');
        return true;
    }
    char16_t drive = kSystemDrive;
    if (name.size() >= 2 && bIsLetter(name[0]) && name[1] == u':') {
        drive = UpperLetter(name[0]);
        if (name.size() >= 3 && bIsSeparator(name[2])) {
            rest.assign(name.substr(3));
        } else if (drive == kSystemDrive) {
            if (!bCurrentDirectoryRest(rest, error)) return false;
            rest += u"\\";
            rest += name.substr(2);
        } else {
            // Other drives have no current directory here, so "D:foo" is completed from the root
            // as "D:\foo".
            rest.assign(name.substr(2));
        }
    } else if (bIsSeparator(name[0])) {
        rest.assign(name.substr(1));
    } else {
        // The current directory is joined before normalising, so ".." can step up through it:
        // "..\x" in /a/b becomes "a\b\..\x" and ends as "C:\a\x".
        if (!bCurrentDirectoryRest(rest, error)) return false;
        rest += u"\\";
        rest += name;
    }
    bool trailing = false;
    std::u16string parts = NormalizeParts(rest, trailing);
    full.assign(1, drive);
    full += u":\\";
    full += parts;
    if (trailing) full.push_back(u'\\');
    return true;
}

// Brings the name to its full form, then refuses network, device, malformed and other-drive names
// in turn, and finally converts what follows "C:\" to UTF-8. Callers must go by the result and not
// by posix, which has already been written when the text turns out to be invalid UTF-16.
bool bGetPosixPath(LPCWSTR name, std::string& posix) {
    if (name == nullptr || name[0] == 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::u16string_view given(name);
    std::u16string full;
    if (bHasLongPrefix(given)) {
        // Only the prefix is removed: such a name skips both normalising and the MAX_PATH limit.
        full.assign(given.substr(4));
        // "\\?\UNC\srv\share" is the prefixed spelling of a network share, so it gets the same
        // error as "\\srv\share" does below.
        if (full.size() >= 4 && (full[0] == u'U' || full[0] == u'u') &&
            (full[1] == u'N' || full[1] == u'n') && (full[2] == u'C' || full[2] == u'c') &&
            bIsSeparator(full[3])) {
            SetLastError(ERROR_BAD_NETPATH);
            return false;
        }
    } else {
        DWORD error = 0;
        if (!bGetFullWindowsPath(given, full, error)) {
            SetLastError(error);
            return false;
        }
        // The limit applies to the completed name, so a short relative name can fail in a deep
        // directory.
        if (full.size() > MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
    }
    if (full.size() >= 2 && bIsSeparator(full[0]) && bIsSeparator(full[1])) {
        // "\\.\x" names a device and answers file not found, while "\\srv\x" names a server and
        // answers bad network path.
        SetLastError(full.size() > 2 && (full[2] == u'.' || full[2] == u'?') ? ERROR_FILE_NOT_FOUND
                                                                             : ERROR_BAD_NETPATH);
        return false;
    }
    // Names completed by bGetFullWindowsPath have a drive root by now. This catches prefixed ones
    // such as "\\?\foo", which were not completed.
    if (full.size() < 3 || !bIsLetter(full[0]) || full[1] != u':' || !bIsSeparator(full[2])) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (UpperLetter(full[0]) != kSystemDrive) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // The drive and its colon are cut off first, so a colon found in the loop is an error, as in
    // "C:\a:b". Wildcards and control characters are refused too.
    std::u16string rest = full.substr(3);
    for (char16_t& c : rest) {
        if (c < 32 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' ||
            c == u'*') {
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
        if (c == u'\\') c = u'/';
    }
    // Utf8FromUtf16 only ever clears this flag, so it has to start out true.
    bool valid = true;
    // "C:\a\b" gives "/a/b", and "C:\" gives "/".
    posix = "/" + Utf8FromUtf16(rest, &valid);
    if (!valid) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

std::u16string WindowsPathFromPosix(const std::string& posix) {
    std::u16string windows(1, kSystemDrive);
    windows += u":\\";
    std::u16string_view rest = u"";
    std::u16string converted = Utf16FromUtf8(posix);
    size_t start = 0;
    // Leading slashes are skipped because "C:\" already stands for the root: "/a/b" and "//a/b"
    // both become "C:\a\b".
    while (start < converted.size() && converted[start] == u'/')
        ++start;
    rest = std::u16string_view(converted).substr(start);
    for (char16_t c : rest)
        windows.push_back(c == u'/' ? u'\\' : c);
    return windows;
}

// An unpaired surrogate is written as U+FFFD and sets *valid to false. The flag may be null when
// the caller does not need to know.
std::string Utf8FromUtf16(std::u16string_view text, bool* valid) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600, written below as F0 9F 98 80. The extra step of i passes over the low
            // half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (valid) *valid = false;
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        const uint32_t lead = byte(i);
        uint32_t c = 0xFFFD;  // a malformed sequence gives one replacement per byte
        size_t length = 1;
        // The number of continuation bytes the lead byte calls for. 4 marks a byte that cannot
        // start a sequence: a stray continuation byte, C0 or C1, or F5 and above.
        const size_t need = lead < 0x80                    ? 0
                            : lead >= 0xC2 && lead <= 0xDF ? 1
                            : lead >= 0xE0 && lead <= 0xEF ? 2
                            : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                           : 4;
        if (need == 0) {
            c = lead;
        } else if (need < 4) {
            // The mask keeps the lead byte's payload bits: 0x1F for one continuation byte, 0x0F
            // for two, 0x07 for three.
            uint32_t value = lead & (0x3Fu >> need);
            bool ok = true;
            for (size_t k = 1; ok && k <= need; ++k) {
                if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80)
                    ok = false;
                else
                    value = (value << 6) | (byte(i + k) & 0x3F);
            }
            // The minimum rejects overlong forms. E0 80 AF decodes to 0x2F, below 0x800, so length
            // stays 1 and each of the three bytes becomes its own U+FFFD.
            const uint32_t minimum = need == 1 ? 0x80 : need == 2 ? 0x800 : 0x10000;
            if (ok && value >= minimum && value <= 0x10FFFF &&
                !(value >= 0xD800 && value <= 0xDFFF)) {
                c = value;
                length = need + 1;
            }
        }
        if (c >= 0x10000) {
            // Values past 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
            // splits into D83D and DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += length;
    }
    return out;
}

DWORD nErrorFromErrno(int error, const std::string& posix) {
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT: {
            if (posix.empty()) return ERROR_FILE_NOT_FOUND;
            size_t slash = posix.find_last_of('/');
            // For "/a/b/c" the directory checked is "/a/b". A name directly below the root, or one
            // without a slash, checks "/" instead.
            std::string parent =
                slash == 0 || slash == std::string::npos ? "/" : posix.substr(0, slash);
            struct stat info {};
            // A parent that exists but is not a directory counts as a missing path too.
            if (stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                return ERROR_PATH_NOT_FOUND;
            return ERROR_FILE_NOT_FOUND;
        }
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EFBIG:
            return ERROR_FILE_TOO_LARGE;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case ELOOP:
            return ERROR_CANT_RESOLVE_FILENAME;
        case EBUSY:
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        case ESPIPE:
            return ERROR_SEEK;
        case EINTR:
            return ERROR_OPERATION_ABORTED;
        default:
            return ERROR_GEN_FAILURE;
    }
}

DWORD nCopyNameOut(const std::u16string& text, LPWSTR buffer, DWORD size) {
    // The size must exceed the length to leave room for the terminator. "C:\a" with size 5 is
    // copied and answers 4; with size 4 the buffer is left untouched and the answer is 5.
    if (buffer != nullptr && size > text.size()) {
        text.copy(buffer, text.size());
        buffer[text.size()] = 0;
        return static_cast<DWORD>(text.size());
    }
    return static_cast<DWORD>(text.size() + 1);
}

}  // namespace qx::platform

using namespace qx::platform;

DWORD WINAPI GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer,
                              LPWSTR* filePart) {
    // Cleared before anything can fail, so the error returns leave null here.
    if (filePart) *filePart = nullptr;
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string full;
    DWORD error = 0;
    if (!bGetFullWindowsPath(fileName, full, error)) {
        SetLastError(error);
        return 0;
    }
    DWORD answer = nCopyNameOut(full, buffer, bufferLength);
    if (filePart && answer < bufferLength) {
        size_t last = full.find_last_of(u'\\');
        // The pointer goes into the caller's buffer, since full is gone after the return. For
        // "C:\a\b" it points at "b"; a name ending in a separator has no last part and leaves
        // null.
        if (last != std::u16string::npos && last + 1 < full.size()) *filePart = buffer + last + 1;
    }
    return answer;
}

DWORD WINAPI GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
    std::u16string rest;
    DWORD error = 0;
    if (!bCurrentDirectoryRest(rest, error)) {
        SetLastError(error);
        return 0;
    }
    // bCurrentDirectoryRest answers without the drive root, so it is put back before copying.
    std::u16string full(1, kSystemDrive);
    full += u":\\";
    full += rest;
    return nCopyNameOut(full, buffer, bufferLength);
}

UINT WINAPI GetDriveTypeW(LPCWSTR rootPathName) {
    // A null root means the root of the current directory, which is on the system drive here.
    if (rootPathName == nullptr) return DRIVE_FIXED;
    std::u16string_view root(rootPathName);
    if (bHasLongPrefix(root)) root.remove_prefix(4);
    if (root.size() == 1 && bIsSeparator(root[0])) return DRIVE_FIXED;
    // Only a bare root counts: "C:" and "C:\" pass, while "C:\dir" falls through to
    // DRIVE_NO_ROOT_DIR.
    if ((root.size() == 2 || (root.size() == 3 && bIsSeparator(root[2]))) && bIsLetter(root[0]) &&
        root[1] == u':')
        return UpperLetter(root[0]) == kSystemDrive ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
    return DRIVE_NO_ROOT_DIR;
}
