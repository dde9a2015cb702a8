/*
 * Implements the copy-on-write text shared by both string classes: one pointer to a counted buffer
 * whose header keeps length and capacity in bytes plus a flags word. Writers first make the buffer
 * private or replace it, then write through CopyAt or SetLengthUnits, which keep length and
 * terminator in step. A source may lie in the string's own buffer, so an old buffer is released
 * only after the copy, and a source is pointed anew after a reallocation. Size tests come before
 * the 32-bit multiplications that turn units into bytes.
 */
#include "foundation/text_string.h"

#include <cstring>
#include <string>

namespace {

// The allocator's capacity is a 32-bit byte count: a UTF-16 string is limited by its bytes
// as well as by its units, so that no request wraps around.
constexpr int64_t kMaxBytes = kStringMaxUnits;

template <typename TUnit>
int32_t nTextLength(const TUnit* text) {
    // Clamped because a longer length could turn negative in the cast, and nAssignN treats a
    // negative count as an empty text.
    size_t length = std::char_traits<TUnit>::length(text);
    return length > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(length);
}

}  // namespace

template <typename TUnit>
int32_t CXTextString<TUnit>::nCheckCapacity(int64_t units) {
    if (units < 0 || units > kStringMaxUnits) return kStringTooLarge;
    // For UTF-16 this is the tighter test: two bytes a unit allow half as many units as the line
    // above. The product is taken in 64 bits; callers repeat it in 32 bits afterwards, so they
    // must pass here first.
    if (units * static_cast<int64_t>(sizeof(TUnit)) > kMaxBytes) return kStringTooLarge;
    return kStringOk;
}

template <typename TUnit>
void CXTextString<TUnit>::Empty() {
    TUnit* old = m_pData;
    m_pData = nullptr;
    ReleaseStringBuffer(old);
}

template <typename TUnit>
void CXTextString<TUnit>::Share(const CXTextString& other) {
    ShareBuffer(other.m_pData);
}

template <typename TUnit>
void CXTextString<TUnit>::MoveFrom(CXTextString& other) noexcept {
    // Without this test a self-move would null the only pointer and then release the buffer.
    if (this == &other) return;
    TUnit* old = m_pData;
    m_pData = other.m_pData;
    other.m_pData = nullptr;
    ReleaseStringBuffer(old);
}

template <typename TUnit>
void CXTextString<TUnit>::ShareBuffer(const TUnit* data) {
    void* held = m_pData;
    ShareStringBuffer(&held, data);
    m_pData = static_cast<TUnit*>(held);
}

// Takes over the caller's reference without adding one. If `data` is the buffer already held, one
// of the two references is released and the string lives on the other.
template <typename TUnit>
void CXTextString<TUnit>::AttachBuffer(TUnit* data) {
    TUnit* old = m_pData;
    m_pData = data;
    ReleaseStringBuffer(old);
}

// The reference count stays as it is: the caller now owns the reference and has to release it or
// attach it elsewhere.
template <typename TUnit>
TUnit* CXTextString<TUnit>::pDetachBuffer() {
    TUnit* data = m_pData;
    m_pData = nullptr;
    return data;
}

template <typename TUnit>
const TUnit* CXTextString<TUnit>::pGetText() const {
    static constexpr TUnit kEmpty[2] = {0, 0};
    return m_pData != nullptr ? m_pData : kEmpty;
}

template <typename TUnit>
int32_t CXTextString<TUnit>::nGetLength() const {
    if (m_pData == nullptr) return 0;
    // The header counts bytes: a length of 14 is 7 UTF-16 units or 14 8-bit units.
    return pGetStringHeader(m_pData)->length / static_cast<int32_t>(sizeof(TUnit));
}

template <typename TUnit>
int32_t CXTextString<TUnit>::nGetCapacity() const {
    if (m_pData == nullptr) return 0;
    return pGetStringHeader(m_pData)->capacity / static_cast<int32_t>(sizeof(TUnit));
}

template <typename TUnit>
uint32_t CXTextString<TUnit>::nGetFlags() const {
    return m_pData != nullptr ? pGetStringHeader(m_pData)->flags : 0;
}

template <typename TUnit>
bool CXTextString<TUnit>::bHasEndMarker() const {
    return (nGetFlags() & kStringEndMarkerFlag) != 0;
}

template <typename TUnit>
bool CXTextString<TUnit>::bContains(const TUnit* p) const {
    if (m_pData == nullptr || p == nullptr) return false;
    auto begin = reinterpret_cast<uintptr_t>(m_pData);
    // The two extra bytes are the terminator's, so a pointer to the end of a full buffer still
    // counts as inside.
    auto end = begin + static_cast<uintptr_t>(pGetStringHeader(m_pData)->capacity) + 2;
    auto at = reinterpret_cast<uintptr_t>(p);
    return at >= begin && at < end;
}

template <typename TUnit>
void CXTextString<TUnit>::WriteTerminator(int32_t units) {
    // Two zero bytes are written for either unit size. With a full buffer they land just past the
    // capacity, so a buffer must have two bytes more than its header states.
    auto* bytes =
        reinterpret_cast<unsigned char*>(m_pData) + static_cast<size_t>(units) * sizeof(TUnit);
    bytes[0] = 0;
    bytes[1] = 0;
}

template <typename TUnit>
void CXTextString<TUnit>::SetLengthUnits(int32_t units) {
    pGetStringHeader(m_pData)->length = units * static_cast<int32_t>(sizeof(TUnit));
    WriteTerminator(units);
}

template <typename TUnit>
int32_t CXTextString<TUnit>::nAllocate(int32_t capacity, const TUnit* source, int32_t count) {
    // Zero succeeds without touching the held buffer, and a null string stays null.
    if (capacity == 0) return kStringOk;
    if (int32_t code = nCheckCapacity(capacity)) return code;
    void* fresh = nullptr;
    if (int32_t code = nAllocateStringBuffer(&fresh, capacity * int32_t(sizeof(TUnit))))
        return code;
    // The old buffer goes only after the copy: the source may lie in it.
    TUnit* old = m_pData;
    m_pData = static_cast<TUnit*>(fresh);
    // The new buffer must be a valid empty text first: CopyAt does nothing for a null source and
    // refuses a count above the capacity, which then leaves a terminated text of length 0.
    SetLengthUnits(0);
    CopyAt(source, count, 0);
    ReleaseStringBuffer(old);
    return kStringOk;
}

// Does not look at the reference count, so the caller must have made the buffer private. The
// length becomes index + count even when that is shorter than before.
template <typename TUnit>
void CXTextString<TUnit>::CopyAt(const TUnit* source, int32_t count, int32_t index) {
    if (source == nullptr || m_pData == nullptr || count < 0 || index < 0) return;
    int64_t end = static_cast<int64_t>(index) + count;
    // Compared in bytes and 64 bits: 4 UTF-16 units at index 3 end at 7 units, or 14 bytes, and a
    // capacity of 12 refuses them whole.
    if (end * static_cast<int64_t>(sizeof(TUnit)) > pGetStringHeader(m_pData)->capacity) return;
    std::memmove(m_pData + index, source, static_cast<size_t>(count) * sizeof(TUnit));
    SetLengthUnits(static_cast<int32_t>(end));
}

// Expects a capacity that passed the size test and a `keep` within the old content. A capacity of
// 0 or less just drops the buffer and succeeds, so callers can find a null pointer after
// kStringOk.
template <typename TUnit>
int32_t CXTextString<TUnit>::nReplaceBuffer(int32_t capacity, int32_t keep, bool keepFlags) {
    TUnit* old = m_pData;
    uint32_t flags = old != nullptr ? pGetStringHeader(old)->flags : 0;
    m_pData = nullptr;
    if (capacity <= 0) {
        ReleaseStringBuffer(old);
        return kStringOk;
    }
    void* fresh = nullptr;
    int32_t code = nAllocateStringBuffer(&fresh, capacity * int32_t(sizeof(TUnit)));
    if (code != kStringOk) {
        ReleaseStringBuffer(old);
        return code;
    }
    m_pData = static_cast<TUnit*>(fresh);
    if (old == nullptr) keep = 0;
    if (keep > capacity) keep = capacity;
    if (keep > 0) std::memcpy(m_pData, old, static_cast<size_t>(keep) * sizeof(TUnit));
    SetLengthUnits(keep > 0 ? keep : 0);
    if (keepFlags) pGetStringHeader(m_pData)->flags = flags;
    ReleaseStringBuffer(old);
    return kStringOk;
}

template <typename TUnit>
int32_t CXTextString<TUnit>::nAssignN(const TUnit* text, int32_t count) {
    // Only -1 asks for the terminator search; other negative counts empty the string below.
    if (text != nullptr && count == -1) count = nTextLength(text);
    if (text == nullptr || count <= 0) {
        Empty();
        return kStringOk;
    }
    // Tested before anything changes, so a text that is too large leaves the old content in place.
    if (int32_t code = nCheckCapacity(count)) return code;
    if (m_pData != nullptr && !bIsShared()) {
        STStringHeader* header = pGetStringHeader(m_pData);
        if (header->capacity < count * int32_t(sizeof(TUnit))) {
            // Reallocation may move the buffer, so a source inside it is remembered as a unit
            // offset and found again afterwards.
            ptrdiff_t offset = bContains(text) ? text - m_pData : -1;
            void* data = m_pData;
            int32_t code = nReallocateStringBuffer(&data, count * int32_t(sizeof(TUnit)));
            // Stored back before the code is tested, because the held pointer may have changed.
            m_pData = static_cast<TUnit*>(data);
            if (code != kStringOk) return code;
            if (offset >= 0) text = m_pData + offset;
        }
        // The regions may overlap: assigning 3 units from offset 2 of "abcdef" moves "cde" to the
        // front, which CopyAt's memmove allows.
        CopyAt(text, count, 0);
        return kStringOk;
    }
    // A shared buffer is given up for a new one; when that fails the string stays empty.
    int32_t code = nAllocate(count, text, count);
    if (code != kStringOk) Empty();
    return code;
}

template <typename TUnit>
int32_t CXTextString<TUnit>::nGrowBuffer(int32_t capacity) {
    if (m_pData == nullptr) return nAllocate(capacity, nullptr, 0);
    if (!bIsShared()) {
        STStringHeader* header = pGetStringHeader(m_pData);
        // A private buffer never shrinks here; a smaller request succeeds and leaves the content
        // whole.
        if (static_cast<int64_t>(capacity) * int64_t(sizeof(TUnit)) <= header->capacity)
            return kStringOk;
        if (int32_t code = nCheckCapacity(capacity)) return code;
        void* data = m_pData;
        int32_t code = nReallocateStringBuffer(&data, capacity * int32_t(sizeof(TUnit)));
        m_pData = static_cast<TUnit*>(data);
        return code;
    }
    if (int32_t code = nCheckCapacity(capacity)) return code;
    int32_t length = nGetLength();
    // The shared path does cut: a length of 10 with a capacity of 4 keeps 4 units. A capacity of 0
    // leaves a null pointer.
    return nReplaceBuffer(capacity, length < capacity ? length : capacity, true);
}

template <typename TUnit>
int32_t CXTextString<TUnit>::nReserve(int32_t capacity) {
    if (m_pData == nullptr) return nAllocate(capacity, nullptr, 0);
    return nGrowBuffer(capacity);
}

template <typename TUnit>
int32_t CXTextString<TUnit>::nMakePrivate() {
    if (m_pData == nullptr) return kStringOk;
    // Asking for the present length is a no-op on a private buffer and makes an exact copy of a
    // shared one, flags included.
    return nGrowBuffer(nGetLength());
}

template <typename TUnit>
void CXTextString<TUnit>::SetLength(int32_t count) {
    if (m_pData == nullptr || count < 0) return;
    if (count == 0) {
        Empty();
        return;
    }
    // Writing the length of a shared buffer would change it for every holder.
    if (bIsShared() && nGrowBuffer(count) != kStringOk) return;
    // A private buffer is not grown here, so callers reserve first. When the length rises, the
    // units between the old and the new end are not written and are the caller's to fill.
    if (m_pData == nullptr || count > nGetCapacity()) return;
    SetLengthUnits(count);
}

template <typename TUnit>
void CXTextString<TUnit>::Truncate(int32_t count) {
    if (m_pData == nullptr || count < 0 || count >= nGetLength()) return;
    if (count == 0) {
        Empty();
        return;
    }
    if (bIsShared()) {
        // Other holders keep the full text. The flags are not carried over, and if the allocation
        // fails this string ends up empty.
        nReplaceBuffer(count, count, false);
        return;
    }
    SetLengthUnits(count);
    // The marker belongs to the old end of the text, which has just been cut off.
    pGetStringHeader(m_pData)->flags &= ~kStringEndMarkerFlag;
}

template <typename TUnit>
int32_t CXTextString<TUnit>::nAppendN(const TUnit* text, int32_t count) {
    if (text == nullptr || count <= 0) return kStringOk;
    int32_t length = nGetLength();
    if (length == 0) return nAssignN(text, count);
    int64_t total = static_cast<int64_t>(length) + count;
    if (int32_t code = nCheckCapacity(total)) return code;
    // Needed for appending a string to itself: "abc" has offset 0, grows to 6 units, and the
    // source is then read from the new buffer into units 3 to 5.
    ptrdiff_t offset = bContains(text) ? text - m_pData : -1;
    if (int32_t code = nGrowBuffer(static_cast<int32_t>(total))) return code;
    if (offset >= 0) text = m_pData + offset;
    pGetStringHeader(m_pData)->flags &= ~kStringEndMarkerFlag;
    CopyAt(text, count, length);
    return kStringOk;
}

template <typename TUnit>
int32_t CXTextString<TUnit>::nAppend(const TUnit* text) {
    if (text == nullptr) return kStringOk;
    return nAppendN(text, nTextLength(text));
}

template <typename TUnit>
void CXTextString<TUnit>::SetEndMarker(bool set) {
    if (nGetLength() == 0) return;
    if (bHasEndMarker() == set) return;
    // nMakePrivate can succeed and still leave a null pointer, hence the second test.
    if (nMakePrivate() != kStringOk || m_pData == nullptr) return;
    STStringHeader* header = pGetStringHeader(m_pData);
    if (set)
        header->flags |= kStringEndMarkerFlag;
    else
        header->flags &= ~kStringEndMarkerFlag;
}

// The header declares these two as extern templates and the member bodies are here only, so
// another unit type needs its own line.
template class CXTextString<char16_t>;
template class CXTextString<char>;
