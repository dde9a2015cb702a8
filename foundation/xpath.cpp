/*
 * Holds a path in an inline array or, when it is too long, in a CXString; a non-empty string is
 * the sole sign that the string is in use. Code that switches storage therefore empties the string
 * or sets the inline text to "". Setters copy a text that lies in the path's own storage before
 * they overwrite it. nSetFullPath reserves room, lets the system write into pGetBuffer and then
 * cuts the path to the length it got.
 */
#include "foundation/xpath.h"

#include <cstring>
#include <string>

#include "platform/win32/files.h"
#include "platform/win32/kernel.h"

namespace {

int32_t nTextLength(LPCWSTR text) {
    return static_cast<int32_t>(std::char_traits<char16_t>::length(text));
}

}  // namespace

CXPath::CXPath() {
    std::memset(m_szInline, 0, sizeof m_szInline);
}

CXPath::CXPath(const CXPath& other) : m_longText(other.m_longText) {
    std::memcpy(m_szInline, other.m_szInline, sizeof m_szInline);
}

CXPath& CXPath::operator=(const CXPath& other) {
    if (this != &other) {
        std::memcpy(m_szInline, other.m_szInline, sizeof m_szInline);
        m_longText = other.m_longText;
    }
    return *this;
}

bool CXPath::bIsOwnText(LPCWSTR text) const {
    const LPCWSTR own = pGetText();
    // The address of the terminator counts as own text too, hence <= at the end.
    return text >= own && text <= own + nGetLength();
}

int32_t CXPath::nSetN(LPCWSTR text, int32_t count) {
    if (text == nullptr || count == 0 || text[0] == 0) {
        Clear();
        return 0;
    }
    if (count < 0) count = nTextLength(text);
    if (text == pGetText()) {
        // The text already stands in place, so it is only cut; a count above the present length
        // changes nothing.
        nSetLength(count);
        return 0;
    }
    // A part of this path's own text is copied before the storage changes.
    std::u16string copy;
    if (bIsOwnText(text)) {
        copy.assign(text, static_cast<size_t>(count));
        text = copy.c_str();
    }
    if (count <= kPathInlineCharacters) {
        std::memmove(m_szInline, text, static_cast<size_t>(count) * sizeof(WCHAR));
        m_szInline[count] = 0;
        m_longText.Empty();
        return 0;
    }
    m_szInline[0] = 0;
    return m_longText.nAssignN(text, count);
}

void CXPath::Clear() {
    m_szInline[0] = 0;
    m_longText.Empty();
}

int32_t CXPath::nGetLength() const {
    return bIsLong() ? m_longText.nGetLength() : nTextLength(m_szInline);
}

void CXPath::nSetLength(int32_t count) {
    if (count < 0 || count >= nGetLength()) return;
    if (bIsLong()) {
        if (count == 0) {
            m_longText.Empty();
            return;
        }
        // Another path may share this buffer, and cutting it there would shorten that path too.
        if (m_longText.nMakePrivate() == 0) m_longText.SetLength(count);
        return;
    }
    m_szInline[count] = 0;
}

void CXPath::nStripTrailingSlash() {
    const int32_t length = nGetLength();
    if (length == 0) return;
    const WCHAR last = pGetText()[length - 1];
    if (last == u'\\' || last == u'/') nSetLength(length - 1);
}

bool CXPath::Reserve(int32_t count) {
    if (count < 0) return false;
    if (bIsLong()) {
        if (m_longText.nGrowBuffer(count) != 0) return false;
        m_longText.SetLength(count);
        return true;
    }
    if (count <= kPathInlineCharacters) {
        const int32_t length = nTextLength(m_szInline);
        // The inline length is found by scanning for a zero, so the units after the old text are
        // cleared; leftovers of a longer text could otherwise show up in the path.
        if (count > length)
            std::memset(m_szInline + length, 0,
                        static_cast<size_t>(count - length) * sizeof(WCHAR));
        m_szInline[count] = 0;
        return true;
    }
    const int32_t length = nTextLength(m_szInline);
    if (m_longText.nAllocate(count, m_szInline, length) != 0) return false;
    m_longText.SetLength(count);
    m_szInline[0] = 0;
    return true;
}

LPCWSTR CXPath::pGetText() const {
    return bIsLong() ? m_longText.pGetText() : m_szInline;
}

WCHAR* CXPath::pGetBuffer() {
    if (!bIsLong()) return m_szInline;
    if (m_longText.nMakePrivate() != 0) return nullptr;
    return m_longText.pGetData();
}

int32_t CXPath::nSetFullPath(LPCWSTR path) {
    std::u16string copy;
    if (path != nullptr && bIsOwnText(path)) {
        copy = path;
        path = copy.c_str();
    }
    Clear();
    DWORD capacity = kPathInlineCharacters;
    // The system answers the length without the terminator when the name fits, otherwise the size
    // with it. A 300-character name first answers 301, and the second call with capacity 301
    // answers 300, which is below it. The size can change between calls, since a relative name
    // depends on the current directory.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!Reserve(static_cast<int32_t>(capacity))) {
            Clear();
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        WCHAR* buffer = pGetBuffer();
        const DWORD answer = buffer ? GetFullPathNameW(path, capacity, buffer, nullptr) : 0;
        if (answer == 0) {
            // The error is read before Clear, which could change it. An answer of 0 without an
            // error becomes ERROR_INVALID_NAME so that it is not taken for success.
            const DWORD error = buffer ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
            Clear();
            return error != 0 ? static_cast<int32_t>(error) : ERROR_INVALID_NAME;
        }
        if (answer < capacity) {
            nSetLength(static_cast<int32_t>(answer));
            if (answer > static_cast<DWORD>(kPathInlineCharacters) &&
                !m_longText.bHasLongPathPrefix()) {
                if (int32_t code = m_longText.nAddLongPathPrefix(); code != 0) {
                    Clear();
                    return code;
                }
            }
            return 0;
        }
        capacity = answer;  // the size needed, with the terminator
    }
    Clear();
    return ERROR_INSUFFICIENT_BUFFER;
}

bool CXPath::bSetFullPath(LPCWSTR path) {
    if (path == nullptr || path[0] == 0) return false;
    // A failed nSetFullPath clears this path, and the given text may lie in it, so nSetN needs
    // this copy.
    const std::u16string given(path);
    if (nSetFullPath(given.c_str()) == 0 && nGetLength() > 0) return true;
    nSetN(given.c_str());
    return false;
}
