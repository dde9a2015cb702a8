// CVMValue: the VM's typed value, held by the module in the VM's own record layout
// (vm/protocol/vm_value_layout.h) so that records pass between the two by pointer. The type
// word's low byte is the EVMType; 0x100 (null) and 0x400 are the VM's flags. What the payload
// is and what can be done with it is chosen by the behaviour table of the type, switched by
// SetType. Conversions between types are the VM's (bInitKLConvFromVM).
#pragma once

#include <cstdint>

#include "platform/win32/types.h"
#include "vm/protocol/vm_types.h"
#include "vm/protocol/vm_value_layout.h"

class CXString;
class CXStringA;
class CXBlob;
class CQXUnknown;

class CVMValue {
public:
    CVMValue();
    CVMValue(const CVMValue& other);
    CVMValue& operator=(const CVMValue& other) { return Assign(other); }
    ~CVMValue();

    // The value in a record the VM passes.
    static CVMValue* pFromRecord(STVMValueRecord* record) {
        return reinterpret_cast<CVMValue*>(record);
    }
    STVMValueRecord* pGetRecord() { return &m_record; }
    STVMValueBody* pGetBody() { return &m_record.body; }
    const STVMValueBody* pGetBody() const { return &m_record.body; }
    const STVMValueBehaviour& rGetBehaviour() const { return *m_record.body.pBehaviour; }
    uint16_t nGetTypeWord() const { return m_record.body.nTypeWord; }
    EVMType eGetType() const { return static_cast<EVMType>(m_record.body.nTypeWord & 0xFF); }
    bool bIsNull() const { return (m_record.body.nTypeWord & kVMValueNullFlag) != 0; }

    // Nothing when other is this value; otherwise this value released, switched to other's
    // type (low byte) and given a copy of other's payload and flags.
    CVMValue& Assign(const CVMValue& other);
    // Switches the value to a type (15 is taken as 8): nothing when the whole type word equals
    // `type`; otherwise the payload is released and set to the type's initial payload. A
    // code without behaviour makes the value empty (type word 0).
    void SetType(uint16_t type);
    // Converts in place through the VM. 0 when the low byte is `type` already; 105 when the
    // VM's conversions are not linked; a code of 100 or more from the VM leaves the value as
    // it was. The flags survive the conversion.
    int32_t nConvertTo(uint16_t type, void* context);

    // ---- Readers ----
    // The value as UTF-16 or 8-bit text: strings are shared, text views copied, anything
    // else converted by the VM. 0 or the code of the step that failed.
    int32_t nGetUnicodeString(CXString& out) const;
    int32_t nGetAnsiString(CXStringA& out) const;
    // *out = 0 first; types 1, 8 and 14 as stored, 2 and 3 zero-extended, 6 and 7
    // sign-extended; any other type word (flags included) 105.
    int32_t nGetInteger(int32_t* out) const;
    // The 32-bit payload of type words 1, 4 and 8; 105 (out untouched) otherwise.
    int32_t nGetWord(uint32_t* out) const;
    // 103 when the null flag is set, 105 for another type word.
    int32_t nGetDouble(double* out) const;    // 12
    int32_t nGetFloat(float* out) const;      // 11
    int32_t nGetUInt16(uint16_t* out) const;  // 3
    int32_t nGetBuffer(CXBlob& out) const;    // 28, the buffer shared into out
    // Body slots 2, 3, 5 and 6: the payload's and the data's size and address.
    int32_t nGetSize(int32_t* out) const;
    int32_t nGetAddress(void** out);
    int32_t nGetDataSize(int32_t* out) const;
    int32_t nGetDataAddress(void** out);

    // ---- Setters: the type, then the payload, then both flags cleared ----
    void SetBoolean(int32_t value);
    void SetUInt8(uint8_t value);
    void SetUInt16(uint16_t value);
    void SetUInt32(uint32_t value);
    void SetInt16(int16_t value);
    void SetInt32(int32_t value);
    void SetFloat(float value);
    void SetDouble(double value);
    void SetBuffer(const CXBlob& blob);
    // Type 28 holding a copy of the bytes; the result of the copy.
    int32_t nSetBuffer(const void* data, int32_t bytes);
    // Type 30 holding the object with a reference added.
    void SetObjectRef(CQXUnknown* object);
    // Type 110 holding a heap copy of the text (none for an empty text).
    void SetHeapUnicode(LPCWSTR text);
    // Type 18 holding a heap copy of the 8-bit text.
    void SetHeapAnsi(const char* text);

private:
    void StoreAs(uint16_t type, const void* argument);
    void ClearFlags() { m_record.body.nTypeWord &= ~kVMValueFlags; }
    STVMValueBody* pMutableBody() const { return const_cast<STVMValueBody*>(&m_record.body); }

    STVMValueRecord m_record;
};

static_assert(sizeof(CVMValue) == sizeof(STVMValueRecord));
