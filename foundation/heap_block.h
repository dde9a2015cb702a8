// CXHeapBlock: a block of the module's C heap owned for one scope (transfer buffers).
#pragma once

#include <cstddef>

#include "foundation/module_heap.h"

class CXHeapBlock {
public:
    explicit CXHeapBlock(size_t bytes) : m_pData(qx::heap::Alloc(bytes)) {}
    ~CXHeapBlock() { qx::heap::Free(m_pData); }
    CXHeapBlock(const CXHeapBlock&) = delete;
    CXHeapBlock& operator=(const CXHeapBlock&) = delete;

    unsigned char* pGet() const { return static_cast<unsigned char*>(m_pData); }
    explicit operator bool() const { return m_pData != nullptr; }

private:
    void* m_pData;
};
