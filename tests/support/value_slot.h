// A VM value slot for tests of what the module writes into the VM's slots: it keeps the last
// integer or value it was given, and is never freed through its references.
#pragma once

#include <cstdint>

#include "vm/protocol/vm_indexed.h"
#include "vm/vm_value.h"

class CTestValueSlot final : public IVMValueSlot {
public:
    explicit CTestValueSlot(int32_t given = 0) : integer(given) {}
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void SetInteger(int32_t v) override { integer = v; }
    void SetValue(const STVMValueRecord* record) override {
        value = *CVMValue::pFromRecord(const_cast<STVMValueRecord*>(record));
    }
    int32_t nGetInteger() override { return integer; }

    int32_t integer;
    CVMValue value;
};
