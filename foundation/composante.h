// CXComposante: the base of the component instances the VM creates and calls. It holds the
// instance's error object (which the VM reads after each call), the thread that made the
// instance and the thread of the call in progress, and the VM call context of that call so
// that implementations can read further arguments and hand back results through it.
// Not locked: the VM makes the calls of one instance one at a time, on any thread.
#pragma once

#include <cstdint>

#include "foundation/module_def.h"
#include "foundation/xerror.h"
#include "platform/win32/types.h"
#include "vm/protocol/composante_protocol.h"

class CXComposante : public IXComposante {
public:
    CXComposante(const CXComposante&) = delete;
    CXComposante& operator=(const CXComposante&) = delete;

    int32_t nGetProtocol() override = 0;
    int32_t nGetVersion() override = 0;
    int32_t nGetComposante() override = 0;
    void Reserved3() override {}
    void Reserved4() override {}
    void Reserved5() override {}
    int32_t Release() override;
    int32_t nZero() override { return 0; }
    CXError* pGetError() override { return m_pError; }
    int32_t ForwardSlot19() override { return bTrue(); }
    void ForwardSlot20() override { Reserved20(); }
    bool bSetOption(int32_t option, intptr_t value) override;
    STCallContext* pSetCallContext(STCallContext* context) override;
    int32_t nRunRequest(STComposanteRequest* request) override;
    bool bRunRequest2(STComposanteRequest* request) override;
    void ForwardSlot23(intptr_t value) override { OnRequest3(value); }
    void DoNothing1(intptr_t) override {}
    void Reserved17() override {}
    // The virtual destructor runs the whole chain, so derived classes need not override it.
    void DeletingDestructor(uint32_t flags) override;
    int32_t bTrue() override { return 1; }
    void Reserved20() override {}
    int32_t nOnRequest(int32_t) override { return 0; }
    void OnRequest2(int32_t, int32_t) override {}
    void OnRequest3(intptr_t) override {}

    // The language functions' implementations report their failures this way (CXError::SetError
    // on the instance's error object).
    void SetError(const STModuleDef& module, uint32_t errorNumber, ...);

    STCallContext* pGetCallContext() const { return m_pCallContext; }
    DWORD nGetOwnerThread() const { return m_nOwnerThread; }
    DWORD nGetCallThread() const { return m_nCallThread; }

protected:
    // No call context, owner thread = the calling thread, call thread 0, a new error object.
    CXComposante();
    // Releases the error object. Instances are destroyed through slot 6 or 18 only.
    virtual ~CXComposante();

private:
    // Runs a request handler with the record as call context. An exception of the handler
    // does not leave the module: it goes into the error object and false is answered.
    template <class Handler>
    bool bRunWithRequestContext(STComposanteRequest* request, Handler&& handler);
    void SetErrorFromException();

    STCallContext* m_pCallContext = nullptr;
    CXError* m_pError;
    DWORD m_nOwnerThread;
    DWORD m_nCallThread = 0;
};
