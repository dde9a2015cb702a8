// The VM's own values: records in the shared layout whose behaviour tables are the VM's, as
// the VM hands them to the module (call arguments read through IVMContext slots 128 and 211,
// arguments of EVMType 31). The VM makes booleans, 32-bit integers, doubles, UTF-16 heap
// texts (110) and module objects (111); a record it fills may be the module's, whose old
// payload is released through the module's own table first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/protocol/vm_object.h"
#include "vm/protocol/vm_value_layout.h"

namespace qxhost {

// An empty record: share count 0, the VM's empty body, type word 0.
void InitValueRecord(STVMValueRecord* record);
// Releases the payload through the record's own table; the record is then empty.
void ClearValueRecord(STVMValueRecord* record);

// Each releases what the record held (through its own table) and stores the new value with
// the VM's table for that type; both flags are clear afterwards.
void SetBooleanValue(STVMValueRecord* record, bool value);
void SetInt32Value(STVMValueRecord* record, int32_t value);
void SetDoubleValue(STVMValueRecord* record, double value);
void SetTextValue(STVMValueRecord* record, const std::u16string& text);
// A copy of the bytes in a buffer of the VM's string allocator (type 28); false, with the
// record holding an empty buffer, when the allocator refuses.
bool SetBufferValue(STVMValueRecord* record, const std::vector<uint8_t>& bytes);
// Adds a reference to the object (null stores a null object).
void SetObjectValue(STVMValueRecord* record, IVMObject* object);

// Copies `source` into `destination` the way the VM copies values: the destination's payload
// is released, then the source's slot 1 (CopyTo) fills it.
void CopyValueRecord(const STVMValueRecord* source, STVMValueRecord* destination);

// What a record holds, read through its own table (the module's or the VM's), so that a
// result the module hands back can be kept after the module destroys it.
struct ValueReading {
    int32_t type = 0;  // the EVMType (low byte of the type word)
    bool null = false;
    int64_t integer = 0;  // integer types and booleans
    double real = 0.0;    // 11, 12
    std::u16string text;  // types with a UTF-16 text view
    bool hasText = false;
    std::vector<uint8_t> bytes;   // 28 and 155: the buffer's bytes
    IVMObject* object = nullptr;  // 111, with a reference added for the reader
};
ValueReading ReadValueRecord(const STVMValueRecord* record);

// A VM value owned by the VM: empty at construction, cleared at destruction.
class VMValue {
public:
    VMValue() { InitValueRecord(&record_); }
    VMValue(const VMValue& other);
    VMValue& operator=(const VMValue& other);
    ~VMValue() { ClearValueRecord(&record_); }

    STVMValueRecord* Record() { return &record_; }
    const STVMValueRecord* Record() const { return &record_; }
    int32_t Type() const { return record_.body.nTypeWord & 0xFF; }

private:
    STVMValueRecord record_;
};

}  // namespace qxhost
