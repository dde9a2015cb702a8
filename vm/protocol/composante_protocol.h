// A component instance as the VM calls it. The VM gets an instance from the descriptor's
// instance factory, stores the call context of each call through slot 12, reads the error
// object through slot 8 afterwards and destroys the instance through slot 6 (instances carry
// no reference count). The slot order here is binding; every instance of the module answers
// protocol 8, version 2 and component 61.
//
// The factory answers a CXComposante pointer: CXComposante derives from IXComposante alone
// and first, so the pointer is the address of its IXComposante.
#pragma once

#include <cstdint>

class CXError;
struct STCallContext;

namespace qx::vm {

inline constexpr int32_t kComposanteProtocol = 8;
inline constexpr int32_t kComposanteProtocolVersion = 2;

// Slot 11: option 1 replaces the instance's owner thread.
inline constexpr int32_t kComposanteOptionOwnerThread = 1;

}  // namespace qx::vm

// The record the VM passes to slots 13 and 14. While the handler runs it stands as the call
// context. The first two words are the VM's own; the module reads the two values after them.
struct STComposanteRequest {
    int32_t anVMWords[2];
    int32_t nValue1;  // slot 21's argument; slot 22's first
    int32_t nValue2;  // slot 22's second
};

class IXComposante {
public:
    virtual int32_t nGetProtocol() = 0;    // 0: 8
    virtual int32_t nGetVersion() = 0;     // 1: 2
    virtual int32_t nGetComposante() = 0;  // 2: 61
    virtual void Reserved3() = 0;          // 3
    virtual void Reserved4() = 0;          // 4
    virtual void Reserved5() = 0;          // 5
    // 6: destroys the instance (slot 18 with flag 1); answers 0.
    virtual int32_t Release() = 0;
    virtual int32_t nZero() = 0;  // 7
    // 8: the instance's error object (the instance keeps its reference).
    virtual CXError* pGetError() = 0;
    virtual int32_t ForwardSlot19() = 0;  // 9: slot 19's answer
    virtual void ForwardSlot20() = 0;     // 10
    // 11: option 1 sets the owner thread to the value (true); other options answer false.
    virtual bool bSetOption(int32_t option, intptr_t value) = 0;
    // 12: stores the context and the calling thread; answers the context stored before.
    virtual STCallContext* pSetCallContext(STCallContext* context) = 0;
    // 13: slot 21 with the record's first value, the record standing as the call context.
    virtual int32_t nRunRequest(STComposanteRequest* request) = 0;
    // 14: slot 22 with both values likewise; true when the error object is at level 1 after.
    virtual bool bRunRequest2(STComposanteRequest* request) = 0;
    virtual void ForwardSlot23(intptr_t value) = 0;  // 15
    virtual void DoNothing1(intptr_t value) = 0;     // 16
    virtual void Reserved17() = 0;                   // 17
    // 18: destroys the instance; flag bit 0 also frees its memory.
    virtual void DeletingDestructor(uint32_t flags) = 0;
    virtual int32_t bTrue() = 0;                                  // 19: 1
    virtual void Reserved20() = 0;                                // 20
    virtual int32_t nOnRequest(int32_t value) = 0;                // 21
    virtual void OnRequest2(int32_t value1, int32_t value2) = 0;  // 22
    virtual void OnRequest3(intptr_t value) = 0;                  // 23

protected:
    ~IXComposante() = default;
};
