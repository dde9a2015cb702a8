// CMultiByteToWide: converts an 8-bit text to UTF-16 into an inline array when short, into a
// CXString otherwise. At most one of the two holds the current text.
#pragma once

#include <cstdint>

#include "foundation/xstring.h"
#include "platform/win32/types.h"

class CMultiByteToWide {
public:
    static constexpr int32_t kInlineUnits = 254;

    CMultiByteToWide() { m_inline[0] = 0; }
    CMultiByteToWide(const CMultiByteToWide&) = delete;
    CMultiByteToWide& operator=(const CMultiByteToWide&) = delete;
    ~CMultiByteToWide() = default;  // the string releases its buffer

    // 0, 105 when nothing was converted, or an allocation code.
    int32_t nSet(LPCSTR text, UINT codePage);
    LPCWSTR pGetText() const;
    void Clear();

private:
    WCHAR m_inline[kInlineUnits];
    CXString m_string;
};
