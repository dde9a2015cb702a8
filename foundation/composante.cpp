#include "foundation/composante.h"

#include <cstdarg>

#include "platform/win32/kernel.h"

CXComposante::CXComposante()
    : m_pError(new _CXErrorModule61()), m_nOwnerThread(GetCurrentThreadId()) {
    m_pError->AddRef();
}

CXComposante::~CXComposante() {
    m_pError->Release();
    m_pError = nullptr;
}

int32_t CXComposante::Release() {
    DeletingDestructor(1);
    return 0;
}

void CXComposante::DeletingDestructor(uint32_t flags) {
    if ((flags & 1) != 0) {
        delete this;
    } else {
        this->~CXComposante();
    }
}

bool CXComposante::bSetOption(int32_t option, intptr_t value) {
    if (option != qx::vm::kComposanteOptionOwnerThread) return false;
    m_nOwnerThread = static_cast<DWORD>(value);
    return true;
}

STCallContext* CXComposante::pSetCallContext(STCallContext* context) {
    STCallContext* previous = m_pCallContext;
    m_pCallContext = context;
    m_nCallThread = GetCurrentThreadId();
    return previous;
}

template <class Handler>
bool CXComposante::bRunWithRequestContext(STComposanteRequest* request, Handler&& handler) {
    STCallContext* const saved = m_pCallContext;
    // The request record stands as the call context while its handler runs.
    m_pCallContext = reinterpret_cast<STCallContext*>(request);
    m_nCallThread = GetCurrentThreadId();
    bool completed = true;
    try {
        handler();
        m_nCallThread = GetCurrentThreadId();
    } catch (...) {
        completed = false;
        SetErrorFromException();
    }
    m_pCallContext = saved;
    return completed;
}

void CXComposante::SetErrorFromException() {
    try {
        throw;
    } catch (const CXError& caught) {
        // The module's own failures travel as error objects: they become the instance's.
        if (&caught != m_pError) m_pError->CopyAll(caught);
    } catch (...) {
        m_pError->AddTrace(u"##(CXComposante)-Exception non traitee dans une requete##");
    }
    // Whatever was thrown, the call failed: it must not read as a success.
    if (!m_pError->bIsError()) m_pError->SetLevel(kErrorLevelSystem);
}

int32_t CXComposante::nRunRequest(STComposanteRequest* request) {
    if (request == nullptr) return 0;
    int32_t result = 0;
    if (!bRunWithRequestContext(request, [&] { result = nOnRequest(request->nValue1); })) return 0;
    return result;
}

bool CXComposante::bRunRequest2(STComposanteRequest* request) {
    if (request == nullptr) return false;
    if (!bRunWithRequestContext(request, [&] { OnRequest2(request->nValue1, request->nValue2); })) {
        return false;
    }
    return !m_pError->bIsError();
}

void CXComposante::SetError(const STModuleDef& module, uint32_t errorNumber, ...) {
    va_list args;
    va_start(args, errorNumber);
    m_pError->SetErrorV(module, errorNumber, args);
    va_end(args);
}
