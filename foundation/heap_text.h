// CXHeapText: a zero-terminated UTF-16 text on the C heap owned by one pointer (null is the
// empty text). Room is always length + 1 units. When memory runs out the holder is left
// empty and nothing is written.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "platform/win32/types.h"

class CXHeapText {
public:
    CXHeapText() = default;
    CXHeapText(const CXHeapText&) = delete;
    CXHeapText& operator=(const CXHeapText&) = delete;
    CXHeapText(CXHeapText&& other) noexcept : m_pText(other.m_pText) { other.m_pText = nullptr; }
    CXHeapText& operator=(CXHeapText&& other) noexcept;
    ~CXHeapText() { Free(); }

    void Free();
    // Room for `characters` + 1 units, content kept (cut and terminated when shorter).
    void Reserve(int32_t characters);
    // Null or "" frees; the holder's own text (or a part of it) may be given.
    void Assign(LPCWSTR text);
    // At most `maxCharacters` of the text (fewer when it ends first); null frees.
    void AssignN(LPCWSTR text, int32_t maxCharacters);
    // Appends up to `count` characters, stopping at a terminator; answers the text.
    LPCWSTR AppendN(LPCWSTR text, int32_t count);
    void Append(LPCWSTR text);

    int32_t nGetLength() const;
    LPCWSTR pGetText() const;                    // never null ("" when empty)
    WCHAR* pGetData() const { return m_pText; }  // null when empty
    bool bIsEmpty() const { return m_pText == nullptr || m_pText[0] == 0; }
    // Takes over / gives away a malloc'd text.
    void Attach(WCHAR* text);
    WCHAR* pDetach();

    int32_t nFindAmpersand(int32_t start) const;
    void RemoveAmpersands();

    // Token number `index` (from 0) of the text split at each occurrence of `separator`.
    bool bFindToken(int32_t index, LPCWSTR separator, int32_t* start, int32_t* length) const;
    bool bFindListItem(int32_t index, int32_t* start, int32_t* length) const;
    // Copies the token into `out`; false (out untouched) for a null text or a missing token.
    bool bGetToken(int32_t index, LPCWSTR separator, CXHeapText& out) const;
    bool bGetListItem(int32_t index, CXHeapText& out) const;

    // Replaces the text by the formatted result (format conventions as CXString::nFormatV).
    void FormatV(LPCWSTR format, va_list args);
    void Format(LPCWSTR format, ...);
    static CXHeapText& FormatFresh(CXHeapText& out, LPCWSTR format, ...);

private:
    bool bContains(LPCWSTR p) const;

    WCHAR* m_pText = nullptr;
};
