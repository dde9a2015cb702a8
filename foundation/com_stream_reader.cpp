#include "foundation/com_stream_reader.h"

#include "foundation/com_stream.h"
#include "foundation/module_heap.h"

CXComStreamReader::CXComStreamReader(CXComStream* stream) : m_pStream(stream) {
    m_pStream->AddRef();
}

CXComStreamReader::~CXComStreamReader() {
    m_pStream->Release();
}

HRESULT CXComStreamReader::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IXComStreamReader))
        return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IXComStreamReader*>(this);
    return S_OK;
}

ULONG CXComStreamReader::AddRef() {
    return static_cast<ULONG>(m_nRefCount.fetch_add(1, std::memory_order_acq_rel) + 1);
}

ULONG CXComStreamReader::Release() {
    const int32_t count = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

HRESULT CXComStreamReader::GetSize(ULONG* size) {
    const int64_t bytes = m_pStream->pGetStream()->nGetSize();
    if (bytes < 0) {
        if (size) *size = 0;
        return E_FAIL;
    }
    if (size) *size = bytes > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<ULONG>(bytes);
    return S_OK;
}

HRESULT CXComStreamReader::GetRangeCopy(ULONG size, ULONG offset, void** data) {
    if (data == nullptr) return E_POINTER;
    *data = nullptr;
    if (size == 0) return E_INVALIDARG;
    void* block = qx::heap::Alloc(size);
    if (block == nullptr) return E_INVALIDARG;
    uint32_t got = 0;
    if (!m_pStream->pGetStream()->bReadAt(offset, block, size, &got) || got != size) {
        qx::heap::Free(block);
        return E_INVALIDARG;
    }
    *data = block;
    return S_OK;
}

HRESULT CXComStreamReader::FreeRangeCopy(DWORD, void* block, DWORD, DWORD) {
    qx::heap::Free(block);
    return S_OK;
}
