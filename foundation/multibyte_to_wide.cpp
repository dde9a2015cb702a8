/*
 * Converts in two calls, one to measure and one to write. pGetText reads the inline array unless
 * its first unit is 0, so each path in nSet empties the holder it does not use.
 */
#include "foundation/multibyte_to_wide.h"

#include <cstring>

#include "platform/win32/kernel.h"

int32_t CMultiByteToWide::nSet(LPCSTR text, UINT codePage) {
    if (text == nullptr || *text == 0) {
        Clear();
        return kStringOk;
    }
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(kStringMaxUnits)) {
        Clear();
        return kStringTooLarge;
    }
    int bytes = static_cast<int>(length);
    int needed = MultiByteToWideChar(codePage, 0, text, bytes, nullptr, 0);
    if (needed <= 0) {
        Clear();
        return kStringNoConversion;
    }
    // At most 253 units go inline, leaving the last of the 254 for the terminator.
    if (needed < kInlineUnits) {
        m_string.Empty();
        int units = MultiByteToWideChar(codePage, 0, text, bytes, m_inline, kInlineUnits - 1);
        if (units <= 0) {
            Clear();
            return kStringNoConversion;
        }
        // With an explicit byte count, MultiByteToWideChar writes no terminator.
        m_inline[units] = 0;
        return kStringOk;
    }
    // Otherwise pGetText would keep answering the previous short text.
    m_inline[0] = 0;
    if (int32_t code = m_string.nReserve(needed)) return code;
    int units = MultiByteToWideChar(codePage, 0, text, bytes, m_string.pGetData(), needed);
    if (units <= 0) {
        m_string.Empty();
        return kStringNoConversion;
    }
    m_string.SetLength(units);
    return kStringOk;
}

LPCWSTR CMultiByteToWide::pGetText() const {
    if (m_inline[0] != 0) return m_inline;
    return m_string.pGetText();
}

void CMultiByteToWide::Clear() {
    m_inline[0] = 0;
    m_string.Empty();
}
