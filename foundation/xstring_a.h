// CXStringA: an 8-bit text (some code page, often UTF-8) in a reference-counted buffer
// shared with the VM.
#pragma once

#include <cstdint>

#include "foundation/text_string.h"
#include "platform/win32/types.h"

class CXString;

class CXStringA : public CXTextString<char> {
public:
    CXStringA() = default;
    CXStringA(LPCSTR text);  // NOLINT: implicit like the texts it stands for
    CXStringA(const CXStringA& other) { Share(other); }
    CXStringA(CXStringA&& other) noexcept { MoveFrom(other); }
    ~CXStringA() = default;

    CXStringA& operator=(const CXStringA& other) {
        Share(other);
        return *this;
    }
    CXStringA& operator=(CXStringA&& other) noexcept {
        if (this != &other) MoveFrom(other);
        return *this;
    }
    CXStringA& operator=(LPCSTR text) {
        nAssignN(text, -1);
        return *this;
    }

    // UTF-16 text (count -1: to its terminator) into the code page, with room for
    // `extraBytes` more. 105 (string empty) when nothing was produced.
    int32_t nAssignWide(LPCWSTR text, int32_t count, int32_t extraBytes, UINT codePage);
    // As nAssignWide of the whole text, except that a trailing end marker (U+FFFF with the
    // flag set) becomes the byte 0xFF with the flag set, in every code page but 65001.
    int32_t nAssignFromString(const CXString& text, UINT codePage);
};
