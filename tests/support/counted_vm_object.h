// A language object of the VM for tests that hand objects to values and calls: it only counts
// its references (it lives on the test's stack and is never freed through them), and its
// object (slot 7) is a field of its own, so that a test can tell the two addresses apart.
#pragma once

#include <cstdint>

#include "vm/protocol/vm_types.h"

class CCountedVMObject final : public IVMObject {
public:
    int32_t AddRef() override { return ++references; }
    int32_t Release() override { return --references; }
    void* pGetMain() override { return this; }
    int32_t bTrue() override { return 1; }
    void Reserved4() override {}
    void Reserved5() override {}
    int32_t nGetKind() override { return 14; }
    void* pGetObject() override { return &primary; }
    IVMTypeObject* nGetTypeId() override { return nullptr; }
    IVMObjectHandle* pGetVMHandle() override { return nullptr; }
    void SetVMHandle(IVMObjectHandle*) override {}
    IVMObject* pSelf() override { return this; }
    int32_t bQueryType(void** out, IVMTypeObject*, intptr_t, intptr_t) override {
        *out = nullptr;
        return 0;
    }
    void* pCastTo(IVMTypeObject*) override { return nullptr; }
    int32_t bIsSelf(IVMObject* other) override { return other == this ? 1 : 0; }
    int32_t nDescribe(intptr_t, intptr_t, intptr_t* out) override {
        *out = 0;
        return 0;
    }
    void* pGetTypeInterface() override { return nullptr; }
    void CopyFrom(intptr_t, intptr_t, IVMObject*) override {}
    intptr_t nHandleCall3(intptr_t, intptr_t, intptr_t) override { return 0; }
    intptr_t nHandleCall2() override { return 0; }
    int32_t ReleaseAgain() override { return Release(); }

    int32_t references = 1;
    int primary = 0;  // what slot 7 answers points here
};
