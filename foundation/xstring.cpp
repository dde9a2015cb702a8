/*
 * Builds, joins, searches and converts text on top of the string's buffer methods. The growing
 * methods follow one path: add up the length in 64 bits, check it, obtain a writable buffer, copy
 * the units and set the new length last. A source text may lie in the string's own buffer, which
 * growing can replace; such a text is found again by its offset, or the result is built in a
 * separate string or text and taken over at the end. Methods that answer a code give kStringOk,
 * which is zero, on success.
 */
#include "foundation/xstring.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/cp1252.h"
#include "foundation/format_length.h"
#include "foundation/wide_format.h"
#include "foundation/xstring_a.h"
#include "platform/win32/kernel.h"

namespace {

constexpr WCHAR kLongPathPrefix[] = u"\\\\?\\";
// The terminator is not counted; the array itself has 5 units.
constexpr int32_t kLongPathPrefixLength = 4;

// Clamps the length, since a plain cast of a larger one could turn negative.
int32_t nWideLength(LPCWSTR text) {
    size_t length = std::char_traits<WCHAR>::length(text);
    return length > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(length);
}

// Compares addresses as integers, because C++ gives no dependable order for pointers into
// different arrays. The end of the range is exclusive.
bool bWithin(const void* p, const void* begin, size_t bytes) {
    auto at = reinterpret_cast<uintptr_t>(p);
    auto start = reinterpret_cast<uintptr_t>(begin);
    return begin != nullptr && at >= start && at < start + bytes;
}

}  // namespace

CXString::CXString(LPCWSTR text) {
    if (text != nullptr && *text != 0) nAllocate(nWideLength(text), text, nWideLength(text));
}

int32_t CXString::nAppendString(const CXString& other) {
    int32_t otherLength = other.nGetLength();
    if (otherLength == 0) return kStringOk;
    int32_t length = nGetLength();
    if (length == 0) {
        Share(other);
        return kStringOk;
    }
    // Two valid lengths can add up to more than an int32_t holds.
    int64_t total = static_cast<int64_t>(length) + otherLength;
    if (int32_t code = nCheckCapacity(total)) return code;
    // Read before the buffer grows, as other may be this very string. The end of the result is the
    // end of other, so the flag follows other and not the old text.
    bool marker = other.bHasEndMarker();
    // The other may be this string or share its buffer; its units are then found again in
    // this string's new buffer, which keeps the old content.
    const WCHAR* source = other.m_pData;
    ptrdiff_t offset = bContains(source) ? source - m_pData : -1;
    if (int32_t code = nGrowBuffer(static_cast<int32_t>(total))) return code;
    // Appending "ab" to itself has offset 0: the source becomes the start of the new buffer, and
    // its 2 units are copied to index 2, giving "abab".
    if (offset >= 0) source = m_pData + offset;
    CopyAt(source, otherLength, length);
    STStringHeader* header = pGetStringHeader(m_pData);
    if (marker)
        header->flags |= kStringEndMarkerFlag;
    else
        header->flags &= ~kStringEndMarkerFlag;
    return kStringOk;
}

void CXString::AppendStrings(int32_t count, ...) {
    if (count <= 0) return;
    va_list args;
    va_start(args, count);
    // Each argument has to be an LPCWSTR and their number has to equal count, because va_arg can
    // check neither. Null entries are allowed and add nothing.
    std::vector<LPCWSTR> texts(static_cast<size_t>(count));
    for (auto& text : texts)
        text = va_arg(args, LPCWSTR);
    va_end(args);

    // Lengths are taken before anything is written: a text may be this string itself.
    std::vector<int32_t> lengths(texts.size(), 0);
    int64_t total = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] != nullptr) lengths[i] = nWideLength(texts[i]);
        total += lengths[i];
    }
    if (total == 0) return;
    int32_t length = nGetLength();
    if (length == 0) {
        nAssignStrings(count, texts.data());
        return;
    }
    if (nCheckCapacity(length + total) != kStringOk) return;
    const WCHAR* oldData = m_pData;
    // The capacity is used as a byte count here; the 2 adds one more unit.
    size_t oldBytes = static_cast<size_t>(pGetStringHeader(m_pData)->capacity) + 2;
    std::vector<ptrdiff_t> offsets(texts.size(), -1);
    // Reserving may move the buffer, so texts inside it are remembered as offsets while the old
    // address still holds.
    for (size_t i = 0; i < texts.size(); ++i)
        if (bWithin(texts[i], oldData, oldBytes)) offsets[i] = texts[i] - oldData;
    if (nReserve(static_cast<int32_t>(length + total)) != kStringOk) return;
    pGetStringHeader(m_pData)->flags &= ~kStringEndMarkerFlag;
    int32_t at = length;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (lengths[i] == 0) continue;
        // The first copy overwrites the old terminator, so a text inside this string can no longer
        // be measured and the saved length counts. Appending "ab" to itself twice copies 2 units
        // to index 2, then 2 units to index 4.
        const WCHAR* text = offsets[i] >= 0 ? m_pData + offsets[i] : texts[i];
        std::memmove(m_pData + at, text, static_cast<size_t>(lengths[i]) * sizeof(WCHAR));
        at += lengths[i];
    }
    SetLengthUnits(at);
}

int32_t CXString::nAssignStrings(int32_t count, const LPCWSTR* texts) {
    int64_t total = 0;
    bool overlaps = false;
    for (int32_t i = 0; texts != nullptr && i < count; ++i) {
        if (texts[i] == nullptr) continue;
        total += nWideLength(texts[i]);
        overlaps = overlaps || bContains(texts[i]);
    }
    // A null array, a count of 0 and texts that are all null or empty end here, so the copying
    // loop below need not test the array again.
    if (total == 0) {
        Empty();
        return kStringOk;
    }
    if (int32_t code = nCheckCapacity(total)) return code;
    // Texts taken from this string are joined into a new buffer so that none is overwritten
    // before it is read.
    CXString fresh;
    CXString& target = overlaps ? fresh : *this;
    // A failure here empties the string, whereas a total refused by the check above leaves the old
    // text in place.
    if (int32_t code = target.nReserve(static_cast<int32_t>(total))) {
        Empty();
        return code;
    }
    int32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (texts[i] == nullptr) continue;
        int32_t units = nWideLength(texts[i]);
        std::memcpy(target.m_pData + at, texts[i], static_cast<size_t>(units) * sizeof(WCHAR));
        at += units;
    }
    target.SetLengthUnits(at);
    // The old buffer may go only now that the texts inside it have been read.
    if (overlaps) MoveFrom(fresh);
    return kStringOk;
}

void CXString::ReplaceWithEllipsis(int32_t start, int32_t count) {
    int32_t length = nGetLength();
    if (length == 0 || start < 0 || start >= length || count < 0) return;
    if (count > length - start) count = length - start;
    // In "abcdefgh", start 2 and count 4 give 8 - 4 + 3 = 7 units: "ab...gh".
    int32_t newLength = length - count + 3;
    // Replacing fewer than 3 units makes the text longer and needs more room. Otherwise the buffer
    // is large enough and just has to be unshared before it is written.
    int32_t code = count < 3 ? nGrowBuffer(newLength) : nMakePrivate();
    if (code != kStringOk || m_pData == nullptr) return;
    // The tail moves before the dots are written, because with a count below 3 they would
    // overwrite its first units.
    std::memmove(m_pData + start + 3, m_pData + start + count,
                 static_cast<size_t>(length - start - count) * sizeof(WCHAR));
    m_pData[start] = m_pData[start + 1] = m_pData[start + 2] = u'.';
    SetLengthUnits(newLength);
}

int32_t CXString::nFind(LPCWSTR pattern, int32_t patternLength, int32_t start) const {
    if (pattern == nullptr || patternLength <= 0 || start < 0) return -1;
    int32_t length = nGetLength();
    // Added in 64 bits so that a large start cannot overflow. Past this test the string holds at
    // least one unit, so its buffer can be read.
    if (static_cast<int64_t>(start) + patternLength > length) return -1;
    size_t bytes = static_cast<size_t>(patternLength) * sizeof(WCHAR);
    for (int32_t i = start; i <= length - patternLength; ++i)
        if (m_pData[i] == pattern[0] && std::memcmp(m_pData + i, pattern, bytes) == 0) return i;
    return -1;
}

int32_t CXString::nReverseFind(LPCWSTR text) const {
    if (text == nullptr || *text == 0) return -1;
    int32_t patternLength = nWideLength(text);
    int32_t length = nGetLength();
    size_t bytes = static_cast<size_t>(patternLength) * sizeof(WCHAR);
    // Starts at the last place where the pattern fits. A pattern longer than the string makes i
    // negative at once, so an empty string's buffer is not touched.
    for (int32_t i = length - patternLength; i >= 0; --i)
        if (std::memcmp(m_pData + i, text, bytes) == 0) return i;
    return -1;
}

int32_t CXString::nReplaceN(LPCWSTR find, int32_t findLength, LPCWSTR replacement,
                            int32_t replacementLength) {
    if (find == nullptr || findLength <= 0) return kStringOk;
    if (replacement == nullptr) replacementLength = 0;
    int32_t length = nGetLength();
    std::u16string result;
    int32_t from = 0;
    bool found = false;
    // The search goes on behind each match in the old text, so inserted text is not searched
    // again: replacing "aa" by "a" in "aaa" gives "aa".
    for (int32_t at = nFind(find, findLength, 0); at >= 0; at = nFind(find, findLength, from)) {
        found = true;
        result.append(m_pData + from, static_cast<size_t>(at - from));
        if (replacementLength > 0)
            result.append(replacement, static_cast<size_t>(replacementLength));
        from = at + findLength;
    }
    // Without a match the buffer stays as it is, shared or not.
    if (!found) return kStringOk;
    result.append(m_pData + from, static_cast<size_t>(length - from));
    if (result.size() > static_cast<size_t>(INT32_MAX)) return kStringTooLarge;
    if (result.empty()) {
        Empty();
        return kStringOk;
    }
    // The old text survives a failed allocation, because it is replaced only after the new string
    // is complete.
    CXString fresh;
    if (int32_t code = fresh.nAssignN(result.data(), static_cast<int32_t>(result.size())))
        return code;
    *this = std::move(fresh);
    return kStringOk;
}

void CXString::Replace(LPCWSTR find, LPCWSTR replacement) {
    if (find == nullptr) return;
    nReplaceN(find, nWideLength(find), replacement,
              replacement == nullptr ? 0 : nWideLength(replacement));
}

// Cuts or pads with spaces: "ab" with count 4 becomes "ab" and two spaces. A negative count
// changes nothing and still answers kStringOk.
int32_t CXString::nSetLengthPadded(int32_t count) {
    int32_t length = nGetLength();
    if (count < 0) return kStringOk;
    if (count <= length) {
        Truncate(count);
        return kStringOk;
    }
    if (int32_t code = nGrowBuffer(count)) return code;
    for (int32_t i = length; i < count; ++i)
        m_pData[i] = u' ';
    SetLengthUnits(count);
    return kStringOk;
}

int32_t CXString::nFormat(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    int32_t code = nFormatV(format, args);
    va_end(args);
    return code;
}

int32_t CXString::nFormatV(LPCWSTR format, va_list args) {
    if (format == nullptr) {
        Empty();
        return kStringOk;
    }
    // The text is formatted before the old buffer goes: an argument may point into it.
    int64_t estimate = nEstimateFormatLengthW(format, args);
    std::u16string text;
    int32_t code = nFormatWideV(text, format, args);
    if (code != kStringOk) {
        Empty();
        return code;
    }
    if (text.empty()) {
        Empty();
        return kStringOk;
    }
    int64_t units = static_cast<int64_t>(text.size());
    // The larger of estimate and real length decides: an estimate of 50 for a text of 20 units
    // asks for 51. If that exceeds the limit, the estimate is dropped and 21 are asked for.
    int64_t capacity = (estimate > units ? estimate : units) + 1;
    if (nCheckCapacity(capacity) != kStringOk) capacity = units + 1;
    CXString fresh;
    code =
        fresh.nAllocate(static_cast<int32_t>(capacity), text.data(), static_cast<int32_t>(units));
    if (code != kStringOk) {
        Empty();
        return code;
    }
    MoveFrom(fresh);
    return kStringOk;
}

CXString& FormatMessageText(CXString& out, LPCWSTR pattern, ...) {
    // FormatMessageTextV leaves out unchanged when nothing could be formatted, so emptying it
    // first makes a failure read as an empty text. Neither the pattern nor an argument may
    // therefore point into out.
    out.Empty();
    va_list args;
    va_start(args, pattern);
    FormatMessageTextV(out, pattern, args);
    va_end(args);
    return out;
}

void FormatMessageTextV(CXString& out, LPCWSTR pattern, va_list args) {
    if (pattern == nullptr) return;
    // FormatMessageW advances the list it is given, so it works on a copy and the caller's list
    // stays usable.
    va_list copy;
    va_copy(copy, args);
    LPWSTR buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the buffer argument, hence the cast of a pointer to a pointer. That memory has to go
    // back through LocalFree.
    DWORD units = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                 pattern, 0, 0, reinterpret_cast<LPWSTR>(&buffer), 0, &copy);
    va_end(copy);
    if (units != 0 && buffer != nullptr) out.nAssignN(buffer, static_cast<int32_t>(units));
    if (buffer != nullptr) LocalFree(buffer);
}

// Does not look for an existing prefix, so a second call would add a second one;
// CXPath::nSetFullPath asks bHasLongPathPrefix first.
int32_t CXString::nAddLongPathPrefix() {
    int32_t length = nGetLength();
    if (length == 0) return nAssignN(kLongPathPrefix, kLongPathPrefixLength);
    if (int32_t code = nCheckCapacity(static_cast<int64_t>(length) + kLongPathPrefixLength))
        return code;
    if (int32_t code = nGrowBuffer(length + kLongPathPrefixLength)) return code;
    // Source and target overlap unless the text has at most 4 units, so this has to be memmove,
    // and it has to come before the prefix is written over the front.
    std::memmove(m_pData + kLongPathPrefixLength, m_pData,
                 static_cast<size_t>(length) * sizeof(WCHAR));
    std::memcpy(m_pData, kLongPathPrefix, kLongPathPrefixLength * sizeof(WCHAR));
    SetLengthUnits(length + kLongPathPrefixLength);
    return kStringOk;
}

bool CXString::bHasLongPathPrefix() const {
    // The length test comes first so that memcmp does not read past a short text or from an empty
    // string.
    return nGetLength() >= kLongPathPrefixLength &&
           std::memcmp(m_pData, kLongPathPrefix, kLongPathPrefixLength * sizeof(WCHAR)) == 0;
}

int32_t CXString::nAssignMultiByte(LPCSTR text, int32_t bytes, int32_t extraUnits, UINT codePage) {
    Empty();
    if (text == nullptr) return kStringOk;
    // Only -1 means "up to the terminator"; a count of 0 or another negative one leaves the string
    // empty and answers kStringOk.
    if (bytes == -1) {
        size_t length = std::strlen(text);
        bytes = length > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(length);
    }
    if (bytes <= 0) return kStringOk;
    if (extraUnits < 0) extraUnits = 0;
    // Code page 1252 gives one unit per byte; for others a first call without an output buffer
    // asks for the number of units.
    int64_t needed =
        codePage == 1252 ? bytes : MultiByteToWideChar(codePage, 0, text, bytes, nullptr, 0);
    if (needed < 0) needed = 0;
    // Room for the text, the caller's extra units and a terminator: 8 units with 5 extra make 14.
    int64_t capacity = needed + extraUnits + 1;
    if (int32_t code = nCheckCapacity(capacity)) return code;
    if (int32_t code = nAllocate(static_cast<int32_t>(capacity), nullptr, 0)) return code;
    int32_t units = 0;
    if (codePage == 1252)
        units = nCp1252ToUnicodeText(text, bytes, m_pData, static_cast<int32_t>(capacity));
    else if (needed > 0)
        units = MultiByteToWideChar(codePage, 0, text, bytes, m_pData, static_cast<int>(needed));
    // An unknown code page also ends here, since its first call answers 0 units. The string is
    // then empty but keeps the allocated buffer.
    if (units <= 0) {
        SetLengthUnits(0);
        return kStringNoConversion;
    }
    SetLengthUnits(units);
    return kStringOk;
}

int32_t CXString::nAssignUtf8(const CXStringA& text) {
    // 65001 is the UTF-8 code page. The stored length is passed on, so zero bytes inside the text
    // do not end it.
    return nAssignMultiByte(text.pGetData(), text.nGetLength(), 0, 65001);
}
