/*
 * Splits Windows paths into parts and resolves relative ones. SplitPath runs left to right over
 * one text: each step reports how many characters it took, and the next starts there, so the four
 * parts joined give the path back. bResolveRelativePath uses it to drop one directory per parent
 * step.
 */
#include "foundation/path_parts.h"

#include <cstring>
#include <string>

#include "foundation/xpath.h"

namespace {

bool bIsSeparator(WCHAR c) {
    return c == u'\\' || c == u'/';
}

int32_t nTextLength(LPCWSTR text) {
    return text ? static_cast<int32_t>(std::char_traits<char16_t>::length(text)) : 0;
}

// Shared last step of the splitters: a null out still reports the count, so a caller can skip a
// part without losing its place. out needs count + 1 units.
int32_t nPut(LPWSTR out, LPCWSTR text, int32_t count, int32_t* taken) {
    if (out) {
        std::memmove(out, text, static_cast<size_t>(count) * sizeof(WCHAR));
        out[count] = 0;
    }
    if (taken) *taken = count;
    return count;
}

// Copies a text of at most 260 characters into a 261-unit buffer.
bool bCopyLimited(LPWSTR out, const std::u16string& text) {
    if (text.size() > static_cast<size_t>(kPathBufferUnits - 1)) return false;
    text.copy(out, text.size());
    out[text.size()] = 0;
    return true;
}

std::u16string WithoutTrailingSlashes(std::u16string text) {
    while (!text.empty() && bIsSeparator(text.back()))
        text.pop_back();
    return text;
}

}  // namespace

// Needs a backslash after the server name: "\\server\share" qualifies, "\\server" does not, and
// forward slashes are not recognised.
bool bIsUncPath(LPCWSTR path) {
    if (path == nullptr || path[0] != u'\\' || path[1] != u'\\') return false;
    for (LPCWSTR p = path + 2; *p != 0; ++p)
        if (*p == u'\\') return true;
    return false;
}

// The buffer needs room for one more unit. An empty path stays empty, as a lone backslash would
// mean the root.
int32_t nAppendBackslash(LPWSTR path) {
    const int32_t length = nTextLength(path);
    if (length == 0 || path[length - 1] == u'\\') return length;
    path[length] = u'\\';
    path[length + 1] = 0;
    return length + 1;
}

int32_t nStripTrailingSlashes(LPWSTR path) {
    int32_t length = nTextLength(path);
    while (length > 0 && bIsSeparator(path[length - 1]))
        path[--length] = 0;
    return length;
}

// out is cleared before path and base are read, so it must not share their buffer. A result over
// 260 characters leaves it empty and answers false.
bool bResolveRelativePath(LPWSTR out, LPCWSTR path, LPCWSTR base) {
    if (out == nullptr || path == nullptr) return false;
    out[0] = 0;
    const std::u16string baseText = base ? base : u"";
    if (path[0] == u'.' && path[1] == 0) return bCopyLimited(out, baseText);
    // Without a leading dot the path is taken as it stands and base is ignored.
    if (path[0] != u'.') return bCopyLimited(out, path);
    // path + 1 keeps the separator: base "C:\a\" with ".\x" gives "C:\a\x".
    if (bIsSeparator(path[1]))
        return bCopyLimited(out, WithoutTrailingSlashes(baseText) + (path + 1));
    // A run of parent steps: ".." followed by a separator or by the end of the text (a
    // name such as "..x" is not a step).
    std::u16string resolved = WithoutTrailingSlashes(baseText);
    LPCWSTR rest = path;
    // With base "C:\a\b" and "..\..\x", the first step leaves "C:\a", the second "C:", and the
    // result is "C:\x". Further steps stay at "C:".
    while (rest[0] == u'.' && rest[1] == u'.' && (rest[2] == 0 || bIsSeparator(rest[2]))) {
        // SplitPath returns empty parts for a longer text, which would silently lose the base.
        if (resolved.size() > static_cast<size_t>(kPathBufferUnits - 1)) return false;
        WCHAR drive[kPathBufferUnits];
        WCHAR directory[kPathBufferUnits];
        SplitPath(resolved.c_str(), drive, directory, nullptr, nullptr);
        resolved = WithoutTrailingSlashes(std::u16string(drive) + directory);
        // At the end of the text only the two dots are skipped, so rest stops on the terminator.
        rest += rest[2] == 0 ? 2 : 3;
    }
    return bCopyLimited(out, resolved + u"\\" + rest);
}

int32_t GetPathDirectory(LPCWSTR path, CXPath& out) {
    const int32_t length = nTextLength(path);
    const int32_t start = length >= 2 && path[1] == u':' ? 2 : 0;
    // Starting after the drive keeps it when no separator follows: "C:b" gives "C:", and
    // "C:\a\b.txt" gives "C:\a\".
    int32_t end = start;
    for (int32_t i = start; i < length; ++i)
        if (bIsSeparator(path[i])) end = i + 1;
    return out.nSetN(path, end);
}

// The drive is "C:" or a whole "\\server\share". Without a separator after the server nothing is
// taken, and "\\server" later splits into directory "\\" and name "server".
int32_t nSplitDrive(LPWSTR out, LPCWSTR text, int32_t length, int32_t* taken) {
    if (length >= 2 && text[1] == u':') return nPut(out, text, 2, taken);
    if (length >= 2 && bIsSeparator(text[0]) && bIsSeparator(text[1])) {
        int32_t server = 2;
        while (server < length && !bIsSeparator(text[server]))
            ++server;
        if (server < length) {
            int32_t share = server + 1;
            while (share < length && !bIsSeparator(text[share]))
                ++share;
            return nPut(out, text, share, taken);
        }
    }
    return nPut(out, text, 0, taken);
}

int32_t nSplitDirectory(LPWSTR out, LPCWSTR text, int32_t length, int32_t* taken) {
    int32_t end = 0;
    for (int32_t i = 0; i < length; ++i)
        if (bIsSeparator(text[i])) end = i + 1;
    return nPut(out, text, end, taken);
}

// Cuts at the last dot, which stays with the extension: "a.b.c" gives "a.b", and ".x" gives an
// empty name. The directory must already be removed, or a dot in it could match.
int32_t nSplitName(LPWSTR out, LPCWSTR text, int32_t length, int32_t* taken) {
    int32_t end = length;
    for (int32_t i = length - 1; i >= 0; --i) {
        if (text[i] == u'.') {
            end = i;
            break;
        }
    }
    return nPut(out, text, end, taken);
}

void SplitPath(LPCWSTR path, LPWSTR drive, LPWSTR directory, LPWSTR name, LPWSTR extension) {
    for (LPWSTR out : {drive, directory, name, extension})
        if (out) out[0] = 0;
    const int32_t length = nTextLength(path);
    // Within 260 characters, each part and its terminator fit a 261-unit buffer; a longer path
    // leaves the outputs empty.
    if (length > kPathBufferUnits - 1) return;
    int32_t at = 0;
    int32_t taken = 0;
    nSplitDrive(drive, path, length, &taken);
    at += taken;
    nSplitDirectory(directory, path + at, length - at, &taken);
    at += taken;
    nSplitName(name, path + at, length - at, &taken);
    at += taken;
    nPut(extension, path + at, length - at, nullptr);
}

void SplitPathDirNameExt(LPCWSTR path, LPWSTR driveAndDirectory, LPWSTR name, LPWSTR extension) {
    WCHAR drive[kPathBufferUnits];
    WCHAR directory[kPathBufferUnits];
    SplitPath(path, drive, directory, name, extension);
    if (driveAndDirectory) {
        // Both parts come from one path of at most 260 characters, so the joined text fits a
        // 261-unit buffer too.
        const std::u16string joined = std::u16string(drive) + directory;
        joined.copy(driveAndDirectory, joined.size());
        driveAndDirectory[joined.size()] = 0;
    }
}
