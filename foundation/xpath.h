// CXPath: a path name with room for the usual case inline (260 characters and the
// terminator) and a CXString for longer names. Full names longer than 260 characters carry
// the prefix "\\?\" so that the file calls accept them.
#pragma once

#include <cstdint>

#include "foundation/xstring.h"
#include "platform/win32/types.h"

inline constexpr int32_t kPathInlineCharacters = 260;

class CXPath {
public:
    CXPath();
    // Copies the inline text and shares the other's string.
    CXPath(const CXPath& other);
    CXPath& operator=(const CXPath& other);
    ~CXPath() = default;

    // Null or "" clears; up to 260 characters go inline, longer texts into the string. A
    // text inside this path's own text is copied first. count -1: to the terminator.
    // Answers 0 or the string's code.
    int32_t nSetN(LPCWSTR text, int32_t count = -1);
    void Clear();
    int32_t nGetLength() const;
    // Cuts the text in use to `count` characters (no effect when it is shorter).
    void nSetLength(int32_t count);
    // Drops one trailing "\" or "/".
    void nStripTrailingSlash();
    // Makes the text in use `count` characters long for the caller to fill through
    // pGetBuffer (the first characters kept); texts above 260 characters go to the string.
    // False when the string cannot grow.
    bool Reserve(int32_t count);
    // GetFullPathNameW of `path` into this path; a result above 260 characters gets the
    // prefix. Answers 0, or the system error (the path is then empty).
    int32_t nSetFullPath(LPCWSTR path);
    // False for null or "", and when no full name results (the path then holds `path` as
    // given).
    bool bSetFullPath(LPCWSTR path);

    // The text in use, never null.
    LPCWSTR pGetText() const;
    // The writable text in use (the string made private first); null when that fails.
    WCHAR* pGetBuffer();
    bool bIsEmpty() const { return nGetLength() == 0; }
    bool bIsLong() const { return !m_longText.bIsEmpty(); }

private:
    bool bIsOwnText(LPCWSTR text) const;

    WCHAR m_szInline[kPathInlineCharacters + 2];
    CXString m_longText;
};
