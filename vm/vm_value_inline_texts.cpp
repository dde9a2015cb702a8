// Behaviours of the texts held in the payload itself: one 8-bit (17) or UTF-16 (81)
// character, and zero-terminated texts of at most 8 or 9 characters, UTF-16 (24, 25) or
// 8-bit (128, 129). Data views count the text and its terminator, content views the text
// alone, and each copies exactly the bytes it reports.
#include <cstring>

#include "foundation/cp1252.h"
#include "foundation/xstring_a.h"
#include "platform/win32/kernel.h"
#include "vm/protocol/vm_types.h"
#include "vm/vm_value_body.h"

namespace qx::vm::values {

namespace {

// ---- Single characters ----

int32_t PayloadTextAnsi(STVMValueBody* body, const char** out) {
    *out = reinterpret_cast<const char*>(body->abPayload);
    return kVMValueOk;
}

int32_t PayloadTextWide(STVMValueBody* body, LPCWSTR* out) {
    // The payload lies at an even offset of the record, so its UTF-16 is read in place.
    *out = reinterpret_cast<LPCWSTR>(body->abPayload);
    return kVMValueOk;
}

int32_t LengthOne(const STVMValueBody* /*body*/, int32_t* out) {
    *out = 1;
    return kVMValueOk;
}

// The first character of a UTF-16 text in the code page; 0 when it has no single byte there.
int32_t AnsiCharFromUnicodeCP(STVMValueBody* body, UINT codePage, LPCWSTR data, int32_t bytes) {
    ZeroPayload(body);
    if (data == nullptr || bytes < static_cast<int32_t>(sizeof(WCHAR)) || data[0] == 0) {
        return kVMValueOk;
    }
    char converted[8] = {};
    const int written = WideCharToMultiByte(codePage, 0, data, 1, converted,
                                            static_cast<int>(sizeof(converted)), nullptr, nullptr);
    if (written != 1) return kVMValueNotAvailable;
    Put(body, converted[0]);
    return kVMValueOk;
}

int32_t AnsiCharFromUnicodeZCP(STVMValueBody* body, UINT codePage, LPCWSTR text) {
    const int32_t bytes = text != nullptr && text[0] != 0 ? static_cast<int32_t>(sizeof(WCHAR)) : 0;
    return AnsiCharFromUnicodeCP(body, codePage, text, bytes);
}

int32_t AnsiCharFromUnicodeZ(STVMValueBody* body, LPCWSTR text) {
    return AnsiCharFromUnicodeZCP(body, 1252, text);
}

// The first byte of 8-bit data as one UTF-16 character of the code page.
int32_t WideCharFromAnsiCP(STVMValueBody* body, UINT codePage, const char* data, int32_t bytes) {
    ZeroPayload(body);
    if (data == nullptr || bytes < 1 || data[0] == 0) return kVMValueOk;
    WCHAR unit = 0;
    if (codePage == 1252) {
        unit = nCp1252ToUnicode(static_cast<BYTE>(data[0]));
    } else if (MultiByteToWideChar(codePage, 0, data, 1, &unit, 1) != 1) {
        return kVMValueNotAvailable;
    }
    Put(body, unit);
    return kVMValueOk;
}

int32_t WideCharFromAnsi(STVMValueBody* body, const char* data, int32_t bytes) {
    return WideCharFromAnsiCP(body, 1252, data, bytes);
}

int32_t WideCharFromAnsiZCP(STVMValueBody* body, UINT codePage, const char* text) {
    return WideCharFromAnsiCP(body, codePage, text, text != nullptr ? 1 : 0);
}

int32_t WideCharFromAnsiZ(STVMValueBody* body, const char* text) {
    return WideCharFromAnsiZCP(body, 1252, text);
}

constexpr STVMValueBehaviour MakeAnsiCharTable() {
    STVMValueBehaviour table = PlainPayload<1>::Table();
    table.nGetAnsiText = &PayloadTextAnsi;
    table.nGetLength = &LengthOne;
    table.SetFromUnicodeZ = &AnsiCharFromUnicodeZ;
    table.SetFromUnicodeCP = &AnsiCharFromUnicodeCP;
    table.SetFromUnicodeZCP = &AnsiCharFromUnicodeZCP;
    return table;
}

constexpr STVMValueBehaviour MakeWideCharTable() {
    STVMValueBehaviour table = PlainPayload<2>::Table();
    table.nGetUnicodeText = &PayloadTextWide;
    table.nGetLength = &LengthOne;
    table.SetFromAnsi = &WideCharFromAnsi;
    table.SetFromAnsiZ = &WideCharFromAnsiZ;
    table.SetFromAnsiCP = &WideCharFromAnsiCP;
    table.SetFromAnsiZCP = &WideCharFromAnsiZCP;
    return table;
}

// ---- Short texts: at most `Capacity` characters and a terminator ----

template <typename TUnit, size_t Capacity>
struct ShortText {
    static_assert((Capacity + 1) * sizeof(TUnit) <= kVMValuePayloadBytes);
    static constexpr size_t kHeldBytes = Capacity * sizeof(TUnit);

    static TUnit Unit(const STVMValueBody* body, size_t index) {
        return Load<TUnit>(body, index * sizeof(TUnit));
    }

    static size_t nLength(const STVMValueBody* body) {
        size_t n = 0;
        while (n < Capacity && Unit(body, n) != 0)
            ++n;
        return n;
    }

    // At most Capacity units of `text`, fewer when it ends first or `limit` is reached; the
    // rest of the payload zero.
    static void Keep(STVMValueBody* body, const TUnit* text, size_t limit) {
        ZeroPayload(body);
        if (text == nullptr) return;
        for (size_t i = 0; i < Capacity && i < limit && text[i] != 0; ++i)
            Put(body, text[i], i * sizeof(TUnit));
    }

    static int32_t Store(STVMValueBody* body, const void* argument) {
        Keep(body, static_cast<const TUnit*>(argument), Capacity);
        return kVMValueOk;
    }

    static int32_t SetRaw(STVMValueBody* body, const void* data, int32_t bytes) {
        Keep(body, static_cast<const TUnit*>(data),
             bytes > 0 ? static_cast<size_t>(bytes) / sizeof(TUnit) : 0);
        return kVMValueOk;
    }

    static int32_t nGetSize(const STVMValueBody* /*body*/, int32_t* out) {
        *out = static_cast<int32_t>(kHeldBytes);
        return kVMValueOk;
    }

    static int32_t nGetPayload(const STVMValueBody* body, void* out) {
        std::memcpy(out, body->abPayload, kHeldBytes);
        return kVMValueOk;
    }

    static int32_t nGetDataSize(const STVMValueBody* body, int32_t* out) {
        *out = static_cast<int32_t>((nLength(body) + 1) * sizeof(TUnit));
        return kVMValueOk;
    }

    // The text and its terminator: exactly nGetDataSize bytes.
    static int32_t nGetData(const STVMValueBody* body, void* out) {
        const size_t bytes = nLength(body) * sizeof(TUnit);
        std::memcpy(out, body->abPayload, bytes);
        std::memset(static_cast<unsigned char*>(out) + bytes, 0, sizeof(TUnit));
        return kVMValueOk;
    }

    static int32_t nGetContentSize(const STVMValueBody* body, int32_t* out) {
        *out = static_cast<int32_t>(nLength(body) * sizeof(TUnit));
        return kVMValueOk;
    }

    // The text without terminator: exactly nGetContentSize bytes.
    static int32_t nGetContent(const STVMValueBody* body, void* out) {
        std::memcpy(out, body->abPayload, nLength(body) * sizeof(TUnit));
        return kVMValueOk;
    }

    static constexpr STVMValueBehaviour Table() {
        STVMValueBehaviour table = PlainPayload<(Capacity + 1) * sizeof(TUnit)>::Table();
        table.Store = &Store;
        table.SetRaw = &SetRaw;
        table.nGetSize = &nGetSize;
        table.nGetPayload = &nGetPayload;
        table.nGetDataSize = &nGetDataSize;
        table.nGetData = &nGetData;
        table.nGetContentSize = &nGetContentSize;
        table.nGetContent = &nGetContent;
        return table;
    }
};

// UTF-16 short texts from 8-bit text in code page 1252 (bytes -1: to the terminator).
template <size_t Capacity>
int32_t ShortWideFromAnsi(STVMValueBody* body, const char* data, int32_t bytes) {
    WCHAR converted[Capacity + 1] = {};
    if (data != nullptr && bytes != 0) {
        nCp1252ToUnicodeText(data, bytes < 0 ? -1 : bytes, converted, Capacity);
    }
    ShortText<WCHAR, Capacity>::Keep(body, converted, Capacity);
    return kVMValueOk;
}

template <size_t Capacity>
int32_t ShortWideFromAnsiZ(STVMValueBody* body, const char* text) {
    return ShortWideFromAnsi<Capacity>(body, text, text != nullptr ? -1 : 0);
}

// 8-bit short texts from a UTF-16 text converted to code page 1252.
template <size_t Capacity>
int32_t ShortAnsiFromUnicodeZ(STVMValueBody* body, LPCWSTR text) {
    CXStringA converted;
    if (text != nullptr && text[0] != 0) converted.nAssignWide(text, -1, 0, 1252);
    ShortText<char, Capacity>::Keep(body, converted.pGetText(), Capacity);
    return kVMValueOk;
}

template <size_t Capacity>
constexpr STVMValueBehaviour MakeShortWideTable() {
    STVMValueBehaviour table = ShortText<WCHAR, Capacity>::Table();
    table.nGetUnicodeText = &PayloadTextWide;
    table.SetFromAnsi = &ShortWideFromAnsi<Capacity>;
    table.SetFromAnsiZ = &ShortWideFromAnsiZ<Capacity>;
    return table;
}

template <size_t Capacity>
constexpr STVMValueBehaviour MakeShortAnsiTable() {
    STVMValueBehaviour table = ShortText<char, Capacity>::Table();
    table.nGetAnsiText = &PayloadTextAnsi;
    table.SetFromUnicodeZ = &ShortAnsiFromUnicodeZ<Capacity>;
    return table;
}

constinit const STVMValueBehaviour gAnsiChar = MakeAnsiCharTable();
constinit const STVMValueBehaviour gWideChar = MakeWideCharTable();
constinit const STVMValueBehaviour gShortWide8 = MakeShortWideTable<8>();
constinit const STVMValueBehaviour gShortWide9 = MakeShortWideTable<9>();
constinit const STVMValueBehaviour gShortAnsi8 = MakeShortAnsiTable<8>();
constinit const STVMValueBehaviour gShortAnsi9 = MakeShortAnsiTable<9>();

}  // namespace

const STVMValueBehaviour* pInlineTextBehaviour(uint16_t type) {
    switch (type) {
        case kVMAnsiChar:
            return &gAnsiChar;
        case kVMWideChar:
            return &gWideChar;
        case kVMShortText:
            return &gShortWide8;
        case kVMDigitText:
            return &gShortWide9;
        case kVMAnsiShortText:
            return &gShortAnsi8;
        case kVMAnsiDigitText:
            return &gShortAnsi9;
        default:
            return nullptr;
    }
}

// 25 and 129 start as nine zero digits.
void InitInlineTextPayload(STVMValueBody* body, uint16_t type) {
    if (type == kVMDigitText) {
        for (size_t i = 0; i < 9; ++i)
            Put(body, u'0', i * sizeof(WCHAR));
    } else if (type == kVMAnsiDigitText) {
        std::memset(body->abPayload, '0', 9);
    }
}

}  // namespace qx::vm::values
