// What the behaviour tables of the value types share: payload access, the default answers of
// every slot, and the hooks the tables of one family use to reach the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vm/protocol/vm_value_layout.h"

namespace qx::vm::values {

// ---- Payload access. The payload is not aligned: every access is a byte copy. ----

template <typename T>
T Load(const STVMValueBody* body, size_t offset = 0) {
    static_assert(sizeof(T) <= kVMValuePayloadBytes);
    T value;
    std::memcpy(&value, body->abPayload + offset, sizeof(T));
    return value;
}

template <typename T>
void Put(STVMValueBody* body, const T& value, size_t offset = 0) {
    static_assert(sizeof(T) <= kVMValuePayloadBytes);
    std::memcpy(body->abPayload + offset, &value, sizeof(T));
}

inline void* pLoadPointer(const STVMValueBody* body) {
    return Load<void*>(body);
}
inline void PutPointer(STVMValueBody* body, const void* pointer) {
    Put(body, pointer);
}
// A pointer held at `address`, which need not be aligned.
inline void* pReadPointerAt(const void* address) {
    void* pointer;
    std::memcpy(&pointer, address, sizeof(pointer));
    return pointer;
}
inline void ZeroPayload(STVMValueBody* body) {
    std::memset(body->abPayload, 0, kVMValuePayloadBytes);
}
inline uint16_t nTypeCode(const STVMValueBody* body) {
    return body->nTypeWord & 0xFF;
}

// ---- Shared operations ----

// Switches a record to a type (CVMValue::SetType).
void SetRecordType(STVMValueRecord* record, uint16_t type);
// Slot 1 as every non-empty table does it: the destination switched to this body's type,
// `storeArgument` stored through the destination's slot 9, this body's flags added.
void CopyInto(const STVMValueBody* body, STVMValueRecord* destination, const void* storeArgument);
// Releases nothing: the empty table installed, type word and payload zeroed. The end of
// every type's slot 0.
void InstallEmpty(STVMValueBody* body);

// The code page of the VM's 8-bit text (1252 until the locale service is linked).
UINT nVMCodePage();

// Behaviour tables of the families; null for a code the family does not serve.
const STVMValueBehaviour* pNumberBehaviour(uint16_t type);
const STVMValueBehaviour* pSharedBufferBehaviour(uint16_t type);
const STVMValueBehaviour* pHeapTextBehaviour(uint16_t type);
const STVMValueBehaviour* pInlineTextBehaviour(uint16_t type);
const STVMValueBehaviour* pByteBlockBehaviour(uint16_t type);
const STVMValueBehaviour* pObjectBehaviour(uint16_t type);
// The table of a code, or null for a code without behaviour.
const STVMValueBehaviour* pBehaviourForType(uint16_t type);
extern const STVMValueBehaviour gEmptyBehaviour;

// Payload set up right after a switch to the type (the payload is zero before).
void InitSharedBufferPayload(STVMValueBody* body, uint16_t type);
void InitInlineTextPayload(STVMValueBody* body, uint16_t type);
void InitObjectPayload(STVMValueBody* body, uint16_t type);

// ---- Default answers of the slots a type does not make its own ----

void DefaultClear(STVMValueBody* body, int32_t flags);
int32_t DefaultDataSize(const STVMValueBody* body, int32_t* out);  // slot 2 of the table
int32_t DefaultDataAddress(STVMValueBody* body, void** out);       // slot 3
int32_t DefaultData(const STVMValueBody* body, void* out);         // slot 4
int32_t DefaultSetRaw(STVMValueBody* body, const void* data, int32_t count);
int32_t DefaultAnsiText(STVMValueBody* body, const char** out);
int32_t DefaultUnicodeText(STVMValueBody* body, LPCWSTR* out);
int32_t DefaultLength(const STVMValueBody* body, int32_t* out);
int32_t DefaultNotNegative(const STVMValueBody* body);
int32_t DefaultStep(STVMValueBody* body);
int32_t DefaultFromAnsi(STVMValueBody* body, const char* data, int32_t bytes);
int32_t DefaultFromAnsiZ(STVMValueBody* body, const char* text);
int32_t DefaultFromUnicode(STVMValueBody* body, LPCWSTR data, int32_t bytes);
int32_t DefaultFromUnicodeZ(STVMValueBody* body, LPCWSTR text);
int32_t DefaultFromAnsiCP(STVMValueBody* body, UINT codePage, const char* data, int32_t bytes);
int32_t DefaultFromAnsiZCP(STVMValueBody* body, UINT codePage, const char* text);
int32_t DefaultFromUnicodeCP(STVMValueBody* body, UINT codePage, LPCWSTR data, int32_t bytes);
int32_t DefaultFromUnicodeZCP(STVMValueBody* body, UINT codePage, LPCWSTR text);
intptr_t DefaultSetRawEx(STVMValueBody* body, const void* data, int32_t count, uint32_t flags);
// Text setters of the types whose payload is no text and cannot take one (105).
int32_t RefuseAnsi(STVMValueBody* body, const char* data, int32_t bytes);
int32_t RefuseAnsiZ(STVMValueBody* body, const char* text);
int32_t RefuseUnicode(STVMValueBody* body, LPCWSTR data, int32_t bytes);
int32_t RefuseUnicodeZ(STVMValueBody* body, LPCWSTR text);
int32_t RefuseAnsiCP(STVMValueBody* body, UINT codePage, const char* data, int32_t bytes);
int32_t RefuseAnsiZCP(STVMValueBody* body, UINT codePage, const char* text);
int32_t RefuseUnicodeCP(STVMValueBody* body, UINT codePage, LPCWSTR data, int32_t bytes);
int32_t RefuseUnicodeZCP(STVMValueBody* body, UINT codePage, LPCWSTR text);

// A table with every slot at its default; the type's own slots replace some of them. The
// payload slots (0 to 4, 9) are left for the type to fill.
constexpr STVMValueBehaviour MakeBehaviour() {
    STVMValueBehaviour table{};
    table.Clear = &DefaultClear;
    table.nGetDataSize = &DefaultDataSize;
    table.nGetDataAddress = &DefaultDataAddress;
    table.nGetData = &DefaultData;
    table.SetRaw = &DefaultSetRaw;
    table.nGetAnsiText = &DefaultAnsiText;
    table.nGetUnicodeText = &DefaultUnicodeText;
    table.nGetLength = &DefaultLength;
    table.bIsNotNegative = &DefaultNotNegative;
    table.nGetContentSize = &DefaultDataSize;
    table.nGetContent = &DefaultData;
    table.nIncrement = &DefaultStep;
    table.nDecrement = &DefaultStep;
    table.SetFromAnsi = &DefaultFromAnsi;
    table.SetFromAnsiZ = &DefaultFromAnsiZ;
    table.SetFromUnicode = &DefaultFromUnicode;
    table.SetFromUnicodeZ = &DefaultFromUnicodeZ;
    table.SetFromAnsiCP = &DefaultFromAnsiCP;
    table.SetFromAnsiZCP = &DefaultFromAnsiZCP;
    table.SetFromUnicodeCP = &DefaultFromUnicodeCP;
    table.SetFromUnicodeZCP = &DefaultFromUnicodeZCP;
    table.SetRawEx = &DefaultSetRawEx;
    return table;
}

// The eight text setters answering 105.
constexpr void RefuseTexts(STVMValueBehaviour& table) {
    table.SetFromAnsi = &RefuseAnsi;
    table.SetFromAnsiZ = &RefuseAnsiZ;
    table.SetFromUnicode = &RefuseUnicode;
    table.SetFromUnicodeZ = &RefuseUnicodeZ;
    table.SetFromAnsiCP = &RefuseAnsiCP;
    table.SetFromAnsiZCP = &RefuseAnsiZCP;
    table.SetFromUnicodeCP = &RefuseUnicodeCP;
    table.SetFromUnicodeZCP = &RefuseUnicodeZCP;
}

// Slots 0 to 4 and 9 of a plain payload of `Size` bytes that Store copies in from a pointer.
template <size_t Size>
struct PlainPayload {
    static void Clear(STVMValueBody* body, int32_t /*flags*/) { InstallEmpty(body); }
    static void CopyTo(const STVMValueBody* body, STVMValueRecord* destination) {
        CopyInto(body, destination, body->abPayload);
    }
    static int32_t nGetSize(const STVMValueBody* /*body*/, int32_t* out) {
        *out = static_cast<int32_t>(Size);
        return kVMValueOk;
    }
    static int32_t nGetAddress(STVMValueBody* body, void** out) {
        *out = body->abPayload;
        return kVMValueOk;
    }
    static int32_t nGetPayload(const STVMValueBody* body, void* out) {
        std::memcpy(out, body->abPayload, Size);
        return kVMValueOk;
    }
    static int32_t Store(STVMValueBody* body, const void* argument) {
        if (argument == nullptr) return kVMValueNotAvailable;
        std::memmove(body->abPayload, argument, Size);
        return kVMValueOk;
    }
    // The payload cleared, then at most `count` bytes of the data.
    static int32_t SetRaw(STVMValueBody* body, const void* data, int32_t count) {
        std::memset(body->abPayload, 0, Size);
        if (data != nullptr && count > 0) {
            std::memmove(body->abPayload, data,
                         static_cast<size_t>(count) < Size ? static_cast<size_t>(count) : Size);
        }
        return kVMValueOk;
    }

    static constexpr STVMValueBehaviour Table() {
        STVMValueBehaviour table = MakeBehaviour();
        table.Clear = &Clear;
        table.CopyTo = &CopyTo;
        table.nGetSize = &nGetSize;
        table.nGetAddress = &nGetAddress;
        table.nGetPayload = &nGetPayload;
        table.Store = &Store;
        table.SetRaw = &SetRaw;
        return table;
    }
};

}  // namespace qx::vm::values
