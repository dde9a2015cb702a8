// Behaviours of the byte blocks held in the payload (8 bytes: 26, 27 and the point 150;
// 16 bytes: the rectangle 151 and 154) and of the memory reference (29), which points at
// memory the value does not own.
#include <cstring>

#include "vm/protocol/vm_types.h"
#include "vm/vm_value_body.h"

namespace qx::vm::values {

namespace {

// 154 takes raw data only in its exact size.
int32_t Bytes16SetRaw(STVMValueBody* body, const void* data, int32_t count) {
    // With 8 bytes, for example, the payload stays as it was and the answer is still kVMValueOk,
    // where PlainPayload would clear it and copy the 8.
    if (count != 16 || data == nullptr) return kVMValueOk;
    std::memmove(body->abPayload, data, 16);
    return kVMValueOk;
}

constexpr STVMValueBehaviour MakeBytes16Table() {
    STVMValueBehaviour table = PlainPayload<16>::Table();
    table.SetRaw = &Bytes16SetRaw;
    return table;
}

// ---- Memory reference: {address, 32-bit length} ----

constexpr size_t kLengthOffset = sizeof(void*);
// The sum has no tail padding: 8 + 4 = 12 bytes with 64-bit pointers, where a struct of the two
// would take 16.
constexpr size_t kReferenceBytes = sizeof(void*) + sizeof(int32_t);

int32_t nReferenceLength(const STVMValueBody* body) {
    return Load<int32_t>(body, kLengthOffset);
}

void Reference(STVMValueBody* body, const void* address, int32_t length) {
    ZeroPayload(body);
    PutPointer(body, address);
    // A negative length becomes 0, so -1 is stored as 0 and a later read copies nothing.
    Put(body, length < 0 ? 0 : length, kLengthOffset);
}

// The argument is the address to reference, not a pointer to a payload; no length comes with it,
// so ReferenceData copies nothing until SetRaw gives one.
int32_t ReferenceStore(STVMValueBody* body, const void* argument) {
    Reference(body, argument, 0);
    return kVMValueOk;
}

int32_t ReferenceSetRaw(STVMValueBody* body, const void* data, int32_t count) {
    Reference(body, data, data != nullptr ? count : 0);
    return kVMValueOk;
}

// A copy references the same memory with the same length.
void ReferenceCopyTo(const STVMValueBody* body, STVMValueRecord* destination) {
    // Without this, a flagged value (0x11D) copied to itself would be cleared by SetRecordType
    // before its address is read.
    if (&destination->body == body) return;
    const uint16_t flags = body->nTypeWord & kVMValueFlags;
    SetRecordType(destination, kVMMemoryRef);
    // CopyInto would not do here, because it goes through Store, which sets the length to 0.
    Reference(&destination->body, pLoadPointer(body), nReferenceLength(body));
    destination->body.nTypeWord |= flags;
}

int32_t ReferenceDataSize(const STVMValueBody* body, int32_t* out) {
    *out = nReferenceLength(body);
    return kVMValueOk;
}

int32_t ReferenceDataAddress(STVMValueBody* body, void** out) {
    *out = pLoadPointer(body);
    return kVMValueOk;
}

int32_t ReferenceData(const STVMValueBody* body, void* out) {
    const int32_t length = nReferenceLength(body);
    const void* address = pLoadPointer(body);
    // `out` needs room for the full length, which nGetDataSize reports beforehand.
    if (address != nullptr && length > 0) std::memcpy(out, address, static_cast<size_t>(length));
    return kVMValueOk;
}

// The size, address and payload slots still describe the small record itself, while the data and
// content slots describe the memory it points at. Clear only forgets the address and frees
// nothing.
constexpr STVMValueBehaviour MakeReferenceTable() {
    STVMValueBehaviour table = PlainPayload<kReferenceBytes>::Table();
    table.CopyTo = &ReferenceCopyTo;
    table.Store = &ReferenceStore;
    table.SetRaw = &ReferenceSetRaw;
    table.nGetDataSize = &ReferenceDataSize;
    table.nGetDataAddress = &ReferenceDataAddress;
    table.nGetData = &ReferenceData;
    table.nGetContentSize = &ReferenceDataSize;
    table.nGetContent = &ReferenceData;
    return table;
}

constinit const STVMValueBehaviour gBytes8 = PlainPayload<8>::Table();
constinit const STVMValueBehaviour gRect = PlainPayload<16>::Table();
constinit const STVMValueBehaviour gBytes16 = MakeBytes16Table();
constinit const STVMValueBehaviour gReference = MakeReferenceTable();

}  // namespace

// Null tells pBehaviourForType to try the next family.
const STVMValueBehaviour* pByteBlockBehaviour(uint16_t type) {
    switch (type) {
        case kVMBytes8:
        case kVMBytes8Alt:
        case kVMPoint:
            return &gBytes8;
        case kVMRect:
            return &gRect;
        case kVMBytes16:
            return &gBytes16;
        case kVMMemoryRef:
            return &gReference;
        default:
            return nullptr;
    }
}

}  // namespace qx::vm::values
