#include "image/library/image_library.h"

#include "vm/protocol/vm_services.h"

CImageLibrary::CImageLibrary() {
    InitializeCriticalSection(&m_csCache);
    InitializeCriticalSection(&m_csThumbnail);
}

CImageLibrary::~CImageLibrary() {
    DeleteCriticalSection(&m_csThumbnail);
    DeleteCriticalSection(&m_csCache);
}

int32_t CImageLibrary::AddRef() {
    return m_pOwner != nullptr ? m_pOwner->AddRefOwner() : 1;
}

int32_t CImageLibrary::Release() {
    return m_pOwner != nullptr ? m_pOwner->ReleaseOwner() : 1;
}

void CImageLibrary::ReleaseFallback() {
    IComposanteProxy* const fallback = m_pFallback;
    m_pFallback = nullptr;
    if (fallback != nullptr) fallback->Release();
}
