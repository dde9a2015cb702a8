/*
 * Builds, copies, clears and reads the VM's variant records, each of which carries a pointer to a
 * table of functions for its type. A setter releases the old content, installs the table and type
 * word of the new type, and then stores the payload. A copy starts in the source's table, which
 * prepares the destination and then lets the destination's own table store the value. Scalars lie
 * in the payload itself, while texts are private heap copies, objects hold one reference and
 * buffers are shared by count. A new record must go through InitValueRecord first, because
 * clearing and copying call through its table pointer.
 */
#include "host/vm/vm_value_record.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "host/vm/string_allocator.h"
#include "host/vm/vm_host.h"
#include "vm/protocol/vm_types.h"

namespace qxhost {

namespace {

// ---- Payload access (the payload is not aligned: byte-wise only) ----

template <typename T>
T LoadPayload(const STVMValueBody* body) {
    // T has to be trivially copyable and no larger than abPayload; nothing here checks it.
    T value;
    std::memcpy(&value, body->abPayload, sizeof value);
    return value;
}

template <typename T>
void StorePayload(STVMValueBody* body, const T& value) {
    std::memcpy(body->abPayload, &value, sizeof value);
}

// Declared ahead because the references form a circle: the empty table holds EmptyClear, which
// calls InstallEmpty, which needs the table's address.
const STVMValueBehaviour& EmptyTable();

// Releases nothing, so the caller must have let go of the payload before. The zeroed bytes matter
// to the pointer types, which take a null payload as holding nothing. The type word stays as it
// is.
void InstallEmpty(STVMValueBody* body) {
    body->pBehaviour = &EmptyTable();
    std::memset(body->abPayload, 0, sizeof body->abPayload);
}

// ---- Defaults shared by every table ----

int32_t NoText(STVMValueBody*, const char** out) {
    *out = nullptr;
    return kVMValueNotAvailable;
}
int32_t NoUnicodeText(STVMValueBody*, LPCWSTR* out) {
    *out = nullptr;
    return kVMValueNotAvailable;
}
int32_t NoLength(const STVMValueBody*, int32_t* out) {
    *out = 0;
    return kVMValueNotAvailable;
}
int32_t NotNegative(const STVMValueBody*) {
    return 1;
}
int32_t NoStep(STVMValueBody*) {
    return kVMValueNotAvailable;
}
// This and the following setters go through the body's own table, so a type that supplies only
// SetRaw and Store gets the whole family. Counted data ends in SetRaw, zero-terminated text in
// Store.
int32_t SetFromAnsiBySetRaw(STVMValueBody* body, const char* data, int32_t bytes) {
    return body->pBehaviour->SetRaw(body, data, bytes);
}
int32_t SetFromAnsiZByStore(STVMValueBody* body, const char* text) {
    return body->pBehaviour->Store(body, text);
}
int32_t SetFromUnicodeBySetRaw(STVMValueBody* body, LPCWSTR data, int32_t bytes) {
    return body->pBehaviour->SetRaw(body, data, bytes);
}
int32_t SetFromUnicodeZByStore(STVMValueBody* body, LPCWSTR text) {
    return body->pBehaviour->Store(body, text);
}
// The unnamed UINT has no effect in the CP variants; they forward to the plain setter in the same
// table.
int32_t SetFromAnsiCP(STVMValueBody* body, UINT, const char* data, int32_t bytes) {
    return body->pBehaviour->SetFromAnsi(body, data, bytes);
}
int32_t SetFromAnsiZCP(STVMValueBody* body, UINT, const char* text) {
    return body->pBehaviour->SetFromAnsiZ(body, text);
}
int32_t SetFromUnicodeCP(STVMValueBody* body, UINT, LPCWSTR data, int32_t bytes) {
    return body->pBehaviour->SetFromUnicode(body, data, bytes);
}
int32_t SetFromUnicodeZCP(STVMValueBody* body, UINT, LPCWSTR text) {
    return body->pBehaviour->SetFromUnicodeZ(body, text);
}
// The last argument is ignored, and the 32-bit result is widened to the pointer-sized return type
// of this slot.
intptr_t SetRawEx(STVMValueBody* body, const void* data, int32_t count, uint32_t) {
    return body->pBehaviour->SetRaw(body, data, count);
}

// Switches a destination record to the source's type: its own table releases the old
// payload unless it already holds this type, which the module's SetType has done.
void SwitchForCopy(const STVMValueBody* source, STVMValueRecord* destination,
                   const STVMValueBehaviour* table) {
    STVMValueBody* body = &destination->body;
    const uint16_t type = source->nTypeWord & 0xFF;
    // A matching type number is not enough: a record can carry it while the empty table is still
    // installed, and EmptyStore would then accept the value and keep nothing. If the table is
    // kept, the destination may use a different one than `table`, which is why the CopyTo
    // functions store through destination->body.pBehaviour.
    if ((body->nTypeWord & 0xFF) == type && body->pBehaviour != &EmptyTable()) return;
    // Must run while the old table is still in place, since only that table knows how to release
    // the payload. A Clear from here leaves the empty table behind, so the new one is set
    // afterwards.
    body->pBehaviour->Clear(body, 1);
    body->pBehaviour = table;
    std::memset(body->abPayload, 0, sizeof body->abPayload);
    // Writes the bare type number and so drops the destination's old flags; FinishCopy brings in
    // the source's.
    body->nTypeWord = type;
}

// Keeps the destination's type number and replaces its flags by the source's, so a null mark
// travels with the value and a stale one disappears.
void FinishCopy(const STVMValueBody* source, STVMValueRecord* destination) {
    destination->body.nTypeWord = static_cast<uint16_t>((destination->body.nTypeWord & 0xFF) |
                                                        (source->nTypeWord & kVMValueFlags));
}

// ---- The empty body ----

void EmptyClear(STVMValueBody* body, int32_t) {
    InstallEmpty(body);
}
// Hands over flags only, added to those the destination has; its type and payload stay as they
// are. After CopyValueRecord has cleared the destination, the result is an empty record with the
// source's flags.
void EmptyCopyTo(const STVMValueBody* body, STVMValueRecord* destination) {
    destination->body.nTypeWord |= body->nTypeWord & kVMValueFlags;
}
// Serves the payload, data and content sizes alike. Since the result is not kVMValueOk,
// ReadValueRecord skips the payload of an empty record.
int32_t EmptySize(const STVMValueBody*, int32_t* out) {
    *out = 0;
    return kVMValueEmpty;
}
int32_t EmptyAddress(STVMValueBody*, void** out) {
    *out = nullptr;
    return kVMValueEmpty;
}
int32_t EmptyCopy(const STVMValueBody*, void*) {
    return kVMValueEmpty;
}
int32_t EmptySetRaw(STVMValueBody* body, const void* data, int32_t) {
    return body->pBehaviour->Store(body, data);
}
// Reports success without keeping the value. A record needs the table of a real type before
// something can be stored in it.
int32_t EmptyStore(STVMValueBody*, const void*) {
    return kVMValueOk;
}

// The entries are matched by position with the fields of STVMValueBehaviour. Several neighbours
// share a signature, so two swapped entries would still compile and fail only at run time.
constexpr STVMValueBehaviour kEmptyTable = {
    EmptyClear,
    EmptyCopyTo,
    EmptySize,
    EmptyAddress,
    EmptyCopy,
    EmptySize,
    EmptyAddress,
    EmptyCopy,
    EmptySetRaw,
    EmptyStore,
    NoText,
    NoUnicodeText,
    NoLength,
    NotNegative,
    EmptySize,
    EmptyCopy,
    NoStep,
    NoStep,
    SetFromAnsiBySetRaw,
    SetFromAnsiZByStore,
    SetFromUnicodeBySetRaw,
    SetFromUnicodeZByStore,
    SetFromAnsiCP,
    SetFromAnsiZCP,
    SetFromUnicodeCP,
    SetFromUnicodeZCP,
    SetRawEx,
};

const STVMValueBehaviour& EmptyTable() {
    return kEmptyTable;
}

// ---- Scalars: the payload is the value (T), stored from a pointer to it ----

template <typename T>
struct Scalar {
    static const STVMValueBehaviour table;

    static void Clear(STVMValueBody* body, int32_t) { InstallEmpty(body); }
    static void CopyTo(const STVMValueBody* body, STVMValueRecord* destination) {
        // The destination must have a fitting table before Store is called through it, and the
        // flags come last because SwitchForCopy may reset the type word.
        SwitchForCopy(body, destination, &table);
        const T value = LoadPayload<T>(body);
        destination->body.pBehaviour->Store(&destination->body, &value);
        FinishCopy(body, destination);
    }
    static int32_t Size(const STVMValueBody*, int32_t* out) {
        *out = sizeof(T);
        return kVMValueOk;
    }
    static int32_t Address(STVMValueBody* body, void** out) {
        *out = body->abPayload;
        return kVMValueOk;
    }
    static int32_t Copy(const STVMValueBody* body, void* out) {
        std::memcpy(out, body->abPayload, sizeof(T));
        return kVMValueOk;
    }
    // For the non-boolean scalars `count` is ignored: Store reads sizeof(T) bytes from `data`, so
    // the caller has to provide that many.
    static int32_t SetRaw(STVMValueBody* body, const void* data, int32_t count) {
        if constexpr (sizeof(T) == 4 && std::is_same_v<T, uint32_t>) {
            // Booleans: cleared, then at most four bytes.
            std::memset(body->abPayload, 0, sizeof(T));
            // Shorter input leaves the upper bytes zero, so a single byte 1 gives the word 1 on a
            // little-endian machine. Null data or a count of zero or less leaves false, whereas
            // Store with a null argument keeps the old value.
            if (data != nullptr && count > 0)
                std::memcpy(body->abPayload, data, count < 4 ? count : 4);
            return kVMValueOk;
        }
        return Store(body, data);
    }
    static int32_t Store(STVMValueBody* body, const void* argument) {
        if (argument != nullptr) std::memcpy(body->abPayload, argument, sizeof(T));
        return kVMValueOk;
    }
    static int32_t NotNegative(const STVMValueBody* body) {
        if constexpr (std::is_same_v<T, uint32_t>) {
            return 1;
        } else {
            return LoadPayload<T>(body) >= 0 ? 1 : 0;
        }
    }
};

// The table of a value whose payload is its whole content (no separate data or text).
template <typename V>
constexpr STVMValueBehaviour PayloadOnlyTable() {
    // Payload, data and content slots share the same functions because such a value has nothing
    // outside its payload. The order has to follow the fields of STVMValueBehaviour.
    return {
        V::Clear,
        V::CopyTo,
        V::Size,
        V::Address,
        V::Copy,
        V::Size,
        V::Address,
        V::Copy,
        V::SetRaw,
        V::Store,
        NoText,
        NoUnicodeText,
        NoLength,
        NotNegative,
        V::Size,
        V::Copy,
        NoStep,
        NoStep,
        SetFromAnsiBySetRaw,
        SetFromAnsiZByStore,
        SetFromUnicodeBySetRaw,
        SetFromUnicodeZByStore,
        SetFromAnsiCP,
        SetFromAnsiZCP,
        SetFromUnicodeCP,
        SetFromUnicodeZCP,
        SetRawEx,
    };
}

template <typename T>
const STVMValueBehaviour Scalar<T>::table = PayloadOnlyTable<Scalar<T>>();

using BooleanValue = Scalar<uint32_t>;  // the 32-bit word, never negative
using Int32Value = Scalar<int32_t>;
using DoubleValue = Scalar<double>;

// ---- UTF-16 heap texts (110): the payload is a pointer to a text the value owns ----

const char16_t kEmptyText[1] = {0};

// Counts UTF-16 units, not characters, and takes null as an empty text.
size_t TextLength(const char16_t* text) {
    size_t length = 0;
    if (text != nullptr)
        while (text[length] != 0)
            ++length;
    return length;
}

struct HeapText {
    static const STVMValueBehaviour table;

    static char16_t* Text(const STVMValueBody* body) { return LoadPayload<char16_t*>(body); }
    static void Free(STVMValueBody* body) {
        std::free(Text(body));
        // The null marks the payload as holding nothing, so a later Free or Clear does not release
        // the same block twice. The explicit type is needed because a bare nullptr would deduce
        // nullptr_t instead of a pointer type.
        StorePayload<char16_t*>(body, nullptr);
    }
    // A heap copy of at most `count` characters (fewer when the text ends first); none for
    // a null or empty text.
    static void KeepCopy(STVMValueBody* body, const char16_t* text, size_t count) {
        Free(body);
        if (text == nullptr) return;
        size_t length = 0;
        // The count is tested before the unit is read, so counted data without a terminator is not
        // read past its end. A zero inside the data ends the text early.
        while (length < count && text[length] != 0)
            ++length;
        // An empty text is stored as a null pointer; View turns it back into a readable empty
        // string.
        if (length == 0) return;
        auto* copy = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
        if (copy == nullptr) return;
        std::memcpy(copy, text, length * sizeof(char16_t));
        copy[length] = 0;
        StorePayload(body, copy);
    }
    // Gives readers a valid, terminated text even when nothing is allocated. The result is either
    // the value's own block or the shared kEmptyText, so the receiver must neither free nor change
    // it.
    static const char16_t* View(const STVMValueBody* body) {
        const char16_t* text = Text(body);
        return text != nullptr ? text : kEmptyText;
    }

    static void Clear(STVMValueBody* body, int32_t) {
        Free(body);
        InstallEmpty(body);
    }
    static void CopyTo(const STVMValueBody* body, STVMValueRecord* destination) {
        SwitchForCopy(body, destination, &table);
        // Store takes the text pointer itself, not the address of the payload, and makes a fresh
        // copy, so source and destination never own the same block.
        destination->body.pBehaviour->Store(&destination->body, Text(body));
        FinishCopy(body, destination);
    }
    static int32_t Size(const STVMValueBody*, int32_t* out) {
        *out = sizeof(char16_t*);
        return kVMValueOk;
    }
    static int32_t Address(STVMValueBody* body, void** out) {
        *out = body->abPayload;
        return kVMValueOk;
    }
    // Hands out a borrowed pointer, valid until the value is changed or cleared. For an empty text
    // it points to kEmptyText, while Address exposes the payload, where the pointer is null.
    static int32_t Payload(const STVMValueBody* body, void* out) {
        const char16_t* view = View(body);
        std::memcpy(out, &view, sizeof view);
        return kVMValueOk;
    }
    // The data size includes the terminator and ContentSize leaves it out: "ab" has 6 bytes of
    // data and 4 of content, while Size gives that of the pointer.
    static int32_t DataSize(const STVMValueBody* body, int32_t* out) {
        *out = static_cast<int32_t>((TextLength(Text(body)) + 1) * sizeof(char16_t));
        return kVMValueOk;
    }
    static int32_t DataAddress(STVMValueBody* body, void** out) {
        *out = const_cast<char16_t*>(View(body));
        return kVMValueOk;
    }
    static int32_t Data(const STVMValueBody* body, void* out) {
        // For a null payload this copies the single zero of kEmptyText, so `out` still receives a
        // terminated text and needs room for at least two bytes.
        std::memcpy(out, View(body), (TextLength(Text(body)) + 1) * sizeof(char16_t));
        return kVMValueOk;
    }
    static int32_t SetRaw(STVMValueBody* body, const void* data, int32_t bytes) {
        // `bytes` is a byte count and KeepCopy wants units, so an odd last byte is ignored: 5
        // bytes give at most 2 units. A negative count leaves an empty text.
        KeepCopy(body, static_cast<const char16_t*>(data), bytes > 0 ? bytes / 2 : 0);
        return kVMValueOk;
    }
    static int32_t Store(STVMValueBody* body, const void* argument) {
        // SIZE_MAX lifts the limit, so the argument must be zero-terminated.
        KeepCopy(body, static_cast<const char16_t*>(argument), SIZE_MAX);
        return kVMValueOk;
    }
    static int32_t UnicodeText(STVMValueBody* body, LPCWSTR* out) {
        *out = View(body);
        return kVMValueOk;
    }
    static int32_t Length(const STVMValueBody* body, int32_t* out) {
        *out = static_cast<int32_t>(TextLength(Text(body)));
        return kVMValueOk;
    }
    static int32_t ContentSize(const STVMValueBody* body, int32_t* out) {
        *out = static_cast<int32_t>(TextLength(Text(body)) * sizeof(char16_t));
        return kVMValueOk;
    }
    static int32_t Content(const STVMValueBody* body, void* out) {
        std::memcpy(out, View(body), TextLength(Text(body)) * sizeof(char16_t));
        return kVMValueOk;
    }
};

// Unlike PayloadOnlyTable, this one gives the payload, data and content slots different functions,
// because the text lies outside the payload.
const STVMValueBehaviour HeapText::table = {
    Clear,
    CopyTo,
    Size,
    Address,
    Payload,
    DataSize,
    DataAddress,
    Data,
    SetRaw,
    Store,
    NoText,
    UnicodeText,
    Length,
    NotNegative,
    ContentSize,
    Content,
    NoStep,
    NoStep,
    SetFromAnsiBySetRaw,
    SetFromAnsiZByStore,
    SetFromUnicodeBySetRaw,
    SetFromUnicodeZByStore,
    SetFromAnsiCP,
    SetFromAnsiZCP,
    SetFromUnicodeCP,
    SetFromUnicodeZCP,
    SetRawEx,
};

// ---- Module objects (111): the payload is an IVMObject holding one reference ----

struct ObjectValue {
    static const STVMValueBehaviour table;

    static IVMObject* Object(const STVMValueBody* body) { return LoadPayload<IVMObject*>(body); }
    static void Clear(STVMValueBody* body, int32_t) {
        // Gives back the one reference the value holds; a null payload means there is none.
        if (IVMObject* object = Object(body)) object->Release();
        InstallEmpty(body);
    }
    static void CopyTo(const STVMValueBody* body, STVMValueRecord* destination) {
        SwitchForCopy(body, destination, &table);
        destination->body.pBehaviour->Store(&destination->body, Object(body));
        FinishCopy(body, destination);
    }
    static int32_t Size(const STVMValueBody*, int32_t* out) {
        *out = sizeof(IVMObject*);
        return kVMValueOk;
    }
    static int32_t Address(STVMValueBody* body, void** out) {
        *out = body->abPayload;
        return kVMValueOk;
    }
    // Copies the bare pointer without adding a reference. A receiver that keeps it longer than the
    // value lives must call AddRef itself, as ReadValueRecord does.
    static int32_t Copy(const STVMValueBody* body, void* out) {
        std::memcpy(out, body->abPayload, sizeof(IVMObject*));
        return kVMValueOk;
    }
    // `data` is the object pointer itself, not the address of one, and the count is not used.
    static int32_t SetRaw(STVMValueBody* body, const void* data, int32_t) {
        return Store(body, data);
    }
    static int32_t Store(STVMValueBody* body, const void* argument) {
        auto* object = static_cast<IVMObject*>(const_cast<void*>(argument));
        IVMObject* old = Object(body);
        // Storing the object already held changes no count. Otherwise the new object gains its
        // reference and is in the payload before the old one is released, since that release may
        // destroy the old object. A null argument just drops the old one.
        if (object == old) return kVMValueOk;
        if (object != nullptr) object->AddRef();
        StorePayload(body, object);
        if (old != nullptr) old->Release();
        return kVMValueOk;
    }
};

const STVMValueBehaviour ObjectValue::table = PayloadOnlyTable<ObjectValue>();

// ---- Buffers (28): the payload is a buffer of the VM's string allocator, shared by count ----

struct BufferValue {
    static const STVMValueBehaviour table;

    static void* Data(const STVMValueBody* body) { return LoadPayload<void*>(body); }
    // The allocator's header lies directly before the data, so the payload points to the first
    // data byte and the header is found by stepping back.
    static StringBufferHeader* Header(const void* data) {
        return reinterpret_cast<StringBufferHeader*>(static_cast<char*>(const_cast<void*>(data)) -
                                                     sizeof(StringBufferHeader));
    }
    // The length comes from the header, not from the record, so the values sharing a buffer agree
    // on its size. A null buffer has 0 bytes.
    static int32_t Bytes(const STVMValueBody* body) {
        const void* data = Data(body);
        return data != nullptr ? Header(data)->lengthBytes : 0;
    }
    static void Share(const void* data) {
        if (data != nullptr) __atomic_add_fetch(&Header(data)->referenceCount, 1, __ATOMIC_SEQ_CST);
    }
    static void Unshare(void* data) {
        if (data == nullptr) return;
        // The count is lowered and tested in one atomic step, so when several holders let go at
        // once exactly one of them sees zero and frees the buffer.
        if (__atomic_sub_fetch(&Header(data)->referenceCount, 1, __ATOMIC_SEQ_CST) == 0)
            Vm().Allocator().Free(data);
    }
    // Replaces the held buffer by `data`, shared.
    static void Hold(STVMValueBody* body, const void* data) {
        void* old = Data(body);
        // Holding the same buffer again must not raise its count, as the value still has only one
        // reference to give back.
        if (old == data) return;
        Share(data);
        StorePayload(body, const_cast<void*>(data));
        Unshare(old);
    }

    static void Clear(STVMValueBody* body, int32_t) {
        Unshare(Data(body));
        InstallEmpty(body);
    }
    static void CopyTo(const STVMValueBody* body, STVMValueRecord* destination) {
        SwitchForCopy(body, destination, &table);
        void* data = Data(body);
        // Store expects the address of a buffer pointer, unlike the text and object versions,
        // which take the pointer itself.
        destination->body.pBehaviour->Store(&destination->body, &data);
        FinishCopy(body, destination);
    }
    static int32_t Size(const STVMValueBody*, int32_t* out) {
        *out = sizeof(void*);
        return kVMValueOk;
    }
    static int32_t Address(STVMValueBody* body, void** out) {
        *out = body->abPayload;
        return kVMValueOk;
    }
    // Shares the buffer into the blob at `out` (one buffer pointer).
    static int32_t Payload(const STVMValueBody* body, void* out) {
        // `out` is read before it is written: it must already contain null or a counted buffer
        // pointer, because the pointer found there loses a reference. Uninitialised memory would
        // be taken for a buffer.
        void* data = Data(body);
        void* old = nullptr;
        std::memcpy(&old, out, sizeof old);
        if (old == data) return kVMValueOk;
        Share(data);
        std::memcpy(out, &data, sizeof data);
        Unshare(old);
        return kVMValueOk;
    }
    static int32_t DataSize(const STVMValueBody* body, int32_t* out) {
        *out = Bytes(body);
        return kVMValueOk;
    }
    static int32_t DataAddress(STVMValueBody* body, void** out) {
        *out = Data(body);
        return kVMValueOk;
    }
    static int32_t CopyData(const STVMValueBody* body, void* out) {
        // Skipped for an empty buffer, where Data may be null. The caller provides room for the
        // size that DataSize reports.
        if (Bytes(body) > 0) std::memcpy(out, Data(body), static_cast<size_t>(Bytes(body)));
        return kVMValueOk;
    }
    static int32_t SetRaw(STVMValueBody* body, const void* data, int32_t bytes) {
        // Null data is accepted only with zero bytes, which leaves a null payload. A refused call
        // keeps the old buffer.
        if (bytes < 0 || (data == nullptr && bytes > 0)) return kVMValueNotAvailable;
        void* fresh = nullptr;
        if (bytes > 0) {
            const int32_t result = Vm().Allocator().nAllocate(&fresh, bytes, 0);
            // Returning before the payload is touched keeps the old buffer when the allocation
            // fails.
            if (result != 0) return result;
            std::memcpy(fresh, data, static_cast<size_t>(bytes));
            Header(fresh)->lengthBytes = bytes;
        }
        // The allocation's own reference becomes the value's.
        void* old = Data(body);
        // The old buffer is let go last, after the bytes were copied, so `data` may even point
        // into it.
        StorePayload(body, fresh);
        Unshare(old);
        return kVMValueOk;
    }
    // The argument holds one buffer pointer (a blob).
    static int32_t Store(STVMValueBody* body, const void* argument) {
        // A null argument is an error, but an argument holding a null pointer is valid and empties
        // the value.
        if (argument == nullptr) return kVMValueNotAvailable;
        void* data = nullptr;
        std::memcpy(&data, argument, sizeof data);
        Hold(body, data);
        return kVMValueOk;
    }
};

const STVMValueBehaviour BufferValue::table = {
    BufferValue::Clear,
    BufferValue::CopyTo,
    BufferValue::Size,
    BufferValue::Address,
    BufferValue::Payload,
    BufferValue::DataSize,
    BufferValue::DataAddress,
    BufferValue::CopyData,
    BufferValue::SetRaw,
    BufferValue::Store,
    NoText,
    NoUnicodeText,
    NoLength,
    NotNegative,
    BufferValue::DataSize,
    BufferValue::CopyData,
    NoStep,
    NoStep,
    SetFromAnsiBySetRaw,
    SetFromAnsiZByStore,
    SetFromUnicodeBySetRaw,
    SetFromUnicodeZByStore,
    SetFromAnsiCP,
    SetFromAnsiZCP,
    SetFromUnicodeCP,
    SetFromUnicodeZCP,
    SetRawEx,
};

// Releases the record's payload and gives it the VM's table of `type`.
void Switch(STVMValueRecord* record, const STVMValueBehaviour* table, uint16_t type) {
    // Clears through the old table while it is still installed. This also zeroes the payload, so
    // the first HeapText or ObjectValue Store finds null there and not old bytes it would free or
    // release.
    ClearValueRecord(record);
    record->body.pBehaviour = table;
    record->body.nTypeWord = type;
}

std::u16string FromAnsi(const char* text) {
    // Widens byte by byte without a code page. The cast to unsigned char keeps bytes from 0x80 up
    // out of sign extension: 0xE9 becomes U+00E9, not U+FFE9. Null gives an empty text.
    std::u16string wide;
    for (; text != nullptr && *text != 0; ++text)
        wide.push_back(static_cast<unsigned char>(*text));
    return wide;
}

}  // namespace

// For raw memory only: it overwrites the record without releasing, so a record that holds a value
// would lose its text, reference or buffer.
void InitValueRecord(STVMValueRecord* record) {
    record->nShareCount = 0;
    record->body.nTypeWord = 0;
    InstallEmpty(&record->body);
}

void ClearValueRecord(STVMValueRecord* record) {
    // A record of zero bytes has no table and is accepted. The empty state is then written again,
    // so the result does not depend on what a table's own Clear leaves behind. nShareCount is not
    // touched.
    if (record->body.pBehaviour != nullptr) record->body.pBehaviour->Clear(&record->body, 1);
    InstallEmpty(&record->body);
    record->body.nTypeWord = 0;
}

void SetBooleanValue(STVMValueRecord* record, bool value) {
    Switch(record, &BooleanValue::table, kVMBoolean);
    StorePayload<uint32_t>(&record->body, value ? 1 : 0);
}

void SetInt32Value(STVMValueRecord* record, int32_t value) {
    Switch(record, &Int32Value::table, kVMInt32);
    StorePayload(&record->body, value);
}

void SetDoubleValue(STVMValueRecord* record, double value) {
    Switch(record, &DoubleValue::table, kVMReal8);
    StorePayload(&record->body, value);
}

void SetTextValue(STVMValueRecord* record, const std::u16string& text) {
    Switch(record, &HeapText::table, kVMWideHeapText);
    // Store reads up to the first zero, so a text with an embedded zero is cut there, and an empty
    // one is kept as a null payload.
    HeapText::Store(&record->body, text.c_str());
}

void SetObjectValue(STVMValueRecord* record, IVMObject* object) {
    Switch(record, &ObjectValue::table, kVMObject);
    // Store adds a reference for the record; the caller keeps its own and still has to release it.
    ObjectValue::Store(&record->body, object);
}

bool SetBufferValue(STVMValueRecord* record, const std::vector<uint8_t>& bytes) {
    Switch(record, &BufferValue::table, kVMBuffer);
    StorePayload<void*>(&record->body, nullptr);
    // False means that the allocation or the length was refused. The record is then already a
    // buffer value, with no data.
    return BufferValue::SetRaw(&record->body, bytes.data(), static_cast<int32_t>(bytes.size())) ==
           kVMValueOk;
}

void CopyValueRecord(const STVMValueRecord* source, STVMValueRecord* destination) {
    // Without this test a self-copy would clear the record and then copy from the emptied value.
    if (source == destination) return;
    ClearValueRecord(destination);
    // The source needs a table, even if it is only the empty one from InitValueRecord. The
    // destination is empty by now, so SwitchForCopy installs the source type's table before
    // storing.
    source->body.pBehaviour->CopyTo(&source->body, destination);
}

ValueReading ReadValueRecord(const STVMValueRecord* record) {
    ValueReading reading;
    const STVMValueBody* body = &record->body;
    const STVMValueBehaviour& table = *body->pBehaviour;
    // The low byte is the type number; flags such as the null mark lie in the same word and have
    // to be masked off before comparing.
    reading.type = body->nTypeWord & 0xFF;
    reading.null = (body->nTypeWord & kVMValueNullFlag) != 0;

    int32_t size = 0;
    // The size reported by the table is checked against the local array first, because nGetPayload
    // is given no limit and would write past its end.
    const bool sized = table.nGetSize(body, &size) == kVMValueOk && size > 0 &&
                       size <= static_cast<int32_t>(kVMValuePayloadBytes);
    unsigned char payload[kVMValuePayloadBytes] = {};
    const bool held = sized && table.nGetPayload(body, payload) == kVMValueOk;
    // The argument serves only to deduce T, which spares the calls an explicit template argument.
    // The copy avoids reading the byte array through a pointer of another type.
    auto load = [&payload]<typename T>(T) {
        T value;
        std::memcpy(&value, payload, sizeof value);
        return value;
    };
    if (held) {
        switch (reading.type) {
            case kVMBoolean:
            case kVMUInt32:
                reading.integer = load(uint32_t{});
                break;
            case kVMUInt8:
                reading.integer = load(uint8_t{});
                break;
            case kVMUInt16:
                reading.integer = load(uint16_t{});
                break;
            case kVMUInt64:
                // Values from 2^63 up turn negative: 2^64 - 1 is read as -1, so reading.type is
                // needed to tell it from a signed value.
                reading.integer = static_cast<int64_t>(load(uint64_t{}));
                break;
            case kVMInt8:
                reading.integer = load(int8_t{});
                break;
            case kVMInt16:
                reading.integer = load(int16_t{});
                break;
            case kVMInt32:
            case kVMAddress:
                reading.integer = load(int32_t{});
                break;
            case kVMInt64:
                reading.integer = load(int64_t{});
                break;
            case kVMReal4:
                reading.real = load(float{});
                break;
            case kVMReal8:
                reading.real = load(double{});
                break;
            case kVMObject:
                reading.object = load(static_cast<IVMObject*>(nullptr));
                // ObjectValue::Copy gives a bare pointer, so a reference is added here to let the
                // object outlive the record.
                if (reading.object != nullptr) reading.object->AddRef();
                break;
            default:
                break;
        }
    }
    if (reading.type == kVMBuffer || reading.type == kVMBlob32) {
        int32_t bytes = 0;
        // The vector gets its full size before nGetData writes into it, and is emptied again if
        // that call fails, so no half-filled content is reported.
        if (table.nGetDataSize(body, &bytes) == kVMValueOk && bytes > 0) {
            reading.bytes.resize(static_cast<size_t>(bytes));
            if (table.nGetData(body, reading.bytes.data()) != kVMValueOk) reading.bytes.clear();
        }
    }
    // The text views take a body they may change; reading does not change it.
    auto* mutableBody = const_cast<STVMValueBody*>(body);
    LPCWSTR wide = nullptr;
    const char* narrow = nullptr;
    // UTF-16 comes first; narrow text is asked for only when the table has no wide view. Types
    // with neither, such as the scalars here, leave hasText as it was.
    if (table.nGetUnicodeText(mutableBody, &wide) == kVMValueOk && wide != nullptr) {
        reading.text = wide;
        reading.hasText = true;
    } else if (table.nGetAnsiText(mutableBody, &narrow) == kVMValueOk && narrow != nullptr) {
        reading.text = FromAnsi(narrow);
        reading.hasText = true;
    }
    return reading;
}

VMValue::VMValue(const VMValue& other) {
    // CopyValueRecord clears its destination first, which would call through an indeterminate
    // table pointer if the record were not initialised before.
    InitValueRecord(&record_);
    CopyValueRecord(&other.record_, &record_);
}

VMValue& VMValue::operator=(const VMValue& other) {
    // Self-assignment is handled by the pointer comparison in CopyValueRecord.
    CopyValueRecord(&other.record_, &record_);
    return *this;
}

}  // namespace qxhost
