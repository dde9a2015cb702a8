/*
 * Converts UTF-16 text to a chosen code page by measuring, allocating and then converting.
 * nAssignFromString hands the text to nAssignWide, but keeps a flagged trailing end marker out of
 * the conversion and appends a marker byte itself. Both return kStringOk or the code of the step
 * that failed.
 */
#include "foundation/xstring_a.h"

#include <cstring>
#include <string>

#include "foundation/xstring.h"
#include "platform/win32/kernel.h"

namespace {

constexpr WCHAR kEndMarkerUnit = 0xFFFF;
constexpr char kEndMarkerByte = '\xFF';

}  // namespace

CXStringA::CXStringA(LPCSTR text) {
    if (text == nullptr || *text == 0) return;
    size_t length = std::strlen(text);
    // Text over the limit leaves the string empty, with no code to tell the caller.
    if (length > static_cast<size_t>(kStringMaxUnits)) return;
    nAllocate(static_cast<int32_t>(length), text, static_cast<int32_t>(length));
}

int32_t CXStringA::nAssignWide(LPCWSTR text, int32_t count, int32_t extraBytes, UINT codePage) {
    Empty();
    if (text == nullptr) return kStringOk;
    if (count == -1) {
        size_t length = std::char_traits<WCHAR>::length(text);
        count = length > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(length);
    }
    if (count <= 0) return kStringOk;
    if (extraBytes < 0) extraBytes = 0;
    int needed = WideCharToMultiByte(codePage, 0, text, count, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return kStringNoConversion;
    // Summed in 64 bits because needed plus extraBytes can pass INT32_MAX; the check has to come
    // before the narrowing cast.
    int64_t capacity = static_cast<int64_t>(needed) + extraBytes + 1;
    if (int32_t code = nCheckCapacity(capacity)) return code;
    if (int32_t code = nAllocate(static_cast<int32_t>(capacity), nullptr, 0)) return code;
    int bytes = WideCharToMultiByte(codePage, 0, text, count, m_pData, needed, nullptr, nullptr);
    if (bytes <= 0) {
        Empty();
        return kStringNoConversion;
    }
    SetLengthUnits(bytes);
    return kStringOk;
}

int32_t CXStringA::nAssignFromString(const CXString& text, UINT codePage) {
    int32_t length = text.nGetLength();
    const WCHAR* units = text.pGetData();
    if (length > 0 && text.bHasEndMarker() && units[length - 1] == kEndMarkerUnit &&
        codePage != 65001) {
        // Units 'a', 'b', 0xFFFF give length 3: two are converted, and the one extra byte is room
        // for 0xFF.
        if (length > 1) {
            if (int32_t code = nAssignWide(units, length - 1, 1, codePage)) return code;
        } else {
            // With count 0 nAssignWide would return without allocating, so a lone marker gets its
            // one-byte buffer here.
            Empty();
            if (int32_t code = nAllocate(1, nullptr, 0)) return code;
        }
        CopyAt(&kEndMarkerByte, 1, nGetLength());
        pGetStringHeader(m_pData)->flags = kStringEndMarkerFlag;
        return kStringOk;
    }
    return nAssignWide(units, length, 0, codePage);
}
