// The part that CXString (UTF-16) and CXStringA (8-bit) share: a single pointer to the text
// of a reference-counted buffer (string_buffer.h), copied on write. Counts are in units of
// the string (UTF-16 units or bytes). A null pointer is the empty string. Texts always have
// a zero terminator (two zero bytes) right after their content.
#pragma once

#include <cstdint>

#include "foundation/string_buffer.h"

template <typename TUnit>
class CXTextString {
public:
    using Unit = TUnit;

    CXTextString(const CXTextString&) = delete;
    CXTextString& operator=(const CXTextString&) = delete;

    // Drops the buffer (count -1); the string is empty afterwards.
    void ReleaseCopy() { Empty(); }
    void Empty();
    // Takes another reference to the other's buffer, after releasing its own.
    void Share(const CXTextString& other);

    // A new buffer of `capacity` units holding `count` units of `source` (none when null).
    // 0: nothing. Negative or above kStringMaxUnits: 108 before anything changes.
    // A buffer the string held is released once the size test passed.
    int32_t nAllocate(int32_t capacity, const TUnit* source, int32_t count);
    // Copies `count` units to `index` of the private buffer, sets the length to index + count
    // and terminates. Null source: nothing. Writes outside the capacity are refused.
    void CopyAt(const TUnit* source, int32_t count, int32_t index);
    // count -1: up to the terminator. Count 0 or less, or a null text: empty, 0.
    int32_t nAssignN(const TUnit* text, int32_t count);
    int32_t nAssign(const TUnit* text) { return nAssignN(text, -1); }
    // Makes the buffer private and able to hold `capacity` units (an empty string gets a
    // new buffer). The shared path keeps min(length, capacity) units and the flags word.
    int32_t nGrowBuffer(int32_t capacity);
    int32_t nReserve(int32_t capacity);
    int32_t nMakePrivate();
    // On a private buffer holding `count` units: length = count, terminated; 0 empties.
    void SetLength(int32_t count);
    // Keeps the first `count` units; nothing when count < 0 or count >= length; 0 empties.
    void Truncate(int32_t count);
    // Appends `count` units (0 or less, or null: nothing). Clears the end marker.
    int32_t nAppendN(const TUnit* text, int32_t count);
    int32_t nAppend(const TUnit* text);

    // Readers.
    const TUnit* pGetText() const;               // never null ("" when empty)
    TUnit* pGetData() const { return m_pData; }  // null when empty
    int32_t nGetLength() const;                  // units
    int32_t nGetCapacity() const;                // units
    bool bIsEmpty() const { return nGetLength() == 0; }
    bool bIsShared() const { return bIsStringBufferShared(m_pData); }
    bool bHasEndMarker() const;
    uint32_t nGetFlags() const;

    // Hand-over with the VM's values: take an extra reference to a buffer held elsewhere,
    // take over a reference, or give this string's reference away.
    void ShareBuffer(const TUnit* data);
    void AttachBuffer(TUnit* data);
    TUnit* pDetachBuffer();

    // Sets or clears the end-marker flag of a non-empty string (made private first when the
    // bit changes, so other holders keep theirs).
    void SetEndMarker(bool set);

protected:
    CXTextString() = default;
    ~CXTextString() { Empty(); }

    void MoveFrom(CXTextString& other) noexcept;
    // Replaces a shared (or absent) buffer by a new one of `capacity` units holding the first
    // `keep` units of the old content; the old buffer is released after the copy, so sources
    // that point into it stay readable. On failure the string is empty.
    int32_t nReplaceBuffer(int32_t capacity, int32_t keep, bool keepFlags);
    // Size test shared by all capacity requests.
    static int32_t nCheckCapacity(int64_t units);
    void WriteTerminator(int32_t units);
    void SetLengthUnits(int32_t units);
    bool bContains(const TUnit* p) const;

    TUnit* m_pData = nullptr;
};

extern template class CXTextString<char16_t>;
extern template class CXTextString<char>;

// The end-marker operation of both text classes.
template <typename TUnit>
inline void SetStringEndMarker(CXTextString<TUnit>& text, bool set) {
    text.SetEndMarker(set);
}
