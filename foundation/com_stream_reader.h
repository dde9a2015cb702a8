// CXComStreamReader: the companion interface of the COM stream adapter, asked for by
// IID {025D1823-6C7D-447B-BBDB-A3CBC3DFA2FC}: the stream's size and heap copies of byte
// ranges. It holds one COM reference to its adapter.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/com/unknown.h"

class CXComStream;

// {025D1823-6C7D-447B-BBDB-A3CBC3DFA2FC}
inline constexpr IID IID_IXComStreamReader = {
    0x025D1823, 0x6C7D, 0x447B, {0xBB, 0xDB, 0xA3, 0xCB, 0xC3, 0xDF, 0xA2, 0xFC}};

class IXComStreamReader : public IUnknown {
public:
    // The stream's size, saturated at 0xFFFFFFFF.
    virtual HRESULT GetSize(ULONG* size) = 0;
    // A heap copy of `size` bytes at `offset` (free it with FreeRangeCopy). E_POINTER for a
    // null out, E_INVALIDARG for a size of 0 or a range the stream does not hold whole.
    virtual HRESULT GetRangeCopy(ULONG size, ULONG offset, void** data) = 0;
    virtual HRESULT FreeRangeCopy(DWORD unused1, void* block, DWORD unused2, DWORD unused3) = 0;

protected:
    ~IXComStreamReader() = default;
};

class CXComStreamReader final : public IXComStreamReader {
public:
    explicit CXComStreamReader(CXComStream* stream);
    CXComStreamReader(const CXComStreamReader&) = delete;
    CXComStreamReader& operator=(const CXComStreamReader&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetSize(ULONG* size) override;
    HRESULT GetRangeCopy(ULONG size, ULONG offset, void** data) override;
    HRESULT FreeRangeCopy(DWORD unused1, void* block, DWORD unused2, DWORD unused3) override;

private:
    ~CXComStreamReader();

    std::atomic<int32_t> m_nRefCount{0};
    CXComStream* m_pStream;  // one COM reference
};
