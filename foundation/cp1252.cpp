/*
 * Widens Windows-1252 bytes to UTF-16 one unit per byte, so counts of bytes and units are
 * interchangeable. Only 0x80 to 0x9F need the table; other bytes keep their value.
 */
#include "foundation/cp1252.h"

#include <cstring>

namespace {

// 0x80 to 0x9F; the undefined bytes stay the C1 control of their value.
constexpr WCHAR kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

WCHAR nCp1252ToUnicode(BYTE byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return static_cast<WCHAR>(byte);
}

int32_t nCp1252ToUnicodeText(LPCSTR bytes, int32_t count, LPWSTR dest, int32_t capacity) {
    if (bytes == nullptr) return 0;
    // The terminator is counted, so "abc" gives 4. With a capacity of 2 only "ab" is written, and
    // no terminator is added.
    if (count == -1) {
        size_t length = std::strlen(bytes) + 1;
        count = length > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(length);
    }
    if (count < 0) return 0;
    if (dest == nullptr || capacity <= 0) return count;
    int32_t units = count < capacity ? count : capacity;
    // The cast to BYTE keeps bytes from 0x80 up from being sign-extended where char is signed.
    for (int32_t i = 0; i < units; ++i)
        dest[i] = nCp1252ToUnicode(static_cast<BYTE>(bytes[i]));
    return units;
}
