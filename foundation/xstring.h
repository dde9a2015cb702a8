// CXString: a UTF-16 text in a reference-counted buffer shared with the VM.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "foundation/text_string.h"
#include "platform/win32/types.h"

class CXStringA;

class CXString : public CXTextString<WCHAR> {
public:
    CXString() = default;
    CXString(LPCWSTR text);  // NOLINT: implicit like the texts it stands for
    CXString(const CXString& other) { Share(other); }
    CXString(CXString&& other) noexcept { MoveFrom(other); }
    ~CXString() = default;

    CXString& operator=(const CXString& other) {
        Share(other);
        return *this;
    }
    CXString& operator=(CXString&& other) noexcept {
        if (this != &other) MoveFrom(other);
        return *this;
    }
    // Null or "" empties.
    CXString& operator=(LPCWSTR text) {
        nAssignN(text, -1);
        return *this;
    }

    // Appends the other's units and takes over its end-marker flag; an empty string shares
    // the other's buffer.
    int32_t nAppendString(const CXString& other);
    // Appends `count` texts (LPCWSTR; null and empty ones skipped) with one growth.
    void AppendStrings(int32_t count, ...);
    // The concatenation of `count` texts; a total of 0 empties; on failure empty and the code.
    int32_t nAssignStrings(int32_t count, const LPCWSTR* texts);
    // Replaces [start, start + count) (count clipped to the end) by "...".
    void ReplaceWithEllipsis(int32_t start, int32_t count);
    // First index >= start where the pattern occurs, or -1.
    int32_t nFind(LPCWSTR pattern, int32_t patternLength, int32_t start) const;
    // Index of the last occurrence of the text, -1 when it is absent or empty.
    int32_t nReverseFind(LPCWSTR text) const;
    // Every occurrence of find, left to right without overlaps, becomes the replacement (null
    // counts as empty); an empty find changes nothing. The result is built in a new buffer.
    int32_t nReplaceN(LPCWSTR find, int32_t findLength, LPCWSTR replacement,
                      int32_t replacementLength);
    void Replace(LPCWSTR find, LPCWSTR replacement);
    // Truncates to count units, or pads with blanks to count units.
    int32_t nSetLengthPadded(int32_t count);

    // printf into a new buffer, then the old one is released. "%s", "%ls", "%ws" take
    // UTF-16 texts (const WCHAR*), "%hs" and "%S" 8-bit texts (code page 1252), "%c" a WCHAR,
    // "%hc"/"%C" a char; "%ld" is 32 bits as on the original platform, "%lld"/"%I64d" 64,
    // "%zd"/"%Id" pointer-sized. Answers 0, 108 when the result is too long, or the
    // allocator's code (the string is then empty).
    int32_t nFormat(LPCWSTR format, ...);
    int32_t nFormatV(LPCWSTR format, va_list args);

    // "\\?\" in front of the text.
    int32_t nAddLongPathPrefix();
    bool bHasLongPathPrefix() const;

    // 8-bit text (bytes -1: to its terminator) into UTF-16, with room for `extraUnits` more.
    // Code page 1252 uses the module's table. 105 when nothing was converted.
    int32_t nAssignMultiByte(LPCSTR text, int32_t bytes, int32_t extraUnits, UINT codePage);
    int32_t nAssignUtf8(const CXStringA& text);
};

// FormatMessage-style inserts ("%1", "%2!d!"): the out string is emptied, then formatted.
CXString& FormatMessageText(CXString& out, LPCWSTR pattern, ...);
// On failure the out string is left as it was.
void FormatMessageTextV(CXString& out, LPCWSTR pattern, va_list args);
