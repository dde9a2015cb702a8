// Behaviours of the types whose payload is a shared string buffer: the UTF-16 string (16 and
// its twins 148, 149), the 8-bit string (19), the buffer (28) and the 32-byte blob (155).
// The payload is the buffer pointer, as a CXString, CXStringA or CXBlob holds it; copies
// share the buffer.
#include <cstring>
#include <type_traits>

#include "foundation/string_buffer.h"
#include "foundation/xblob.h"
#include "foundation/xstring.h"
#include "foundation/xstring_a.h"
#include "vm/protocol/vm_types.h"
#include "vm/vm_value_body.h"

namespace qx::vm::values {

namespace {

constexpr WCHAR kEmptyWide[1] = {0};
constexpr char kEmptyAnsi[1] = {0};
constexpr int32_t kBlob32Bytes = 32;

// StoreShared and SharePayload treat these objects as one bare pointer, reading it with
// pReadPointerAt and writing it with memcpy. A further member in a string class would break that,
// so the build stops here instead.
static_assert(sizeof(CXString) == sizeof(void*) && sizeof(CXStringA) == sizeof(void*) &&
              sizeof(CXBlob) == sizeof(void*));

// The payload's buffer held in a string object for the length of one operation and put back
// afterwards, so the string class does the work.
template <typename TString>
class CHeldBuffer {
public:
    // Until the destructor runs, the body still shows the old pointer while the string object may
    // have moved to another buffer. Don't read the payload through the body during that time.
    explicit CHeldBuffer(STVMValueBody* body) : m_pBody(body) {
        using Unit = std::remove_pointer_t<decltype(m_string.pGetData())>;
        // The element type is taken from what pGetData returns, so one template serves all three
        // string classes.
        m_string.AttachBuffer(static_cast<Unit*>(pLoadPointer(body)));
    }
    // Two holders of one body would each write their own pointer back, and the later one would
    // win.
    CHeldBuffer(const CHeldBuffer&) = delete;
    CHeldBuffer& operator=(const CHeldBuffer&) = delete;
    // Writes back whichever buffer the string ended with, which need not be the one attached. This
    // body runs before m_string is destroyed, so the buffer is detached by then. In the one-line
    // setters the holder is a temporary that dies at the end of the return expression, so the
    // payload is up to date before the caller sees the result.
    ~CHeldBuffer() { PutPointer(m_pBody, m_string.pDetachBuffer()); }

    TString* operator->() { return &m_string; }

private:
    STVMValueBody* m_pBody;
    TString m_string;
};

// Content bytes of the held buffer (0 when none).
int32_t nHeldBytes(const STVMValueBody* body) {
    // The header is found from the data pointer, so null has to be ruled out first. The length
    // counts bytes for every type here, which is why the UTF-16 functions halve it.
    const void* data = pLoadPointer(body);
    return data != nullptr ? pGetStringHeader(data)->length : 0;
}

void ReleaseHeld(STVMValueBody* body, int32_t /*flags*/) {
    // The pointer has to be read and released while the payload still holds it, before
    // InstallEmpty resets the body.
    ReleaseStringBuffer(pLoadPointer(body));
    InstallEmpty(body);
}

void CopyHeld(const STVMValueBody* body, STVMValueRecord* destination) {
    // The payload is itself one buffer pointer, the same form StoreShared reads from its argument,
    // so its address can be passed on as it stands.
    CopyInto(body, destination, body->abPayload);
}

// The argument is a CXString, CXStringA or CXBlob (or anything holding one buffer pointer).
int32_t StoreShared(STVMValueBody* body, const void* argument) {
    if (argument == nullptr) return kVMValueNotAvailable;
    void* held = pLoadPointer(body);
    // The current pointer goes in through the local so that the call can replace it. The payload
    // is written only afterwards, with the result.
    ShareStringBuffer(&held, pReadPointerAt(argument));
    PutPointer(body, held);
    return kVMValueOk;
}

int32_t PointerSize(const STVMValueBody* /*body*/, int32_t* out) {
    *out = static_cast<int32_t>(sizeof(void*));
    return kVMValueOk;
}

int32_t PayloadAddress(STVMValueBody* body, void** out) {
    *out = body->abPayload;
    return kVMValueOk;
}

// Shares the buffer into the string object at `out`.
int32_t SharePayload(const STVMValueBody* body, void* out) {
    // What out points to must already be a valid string object or a null pointer, because its
    // present content is passed on as the buffer to be replaced. Uninitialised memory would be
    // taken for a buffer.
    void* held = pReadPointerAt(out);
    ShareStringBuffer(&held, pLoadPointer(body));
    std::memcpy(out, &held, sizeof(held));
    return kVMValueOk;
}

// Callers test the result as a condition, so zero means go on, and a negative count is turned away
// before any buffer is touched.
int32_t CheckedCount(int32_t count) {
    return count < 0 ? kStringTooLarge : kVMValueOk;
}

// ---- UTF-16 string ----

int32_t WideDataSize(const STVMValueBody* body, int32_t* out) {
    *out = nHeldBytes(body) + 2;
    return kVMValueOk;
}

int32_t WideDataAddress(STVMValueBody* body, void** out) {
    void* data = pLoadPointer(body);
    *out = data != nullptr ? data : const_cast<WCHAR*>(kEmptyWide);
    return kVMValueOk;
}

// The caller provides the size WideDataSize reports. For "ab" that is 6: 4 content bytes, then the
// two zero bytes at offsets 4 and 5. With no buffer only the terminator is written, and the guard
// keeps memcpy away from a null source.
int32_t WideData(const STVMValueBody* body, void* out) {
    const void* data = pLoadPointer(body);
    const int32_t bytes = nHeldBytes(body);
    if (bytes > 0) std::memcpy(out, data, static_cast<size_t>(bytes));
    std::memset(static_cast<unsigned char*>(out) + bytes, 0, 2);
    return kVMValueOk;
}

int32_t HeldContentSize(const STVMValueBody* body, int32_t* out) {
    *out = nHeldBytes(body);
    return kVMValueOk;
}

// Unlike WideData and AnsiData this adds no terminator, so the size to provide is that of
// HeldContentSize, and an empty value writes nothing.
int32_t HeldContent(const STVMValueBody* body, void* out) {
    const int32_t bytes = nHeldBytes(body);
    if (bytes > 0) std::memcpy(out, pLoadPointer(body), static_cast<size_t>(bytes));
    return kVMValueOk;
}

int32_t WideText(STVMValueBody* body, LPCWSTR* out) {
    const void* data = pLoadPointer(body);
    *out = data != nullptr ? static_cast<LPCWSTR>(data) : kEmptyWide;
    return kVMValueOk;
}

int32_t WideLength(const STVMValueBody* body, int32_t* out) {
    *out = nHeldBytes(body) / 2;
    return kVMValueOk;
}

int32_t WideSetRaw(STVMValueBody* body, const void* data, int32_t bytes) {
    if (int32_t code = CheckedCount(bytes)) return code;
    // The count arrives in bytes but the string takes units, so an odd last byte is dropped: 7
    // bytes give 3 units.
    return CHeldBuffer<CXString>(body)->nAssignN(static_cast<LPCWSTR>(data), bytes / 2);
}

int32_t WideFromAnsiCP(STVMValueBody* body, UINT codePage, const char* data, int32_t bytes) {
    if (int32_t code = CheckedCount(bytes)) return code;
    return CHeldBuffer<CXString>(body)->nAssignMultiByte(data, bytes, 0, codePage);
}

int32_t WideFromAnsi(STVMValueBody* body, const char* data, int32_t bytes) {
    return WideFromAnsiCP(body, nVMCodePage(), data, bytes);
}

// The terminator is converted too, so the string's length counts it.
int32_t WideFromAnsiZCP(STVMValueBody* body, UINT codePage, const char* text) {
    // A null text becomes an empty input of 0 bytes, without the terminator that a real text
    // brings along. "abc" passes 4 bytes, so in a single-byte code page the length becomes 4 and
    // not 3.
    if (text == nullptr) return WideFromAnsiCP(body, codePage, nullptr, 0);
    const size_t bytes = std::strlen(text) + 1;
    // Compared as size_t, before the cast to int32_t could cut a huge length down to a small or
    // negative one.
    if (bytes > static_cast<size_t>(kStringMaxUnits)) return kStringTooLarge;
    return WideFromAnsiCP(body, codePage, text, static_cast<int32_t>(bytes));
}

int32_t WideFromAnsiZ(STVMValueBody* body, const char* text) {
    return WideFromAnsiZCP(body, nVMCodePage(), text);
}

int32_t WideFromUnicodeZ(STVMValueBody* body, LPCWSTR text) {
    return CHeldBuffer<CXString>(body)->nAssign(text);
}

// The common base of the four tables. Each type's function starts from this copy and then
// overwrites slots, so a change here reaches every type that does not replace the slot.
constexpr STVMValueBehaviour MakeSharedTable() {
    STVMValueBehaviour table = MakeBehaviour();
    table.Clear = &ReleaseHeld;
    table.CopyTo = &CopyHeld;
    table.nGetSize = &PointerSize;
    table.nGetAddress = &PayloadAddress;
    table.nGetPayload = &SharePayload;
    table.Store = &StoreShared;
    table.nGetContentSize = &HeldContentSize;
    table.nGetContent = &HeldContent;
    return table;
}

constexpr STVMValueBehaviour MakeWideTable() {
    STVMValueBehaviour table = MakeSharedTable();
    table.nGetDataSize = &WideDataSize;
    table.nGetDataAddress = &WideDataAddress;
    table.nGetData = &WideData;
    table.nGetUnicodeText = &WideText;
    table.nGetLength = &WideLength;
    table.SetRaw = &WideSetRaw;
    table.SetFromAnsi = &WideFromAnsi;
    table.SetFromAnsiZ = &WideFromAnsiZ;
    table.SetFromUnicodeZ = &WideFromUnicodeZ;
    table.SetFromAnsiCP = &WideFromAnsiCP;
    table.SetFromAnsiZCP = &WideFromAnsiZCP;
    return table;
}

// ---- 8-bit string ----

int32_t AnsiDataSize(const STVMValueBody* body, int32_t* out) {
    *out = nHeldBytes(body) + 1;
    return kVMValueOk;
}

int32_t AnsiDataAddress(STVMValueBody* body, void** out) {
    void* data = pLoadPointer(body);
    *out = data != nullptr ? data : const_cast<char*>(kEmptyAnsi);
    return kVMValueOk;
}

// Needs one byte more than the content, as AnsiDataSize reports: 3 characters take 4 bytes, with
// the zero at index 3.
int32_t AnsiData(const STVMValueBody* body, void* out) {
    const int32_t bytes = nHeldBytes(body);
    if (bytes > 0) std::memcpy(out, pLoadPointer(body), static_cast<size_t>(bytes));
    static_cast<char*>(out)[bytes] = 0;
    return kVMValueOk;
}

int32_t AnsiText(STVMValueBody* body, const char** out) {
    const void* data = pLoadPointer(body);
    *out = data != nullptr ? static_cast<const char*>(data) : kEmptyAnsi;
    return kVMValueOk;
}

int32_t AnsiLength(const STVMValueBody* body, int32_t* out) {
    *out = nHeldBytes(body);
    return kVMValueOk;
}

int32_t AnsiSetRaw(STVMValueBody* body, const void* data, int32_t count) {
    if (int32_t code = CheckedCount(count)) return code;
    // Bytes and units are the same here, so the count is passed on undivided.
    return CHeldBuffer<CXStringA>(body)->nAssignN(static_cast<const char*>(data), count);
}

int32_t AnsiFromAnsiZ(STVMValueBody* body, const char* text) {
    return CHeldBuffer<CXStringA>(body)->nAssign(text);
}

constexpr STVMValueBehaviour MakeAnsiTable() {
    STVMValueBehaviour table = MakeSharedTable();
    table.nGetDataSize = &AnsiDataSize;
    table.nGetDataAddress = &AnsiDataAddress;
    table.nGetData = &AnsiData;
    table.nGetAnsiText = &AnsiText;
    table.nGetLength = &AnsiLength;
    table.SetRaw = &AnsiSetRaw;
    table.SetFromAnsiZ = &AnsiFromAnsiZ;
    table.SetFromUnicodeZ = &RefuseUnicodeZ;
    table.SetFromUnicodeZCP = &RefuseUnicodeZCP;
    return table;
}

// ---- Buffer ----

int32_t BlobDataAddress(STVMValueBody* body, void** out) {
    *out = pLoadPointer(body);
    return kVMValueOk;
}

int32_t BlobSetRaw(STVMValueBody* body, const void* data, int32_t count) {
    if (int32_t code = CheckedCount(count)) return code;
    return CHeldBuffer<CXBlob>(body)->nAssign(data, count);
}

// A buffer's zero-terminated forms have no meaning.
constexpr void RefuseTerminatedTexts(STVMValueBehaviour& table) {
    table.SetFromAnsiZ = &RefuseAnsiZ;
    table.SetFromUnicodeZ = &RefuseUnicodeZ;
    table.SetFromAnsiZCP = &RefuseAnsiZCP;
    table.SetFromUnicodeZCP = &RefuseUnicodeZCP;
}

// Data and content views share the same functions, since without a terminator both sizes are
// equal.
constexpr STVMValueBehaviour MakeBlobTable() {
    STVMValueBehaviour table = MakeSharedTable();
    table.nGetDataSize = &HeldContentSize;
    table.nGetDataAddress = &BlobDataAddress;
    table.nGetData = &HeldContent;
    table.SetRaw = &BlobSetRaw;
    RefuseTerminatedTexts(table);
    return table;
}

// ---- 32-byte blob: only a blob of 32 bytes (or none, after a failed allocation) is held,
// and the views report what is there. ----

int32_t Blob32DataSize(const STVMValueBody* body, int32_t* out) {
    *out = nHeldBytes(body);
    // The size is written in both cases, so a caller that gets kVMValueEmpty still finds 0 in out.
    return *out != 0 ? kVMValueOk : kVMValueEmpty;
}

int32_t Blob32Data(const STVMValueBody* body, void* out) {
    const int32_t bytes = nHeldBytes(body);
    // Out is left untouched when nothing is held.
    if (bytes == 0) return kVMValueEmpty;
    std::memcpy(out, pLoadPointer(body), static_cast<size_t>(bytes));
    return kVMValueOk;
}

int32_t Blob32DataAddress(STVMValueBody* body, void** out) {
    *out = pLoadPointer(body);
    return *out != nullptr ? kVMValueOk : kVMValueEmpty;
}

int32_t Blob32Store(STVMValueBody* body, const void* argument) {
    if (argument == nullptr) return kVMValueNotAvailable;
    const void* data = pReadPointerAt(argument);
    const int32_t bytes = data != nullptr ? pGetStringHeader(data)->length : 0;
    // Length 0 passes, so an empty blob can be stored. A blob of 16 bytes is refused before
    // anything is shared, and the value keeps what it had.
    if (bytes != 0 && bytes != kBlob32Bytes) return kVMValueNotAvailable;
    return StoreShared(body, argument);
}

int32_t Blob32SetRaw(STVMValueBody* body, const void* data, int32_t count) {
    // Input of another size, or null, leaves the held blob as it is and still answers kVMValueOk,
    // whereas Blob32Store answers kVMValueNotAvailable.
    if (count != kBlob32Bytes || data == nullptr) return kVMValueOk;
    return CHeldBuffer<CXBlob>(body)->nAssign(data, count);
}

constexpr STVMValueBehaviour MakeBlob32Table() {
    STVMValueBehaviour table = MakeSharedTable();
    table.Store = &Blob32Store;
    table.nGetDataSize = &Blob32DataSize;
    table.nGetDataAddress = &Blob32DataAddress;
    table.nGetData = &Blob32Data;
    // The content slots are replaced as well, so that both views answer kVMValueEmpty for a value
    // without a blob; the inherited ones would answer kVMValueOk.
    table.nGetContentSize = &Blob32DataSize;
    table.nGetContent = &Blob32Data;
    table.SetRaw = &Blob32SetRaw;
    RefuseTerminatedTexts(table);
    return table;
}

// The tables are built at compile time, so they are ready even for code that runs during static
// initialisation.
constinit const STVMValueBehaviour gWideString = MakeWideTable();
constinit const STVMValueBehaviour gAnsiString = MakeAnsiTable();
constinit const STVMValueBehaviour gBlob = MakeBlobTable();
constinit const STVMValueBehaviour gBlob32 = MakeBlob32Table();

}  // namespace

// The tables live as long as the program and are shared by all values of a type. Types handled
// elsewhere give null, which the caller has to check.
const STVMValueBehaviour* pSharedBufferBehaviour(uint16_t type) {
    switch (type) {
        case kVMString:
        case kVMString148:
        case kVMString149:
            return &gWideString;
        case kVMAnsiString:
            return &gAnsiString;
        case kVMBuffer:
            return &gBlob;
        case kVMBlob32:
            return &gBlob32;
        default:
            return nullptr;
    }
}

// A new value of 155 holds 32 zero bytes; when they cannot be had it holds none.
void InitSharedBufferPayload(STVMValueBody* body, uint16_t type) {
    if (type != kVMBlob32) return;
    // The holder reads the payload, so it must already contain null or a valid buffer pointer. The
    // new blob reaches the body when this object goes out of scope.
    CHeldBuffer<CXBlob> blob(body);
    if (blob->nAllocate(kBlob32Bytes, nullptr, kBlob32Bytes) == 0 && blob->pGetData() != nullptr) {
        std::memset(blob->pGetData(), 0, kBlob32Bytes);
    } else {
        // Drops whatever the failed allocation left, so the value holds either 32 bytes or none.
        blob->Empty();
    }
}

}  // namespace qx::vm::values
