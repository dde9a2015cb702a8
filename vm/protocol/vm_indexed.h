// The VM's view of a value that holds further values by number (the member of EVMType 31),
// with its enumerator and the out-value objects through which results travel. The VM calls
// these slots, so their order is binding.
#pragma once

#include <cstdint>

#include "vm/protocol/vm_value_layout.h"

class CXError;

// The failure answer of the operations below.
inline constexpr int32_t kVMIndexedFailed = static_cast<int32_t>(0x80000001);

// A VM value slot handed to an operation: it receives a whole number (slot 4) or a value
// (slot 7), or gives its content as a whole number (slot 9).
class IVMValueSlot : public IVMValueObject {
public:
    virtual void Reserved2() {}
    virtual void Reserved3() {}
    virtual void SetInteger(int32_t value) = 0;  // 4
    virtual void Reserved5() {}
    virtual void Reserved6() {}
    virtual void SetValue(const STVMValueRecord* value) = 0;  // 7: a copy is taken
    virtual void Reserved8() {}
    virtual int32_t nGetInteger() = 0;  // 9

protected:
    ~IVMValueSlot() = default;
};

// Walks the numbers of an IVMIndexed.
class IVMEnumerator {
public:
    virtual int32_t AddRef() = 0;   // 0
    virtual int32_t Release() = 0;  // 1
    virtual int32_t nEnumSlot2() { return 0; }
    virtual int32_t nEnumSlot3() { return 1; }
    virtual void EnumSlot4() {}
    virtual void EnumSlot5() {}
    virtual int32_t nEnumSlot6() { return 1; }
    // 7: 1 when there is nothing to walk; else back to the first number and 0.
    virtual int32_t nFirst() = 0;
    // 8: 1 at the end; else the next number and 0.
    virtual int32_t nNext() = 0;
    // 9: the current number's value into `out`; 0 or 0x80000001.
    virtual int32_t nGetCurrent(IVMValueSlot* out, intptr_t reserved, CXError* error) = 0;
    // 10: the current number into `out`'s slot 4; 0.
    virtual int32_t GetCurrentKey(IVMValueSlot* out) = 0;
    // 11: the current number's value replaced; 0 or 0x80000001.
    virtual int32_t nSetCurrent(const STVMValueRecord* value, intptr_t reserved,
                                CXError* error) = 0;
    virtual int32_t nEnumSlot12() { return static_cast<int32_t>(0x80000002); }

protected:
    ~IVMEnumerator() = default;
};

// Values by number. Numbers arrive as VM values of type 1, 4 or 8.
class IVMIndexed {
public:
    virtual int32_t AddRef() = 0;   // 0
    virtual int32_t Release() = 0;  // 1
    virtual void* pGetMain() = 0;   // 2: the object behind, with a reference added
    virtual int32_t nIndexedSlot3() { return 1; }
    virtual void IndexedSlot4() {}
    virtual void IndexedSlot5() {}
    virtual int32_t nIndexedSlot6() { return 2; }
    // 7: *has = 1 when there is a value of that number, else 0; answers 0.
    virtual int32_t nHasValue(const STVMValueRecord* number, uint8_t* has) = 0;
    // 8: the value of that number into `out`; 0 or 0x80000001 (the reason in error).
    virtual int32_t nGetValue(const STVMValueRecord* number, IVMValueSlot* out, intptr_t reserved,
                              CXError* error) = 0;
    // 9: a new enumerator with one reference, or null.
    virtual IVMEnumerator* pEnumerate(intptr_t reserved, CXError* error) = 0;
    // 10: the value of that number replaced; 0 or 0x80000001.
    virtual int32_t nSetValue(const STVMValueRecord* number, const STVMValueRecord* value,
                              intptr_t reserved, CXError* error) = 0;
    // 11: slot 10.
    virtual int32_t nSetValueAgain(const STVMValueRecord* number, const STVMValueRecord* value,
                                   intptr_t reserved, CXError* error) {
        return nSetValue(number, value, reserved, error);
    }
    virtual int32_t nIndexedSlot12() { return static_cast<int32_t>(0x80000003); }
    virtual int32_t nIndexedSlot13() { return static_cast<int32_t>(0x80000003); }
    virtual int32_t nIndexedSlot14() { return static_cast<int32_t>(0x80000003); }

protected:
    ~IVMIndexed() = default;
};
