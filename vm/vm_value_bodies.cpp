// The empty body, the default answers of the slots, and the switch of a value to a type.
#include <cstring>
#include <initializer_list>

#include "foundation/vm_links.h"
#include "vm/protocol/vm_types.h"
#include "vm/vm_value_body.h"

namespace qx::vm::values {

// ---- Defaults ----

void DefaultClear(STVMValueBody* body, int32_t /*flags*/) {
    // Enough for a type that owns nothing outside its payload; an owner has to release first in a
    // slot of its own.
    InstallEmpty(body);
}

// Goes back through the table, so a type that fills only nGetSize answers here too; that slot must
// be filled, since MakeBehaviour leaves it null.
int32_t DefaultDataSize(const STVMValueBody* body, int32_t* out) {
    return body->pBehaviour->nGetSize(body, out);
}

int32_t DefaultDataAddress(STVMValueBody* body, void** out) {
    return body->pBehaviour->nGetAddress(body, out);
}

int32_t DefaultData(const STVMValueBody* body, void* out) {
    return body->pBehaviour->nGetPayload(body, out);
}

// The count is dropped: Store decides how many bytes it reads, so the data must hold as many as
// the type needs.
int32_t DefaultSetRaw(STVMValueBody* body, const void* data, int32_t /*count*/) {
    return body->pBehaviour->Store(body, data);
}

int32_t DefaultAnsiText(STVMValueBody* /*body*/, const char** out) {
    *out = nullptr;
    return kVMValueNotAvailable;
}

// A failure here is what sends CVMValue::nGetUnicodeString on to the VM's conversion.
int32_t DefaultUnicodeText(STVMValueBody* /*body*/, LPCWSTR* out) {
    *out = nullptr;
    return kVMValueNotAvailable;
}

int32_t DefaultLength(const STVMValueBody* /*body*/, int32_t* out) {
    *out = 0;
    return kVMValueNotAvailable;
}

int32_t DefaultNotNegative(const STVMValueBody* /*body*/) {
    return 1;
}

int32_t DefaultStep(STVMValueBody* /*body*/) {
    return kVMValueNotAvailable;
}

// The default text setters form a chain, SetFromAnsiZCP to SetFromAnsiZ to SetRaw to Store, so
// replacing one slot also redirects the slots that lead to it.
int32_t DefaultFromAnsi(STVMValueBody* body, const char* data, int32_t bytes) {
    return body->pBehaviour->SetRaw(body, data, bytes);
}

// The zero-terminated forms go through slot 8 with the text's size (terminator included),
// so that a payload never reads more than the text holds.
int32_t DefaultFromAnsiZ(STVMValueBody* body, const char* text) {
    const size_t bytes = text != nullptr ? std::strlen(text) + 1 : 0;
    return body->pBehaviour->SetRaw(body, text, bytes > INT32_MAX ? INT32_MAX : int32_t(bytes));
}

int32_t DefaultFromUnicode(STVMValueBody* body, LPCWSTR data, int32_t bytes) {
    return body->pBehaviour->SetRaw(body, data, bytes);
}

int32_t DefaultFromUnicodeZ(STVMValueBody* body, LPCWSTR text) {
    size_t units = 0;
    if (text != nullptr) {
        while (text[units] != 0)
            ++units;
        // The terminator counts too: a text of 2 units gives 3 units and 6 bytes, and a null text
        // gives 0.
        ++units;
    }
    const size_t bytes = units * sizeof(WCHAR);
    return body->pBehaviour->SetRaw(body, text, bytes > INT32_MAX ? INT32_MAX : int32_t(bytes));
}

int32_t DefaultFromAnsiCP(STVMValueBody* body, UINT /*codePage*/, const char* data, int32_t bytes) {
    return body->pBehaviour->SetFromAnsi(body, data, bytes);
}

int32_t DefaultFromAnsiZCP(STVMValueBody* body, UINT /*codePage*/, const char* text) {
    return body->pBehaviour->SetFromAnsiZ(body, text);
}

int32_t DefaultFromUnicodeCP(STVMValueBody* body, UINT /*codePage*/, LPCWSTR data, int32_t bytes) {
    return body->pBehaviour->SetFromUnicode(body, data, bytes);
}

int32_t DefaultFromUnicodeZCP(STVMValueBody* body, UINT /*codePage*/, LPCWSTR text) {
    return body->pBehaviour->SetFromUnicodeZ(body, text);
}

intptr_t DefaultSetRawEx(STVMValueBody* body, const void* data, int32_t count, uint32_t /*flags*/) {
    return body->pBehaviour->SetRaw(body, data, count);
}

int32_t RefuseAnsi(STVMValueBody*, const char*, int32_t) {
    return kVMValueNotAvailable;
}
int32_t RefuseAnsiZ(STVMValueBody*, const char*) {
    return kVMValueNotAvailable;
}
int32_t RefuseUnicode(STVMValueBody*, LPCWSTR, int32_t) {
    return kVMValueNotAvailable;
}
int32_t RefuseUnicodeZ(STVMValueBody*, LPCWSTR) {
    return kVMValueNotAvailable;
}
int32_t RefuseAnsiCP(STVMValueBody*, UINT, const char*, int32_t) {
    return kVMValueNotAvailable;
}
int32_t RefuseAnsiZCP(STVMValueBody*, UINT, const char*) {
    return kVMValueNotAvailable;
}
int32_t RefuseUnicodeCP(STVMValueBody*, UINT, LPCWSTR, int32_t) {
    return kVMValueNotAvailable;
}
int32_t RefuseUnicodeZCP(STVMValueBody*, UINT, LPCWSTR) {
    return kVMValueNotAvailable;
}

// ---- The empty body ----

namespace {

// Only flags are added and the destination's type and payload stay, so the destination has to be
// empty already, as CVMValue::Assign makes it.
void EmptyCopyTo(const STVMValueBody* body, STVMValueRecord* destination) {
    destination->body.nTypeWord |= body->nTypeWord & kVMValueFlags;
}

int32_t EmptySize(const STVMValueBody* /*body*/, int32_t* out) {
    *out = 0;
    return kVMValueEmpty;
}

int32_t EmptyAddress(STVMValueBody* /*body*/, void** out) {
    *out = nullptr;
    return kVMValueEmpty;
}

int32_t EmptyCopy(const STVMValueBody* /*body*/, void* /*out*/) {
    return kVMValueEmpty;
}

// Succeeds and drops the argument, so storing after a switch to a code without behaviour leaves an
// empty value and no error.
int32_t EmptyStore(STVMValueBody* /*body*/, const void* /*argument*/) {
    return kVMValueOk;
}

constexpr STVMValueBehaviour MakeEmptyBehaviour() {
    STVMValueBehaviour table = MakeBehaviour();
    table.CopyTo = &EmptyCopyTo;
    table.nGetSize = &EmptySize;
    table.nGetAddress = &EmptyAddress;
    table.nGetPayload = &EmptyCopy;
    table.nGetDataSize = &EmptySize;
    table.nGetDataAddress = &EmptyAddress;
    table.nGetData = &EmptyCopy;
    table.nGetContentSize = &EmptySize;
    table.nGetContent = &EmptyCopy;
    table.Store = &EmptyStore;
    return table;
}

}  // namespace

// Constant initialisation makes the table ready before the constructor of any static CVMValue
// runs.
constinit const STVMValueBehaviour gEmptyBehaviour = MakeEmptyBehaviour();

void InstallEmpty(STVMValueBody* body) {
    body->pBehaviour = &gEmptyBehaviour;
    body->nTypeWord = 0;
    ZeroPayload(body);
}

UINT nVMCodePage() {
    return gpVMLocale != nullptr ? gpVMLocale->nGetCodePage() : 1252;
}

const STVMValueBehaviour* pBehaviourForType(uint16_t type) {
    for (auto* family : {&pNumberBehaviour, &pSharedBufferBehaviour, &pHeapTextBehaviour,
                         &pInlineTextBehaviour, &pByteBlockBehaviour, &pObjectBehaviour}) {
        if (const STVMValueBehaviour* table = (*family)(type)) return table;
    }
    return nullptr;
}

void SetRecordType(STVMValueRecord* record, uint16_t type) {
    STVMValueBody* body = &record->body;
    // The whole word counts: 0x108 switched to 8 does not return here, and loses both its null
    // flag and its payload.
    if (body->nTypeWord == type) return;
    // The old table must release the payload before it is replaced, as the new one does not know
    // what that payload owns.
    body->pBehaviour->Clear(body, 1);
    // Since the alias is replaced after the comparison, asking for 15 on a value of type 8 still
    // resets its payload to zero.
    if (type == kVMInt32Alias) type = kVMInt32;
    const STVMValueBehaviour* table = pBehaviourForType(type);
    if (table == nullptr) {
        InstallEmpty(body);
        return;
    }
    body->pBehaviour = table;
    body->nTypeWord = type;
    ZeroPayload(body);
    // All three hooks run whatever type was chosen, after the zeroing that would otherwise wipe
    // what they set up; each must leave codes outside its family alone.
    InitSharedBufferPayload(body, type);
    InitInlineTextPayload(body, type);
    InitObjectPayload(body, type);
}

void CopyInto(const STVMValueBody* body, STVMValueRecord* destination, const void* storeArgument) {
    // A value copied into itself stays as it is.
    if (&destination->body == body) return;
    const uint16_t type = nTypeCode(body);
    const uint16_t flags = body->nTypeWord & kVMValueFlags;
    // This may release what the destination held, so storeArgument must not point there.
    SetRecordType(destination, type);
    STVMValueBody* target = &destination->body;
    target->pBehaviour->Store(target, storeArgument);
    // The flags come last, because the switch leaves the bare type: a source word of 0x403 is
    // stored under 3 and ends as 0x403.
    target->nTypeWord |= flags;
}

}  // namespace qx::vm::values
