/*
 * Edits a single malloc'd UTF-16 buffer in place, resizing it with realloc to fit each result. The
 * length is not stored but counted up to the terminator whenever it is needed, so every change has
 * to leave a terminator behind. Sources may point into the buffer itself: bContains detects that,
 * and the assigning and appending methods then move the text or recompute the pointer. Token and
 * list lookups only find a range, which AssignN copies out; formatting builds its result in a
 * separate string and hands it to Assign.
 */
#include "foundation/heap_text.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/wide_format.h"

namespace {

int32_t nLength(LPCWSTR text) {
    size_t length = std::char_traits<WCHAR>::length(text);
    // The cap keeps length + 1, the units including the terminator, within int32_t.
    return length > static_cast<size_t>(INT32_MAX - 1) ? INT32_MAX - 1
                                                       : static_cast<int32_t>(length);
}

size_t nRoomBytes(int64_t characters) {
    return static_cast<size_t>(characters + 1) * sizeof(WCHAR);
}

constexpr WCHAR kListSeparator[] = u";";

}  // namespace

CXHeapText& CXHeapText::operator=(CXHeapText&& other) noexcept {
    if (this != &other) {
        Free();
        m_pText = other.m_pText;
        other.m_pText = nullptr;
    }
    return *this;
}

void CXHeapText::Free() {
    std::free(m_pText);
    m_pText = nullptr;
}

void CXHeapText::Attach(WCHAR* text) {
    // Attaching the pointer already held must do nothing, or Free would release the text about to
    // be kept.
    if (text == m_pText) return;
    Free();
    m_pText = text;
}

WCHAR* CXHeapText::pDetach() {
    WCHAR* text = m_pText;
    m_pText = nullptr;
    return text;
}

LPCWSTR CXHeapText::pGetText() const {
    return m_pText != nullptr ? m_pText : u"";
}

int32_t CXHeapText::nGetLength() const {
    return m_pText != nullptr ? nLength(m_pText) : 0;
}

bool CXHeapText::bContains(LPCWSTR p) const {
    if (m_pText == nullptr || p == nullptr) return false;
    auto begin = reinterpret_cast<uintptr_t>(m_pText);
    auto at = reinterpret_cast<uintptr_t>(p);
    // Addresses are compared as integers because ordering pointers into unrelated blocks is
    // unspecified. The end is inclusive, so a pointer to the terminator also counts as the
    // holder's own text.
    return at >= begin && at <= begin + static_cast<uintptr_t>(nGetLength()) * sizeof(WCHAR);
}

void CXHeapText::Reserve(int32_t characters) {
    if (characters < 0) characters = 0;
    int32_t oldLength = nGetLength();
    bool fresh = m_pText == nullptr;
    auto* text = static_cast<WCHAR*>(std::realloc(m_pText, nRoomBytes(characters)));
    // A failed realloc leaves the old block allocated, so it has to be freed here to reach the
    // empty state.
    if (text == nullptr) {
        Free();
        return;
    }
    m_pText = text;
    // A fresh block holds no terminator yet. A cut one has lost its own: "abcdef" reserved to 3
    // keeps four units, and the fourth must become 0 to give "abc".
    if (fresh)
        m_pText[0] = 0;
    else if (oldLength > characters)
        m_pText[characters] = 0;
}

void CXHeapText::Assign(LPCWSTR text) {
    if (text == nullptr || *text == 0) {
        Free();
        return;
    }
    if (text == m_pText) return;
    int32_t length = nLength(text);
    // Source and destination can overlap here, and a realloc before the move could free the
    // source.
    if (bContains(text)) {
        // A part of the own text: moved to the front, then the room shrinks.
        std::memmove(m_pText, text, nRoomBytes(length));
        if (auto* shrunk = static_cast<WCHAR*>(std::realloc(m_pText, nRoomBytes(length))))
            m_pText = shrunk;
        return;
    }
    // A text of equal length reuses the block, which has at least length + 1 units.
    if (m_pText == nullptr || nGetLength() != length) {
        auto* room = static_cast<WCHAR*>(std::realloc(m_pText, nRoomBytes(length)));
        if (room == nullptr) {
            Free();
            return;
        }
        m_pText = room;
    }
    std::memcpy(m_pText, text, nRoomBytes(length));
}

void CXHeapText::AssignN(LPCWSTR text, int32_t maxCharacters) {
    if (text == nullptr) {
        Free();
        return;
    }
    int32_t count = 0;
    // The limit is tested before the unit is read, so the source needs no terminator within its
    // first maxCharacters units. A negative limit counts 0 and frees the text.
    while (count < maxCharacters && text[count] != 0)
        ++count;
    if (count == 0) {
        Free();
        return;
    }
    if (bContains(text)) {
        std::memmove(m_pText, text, static_cast<size_t>(count) * sizeof(WCHAR));
        m_pText[count] = 0;
        if (auto* shrunk = static_cast<WCHAR*>(std::realloc(m_pText, nRoomBytes(count))))
            m_pText = shrunk;
        return;
    }
    auto* room = static_cast<WCHAR*>(std::realloc(m_pText, nRoomBytes(count)));
    if (room == nullptr) {
        Free();
        return;
    }
    m_pText = room;
    std::memcpy(m_pText, text, static_cast<size_t>(count) * sizeof(WCHAR));
    m_pText[count] = 0;
}

LPCWSTR CXHeapText::AppendN(LPCWSTR text, int32_t count) {
    if (text == nullptr || count <= 0) return pGetText();
    int32_t units = 0;
    while (units < count && text[units] != 0)
        ++units;
    if (units == 0) return pGetText();
    int32_t length = nGetLength();
    // The realloc below may move the block, so a source inside it is remembered as an offset.
    // Appending "abc" to itself copies units 0 to 2 onto 3 to 5 and terminates at 6; the count was
    // taken before the old terminator is overwritten.
    ptrdiff_t offset = bContains(text) ? text - m_pText : -1;
    auto* room = static_cast<WCHAR*>(
        std::realloc(m_pText, nRoomBytes(static_cast<int64_t>(length) + units)));
    if (room == nullptr) {
        Free();
        return pGetText();
    }
    m_pText = room;
    if (offset >= 0) text = m_pText + offset;
    std::memmove(m_pText + length, text, static_cast<size_t>(units) * sizeof(WCHAR));
    m_pText[length + units] = 0;
    return m_pText;
}

void CXHeapText::Append(LPCWSTR text) {
    if (text == nullptr) return;
    AppendN(text, nLength(text));
}

int32_t CXHeapText::nFindAmpersand(int32_t start) const {
    if (m_pText == nullptr || start < 0) return -1;
    int32_t length = nGetLength();
    for (int32_t i = start; i < length; ++i)
        if (m_pText[i] == u'&') return i;
    return -1;
}

void CXHeapText::RemoveAmpersands() {
    if (m_pText == nullptr) return;
    // Removing only shortens the text, so it is compacted in place.
    int32_t kept = 0;
    // Both characters of a doubled ampersand go too: "&A&&B" becomes "AB". The write index never
    // passes the read index.
    for (int32_t i = 0; m_pText[i] != 0; ++i)
        if (m_pText[i] != u'&') m_pText[kept++] = m_pText[i];
    m_pText[kept] = 0;
    if (kept == 0) {
        Free();
        return;
    }
    if (auto* shrunk = static_cast<WCHAR*>(std::realloc(m_pText, nRoomBytes(kept))))
        m_pText = shrunk;
}

bool CXHeapText::bFindToken(int32_t index, LPCWSTR separator, int32_t* start,
                            int32_t* length) const {
    if (m_pText == nullptr || index < 0) return false;
    std::u16string_view text(m_pText);
    std::u16string_view sep =
        separator != nullptr ? std::u16string_view(separator) : std::u16string_view();
    // For "a;;b" and ";" the tokens are (0, 1), (2, 0) and (3, 1), so neighbouring separators
    // enclose an empty token and index 3 fails. An empty or null separator makes the whole text
    // token 0.
    size_t position = 0;
    for (int32_t i = 0;; ++i) {
        size_t next = sep.empty() ? std::u16string_view::npos : text.find(sep, position);
        if (i == index) {
            size_t end = next == std::u16string_view::npos ? text.size() : next;
            if (start != nullptr) *start = static_cast<int32_t>(position);
            if (length != nullptr) *length = static_cast<int32_t>(end - position);
            return true;
        }
        if (next == std::u16string_view::npos) return false;
        position = next + sep.size();
    }
}

bool CXHeapText::bFindListItem(int32_t index, int32_t* start, int32_t* length) const {
    return bFindToken(index, kListSeparator, start, length);
}

bool CXHeapText::bGetToken(int32_t index, LPCWSTR separator, CXHeapText& out) const {
    int32_t start = 0;
    int32_t length = 0;
    if (!bFindToken(index, separator, &start, &length)) return false;
    // An empty token still succeeds and leaves the target null. The target may be this holder,
    // since AssignN accepts a part of its own text.
    out.AssignN(m_pText + start, length);
    return true;
}

bool CXHeapText::bGetListItem(int32_t index, CXHeapText& out) const {
    // An allocated but empty text has no items here, whereas bFindListItem reports an empty item 0
    // for it.
    if (m_pText == nullptr || m_pText[0] == 0) return false;
    return bGetToken(index, kListSeparator, out);
}

void CXHeapText::FormatV(LPCWSTR format, va_list args) {
    // Formatted apart first: an argument may be this holder's own text.
    std::u16string text;
    if (nFormatWideV(text, format, args) != 0) {
        Free();
        return;
    }
    Assign(text.c_str());
}

void CXHeapText::Format(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// The target is freed before formatting, so no argument may point into its old text.
CXHeapText& CXHeapText::FormatFresh(CXHeapText& out, LPCWSTR format, ...) {
    // Meant for an empty holder; a text it still held is freed rather than lost.
    out.Free();
    va_list args;
    va_start(args, format);
    out.FormatV(format, args);
    va_end(args);
    return out;
}
