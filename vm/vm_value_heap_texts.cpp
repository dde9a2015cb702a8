// Behaviours of the heap texts: a zero-terminated 8-bit (18) or UTF-16 (110) text on the C
// runtime heap, owned by the value; null is the empty text. Copies duplicate the text.
// Allocation failures leave the text null.
#include <cstdlib>
#include <cstring>

#include "foundation/text_helpers.h"
#include "vm/protocol/vm_types.h"
#include "vm/vm_value_body.h"

namespace qx::vm::values {

namespace {

// Reads the payload as the text pointer without taking ownership; the result is null for the empty
// text.
template <typename TUnit>
TUnit* pText(const STVMValueBody* body) {
    return static_cast<TUnit*>(pLoadPointer(body));
}

// Characters before the terminator, at most `limit` (-1: no limit).
template <typename TUnit>
size_t nLength(const TUnit* text, int64_t limit = -1) {
    size_t n = 0;
    if (text == nullptr) return 0;
    // The limit is tested before the character is read, so data with a limit needs no terminator:
    // with limit 3, text[3] is never touched.
    while ((limit < 0 || static_cast<int64_t>(n) < limit) && text[n] != 0)
        ++n;
    return n;
}

// A heap copy of `count` characters and a terminator; null when the heap is exhausted.
template <typename TUnit>
TUnit* pHeapCopy(const TUnit* text, size_t count) {
    // One unit more than count is allocated for the terminator, which is written separately
    // because the source may not have one at that place.
    auto* copy = static_cast<TUnit*>(std::malloc((count + 1) * sizeof(TUnit)));
    if (copy == nullptr) return nullptr;
    if (count > 0) std::memcpy(copy, text, count * sizeof(TUnit));
    copy[count] = 0;
    return copy;
}

// Replaces the text; the old one is freed after the new one is made, so a value may be given
// its own text.
template <typename TUnit>
void Replace(STVMValueBody* body, TUnit* text) {
    // The body takes ownership of the new text, which must come from the C runtime heap because a
    // later call passes it to std::free. The old pointer is read first, since PutPointer
    // overwrites it.
    TUnit* old = pText<TUnit>(body);
    PutPointer(body, text);
    std::free(old);
}

// One shared, constant terminator per character type, so that views of a null text still point at
// a readable empty text. It is never stored in a payload and so never freed.
template <typename TUnit>
constexpr TUnit kEmpty[1] = {0};

template <typename TUnit>
struct HeapText {
    static void FreeText(STVMValueBody* body) { Replace<TUnit>(body, nullptr); }

    static void CopyTextN(STVMValueBody* body, const void* text, int32_t count) {
        const auto* source = static_cast<const TUnit*>(text);
        // The test for count > 0 is needed because nLength takes a negative limit as no limit. The
        // copy also ends at an embedded zero: "ab", zero, "cd" with count 5 gives length 2.
        const size_t length = count > 0 ? nLength(source, count) : 0;
        // A length of 0 stores null rather than a block holding only a terminator.
        Replace<TUnit>(body, length > 0 ? pHeapCopy(source, length) : nullptr);
    }

    static void CopyTextZ(STVMValueBody* body, const void* text) {
        const auto* source = static_cast<const TUnit*>(text);
        const size_t length = nLength(source);
        Replace<TUnit>(body, length > 0 ? pHeapCopy(source, length) : nullptr);
    }

    static void Clear(STVMValueBody* body, int32_t /*flags*/) {
        // The text is freed first, while the payload is still sure to hold its pointer.
        FreeText(body);
        InstallEmpty(body);
    }

    static void CopyTo(const STVMValueBody* body, STVMValueRecord* destination) {
        // Passes the pointer to the characters, the same form of argument that Store takes, and
        // null for an empty text.
        CopyInto(body, destination, pText<TUnit>(body));
    }

    static int32_t Store(STVMValueBody* body, const void* argument) {
        CopyTextZ(body, argument);
        return kVMValueOk;
    }

    static int32_t nGetSize(const STVMValueBody* /*body*/, int32_t* out) {
        *out = static_cast<int32_t>(sizeof(void*));
        return kVMValueOk;
    }

    // Gives the address of the slot that holds the pointer; nGetDataAddress gives the address of
    // the characters.
    static int32_t nGetAddress(STVMValueBody* body, void** out) {
        *out = body->abPayload;
        return kVMValueOk;
    }

    static const TUnit* pView(const STVMValueBody* body) {
        const TUnit* text = pText<TUnit>(body);
        return text != nullptr ? text : kEmpty<TUnit>;
    }

    // The text pointer (the static empty text when null).
    static int32_t nGetPayload(const STVMValueBody* body, void* out) {
        const TUnit* text = pView(body);
        // Copies the pointer itself, not the characters. The value keeps ownership, so the pointer
        // holds only until the text is replaced or cleared.
        std::memcpy(out, &text, sizeof(text));
        return kVMValueOk;
    }

    static int32_t nContentBytes(const STVMValueBody* body) {
        return static_cast<int32_t>(nLength(pText<TUnit>(body)) * sizeof(TUnit));
    }

    // Content plus one terminator: a UTF-16 text of 5 characters has 10 content bytes and 12 data
    // bytes, and a null text still reports one unit.
    static int32_t nGetDataSize(const STVMValueBody* body, int32_t* out) {
        *out = nContentBytes(body) + static_cast<int32_t>(sizeof(TUnit));
        return kVMValueOk;
    }

    static int32_t nGetDataAddress(STVMValueBody* body, void** out) {
        *out = const_cast<TUnit*>(pView(body));
        return kVMValueOk;
    }

    static int32_t nGetData(const STVMValueBody* body, void* out) {
        // The caller's buffer must hold the nGetDataSize bytes; for a null text only the
        // terminator is copied.
        std::memcpy(out, pView(body), static_cast<size_t>(nContentBytes(body)) + sizeof(TUnit));
        return kVMValueOk;
    }

    static int32_t nGetContentSize(const STVMValueBody* body, int32_t* out) {
        *out = nContentBytes(body);
        return kVMValueOk;
    }

    static int32_t nGetContent(const STVMValueBody* body, void* out) {
        std::memcpy(out, pView(body), static_cast<size_t>(nContentBytes(body)));
        return kVMValueOk;
    }

    // Counts units, not bytes, so a UTF-16 surrogate pair counts as two.
    static int32_t nGetLength(const STVMValueBody* body, int32_t* out) {
        *out = static_cast<int32_t>(nLength(pText<TUnit>(body)));
        return kVMValueOk;
    }

    // Raw data counts bytes.
    static int32_t SetRaw(STVMValueBody* body, const void* data, int32_t bytes) {
        FreeText(body);
        // The cast keeps the division signed, so a negative byte count doesn't turn into a huge
        // one and ends as the empty text. An incomplete last unit is dropped: 7 bytes of UTF-16
        // give 3 characters.
        CopyTextN(body, data, bytes / static_cast<int32_t>(sizeof(TUnit)));
        return kVMValueOk;
    }

    // Flags bit 0: a zeroed text of count + 1 characters, the data copied into it when
    // given, handed to the caller to fill. Otherwise a copy of count characters.
    static intptr_t SetRawEx(STVMValueBody* body, const void* data, int32_t count, uint32_t flags) {
        FreeText(body);
        if ((flags & 1) == 0) {
            CopyTextN(body, data, count);
            return kVMValueOk;
        }
        // The old text is already gone here, so a negative count leaves the value empty.
        if (count < 0) return 0;
        // Zeroed memory supplies the terminator and clears whatever the data doesn't fill: "abc"
        // with count 5 gets 6 units, 3 copied and 3 zero. Unlike CopyTextN, a count of 0 still
        // allocates a block.
        auto* text =
            static_cast<TUnit*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(TUnit)));
        if (text != nullptr && data != nullptr) {
            const auto* source = static_cast<const TUnit*>(data);
            std::memcpy(text, source, nLength(source, count) * sizeof(TUnit));
        }
        PutPointer(body, text);
        // The value still owns the block; the caller may write count characters and must not free
        // it. The result is 0 when the allocation failed.
        return reinterpret_cast<intptr_t>(text);
    }

    static constexpr STVMHeapTextBehaviour Table() {
        STVMHeapTextBehaviour table{};
        // Fills the base part with the common defaults; the assignments below then replace single
        // entries, so they have to come after it.
        static_cast<STVMValueBehaviour&>(table) = MakeBehaviour();
        table.Clear = &Clear;
        table.CopyTo = &CopyTo;
        table.nGetSize = &nGetSize;
        table.nGetAddress = &nGetAddress;
        table.nGetPayload = &nGetPayload;
        table.nGetDataSize = &nGetDataSize;
        table.nGetDataAddress = &nGetDataAddress;
        table.nGetData = &nGetData;
        table.nGetContentSize = &nGetContentSize;
        table.nGetContent = &nGetContent;
        table.nGetLength = &nGetLength;
        table.SetRaw = &SetRaw;
        table.Store = &Store;
        table.SetRawEx = &SetRawEx;
        table.CopyTextN = &CopyTextN;
        table.CopyTextZ = &CopyTextZ;
        table.FreeText = &FreeText;
        return table;
    }
};

int32_t AnsiText(STVMValueBody* body, const char** out) {
    *out = HeapText<char>::pView(body);
    return kVMValueOk;
}

int32_t WideText(STVMValueBody* body, LPCWSTR* out) {
    *out = HeapText<WCHAR>::pView(body);
    return kVMValueOk;
}

// The UTF-16 heap text from 8-bit data (bytes -1: to its terminator); null for null data
// or a count of 0.
int32_t WideFromAnsiCP(STVMValueBody* body, UINT codePage, const char* data, int32_t bytes) {
    HeapText<WCHAR>::FreeText(body);
    if (data == nullptr || bytes == 0) return kVMValueOk;
    WCHAR* text = pMultiByteToHeapText(data, bytes, codePage);
    // An empty conversion result is turned into null, the same form the other setters give an
    // empty text.
    if (text != nullptr && text[0] == 0) {
        std::free(text);
        text = nullptr;
    }
    // FreeText has left the payload null, so no owned text is overwritten here.
    PutPointer(body, text);
    return kVMValueOk;
}

int32_t WideFromAnsi(STVMValueBody* body, const char* data, int32_t bytes) {
    return WideFromAnsiCP(body, 1252, data, bytes);
}

int32_t WideFromAnsiZCP(STVMValueBody* body, UINT codePage, const char* text) {
    // A null text becomes a count of 0 and takes the empty path; otherwise -1 converts up to the
    // terminator.
    return WideFromAnsiCP(body, codePage, text, text != nullptr ? -1 : 0);
}

int32_t WideFromAnsiZ(STVMValueBody* body, const char* text) {
    return WideFromAnsiZCP(body, 1252, text);
}

constexpr STVMHeapTextBehaviour MakeAnsiTable() {
    STVMHeapTextBehaviour table = HeapText<char>::Table();
    table.nGetAnsiText = &AnsiText;
    return table;
}

// Adds the UTF-16 view and the four setters from 8-bit text, which all end in WideFromAnsiCP; the
// variants without a code page use 1252.
constexpr STVMHeapTextBehaviour MakeWideTable() {
    STVMHeapTextBehaviour table = HeapText<WCHAR>::Table();
    table.nGetUnicodeText = &WideText;
    table.SetFromAnsi = &WideFromAnsi;
    table.SetFromAnsiZ = &WideFromAnsiZ;
    table.SetFromAnsiCP = &WideFromAnsiCP;
    table.SetFromAnsiZCP = &WideFromAnsiZCP;
    return table;
}

constinit const STVMHeapTextBehaviour gAnsiHeapText = MakeAnsiTable();
constinit const STVMHeapTextBehaviour gWideHeapText = MakeWideTable();

}  // namespace

// The result points to a constant table shared by all values of the type, or is null when the type
// is not a heap text.
const STVMValueBehaviour* pHeapTextBehaviour(uint16_t type) {
    switch (type) {
        case kVMAnsiHeapText:
            return &gAnsiHeapText;
        case kVMWideHeapText:
            return &gWideHeapText;
        default:
            return nullptr;
    }
}

}  // namespace qx::vm::values
