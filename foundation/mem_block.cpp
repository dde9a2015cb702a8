/*
 * Frees and reallocates the memory at each size change, and records the new size only once the
 * allocation has succeeded.
 */
#include "foundation/mem_block.h"

#include <cstring>

#include "foundation/module_heap.h"

CMemBlock::~CMemBlock() {
    qx::heap::Free(m_pData);
}

bool CMemBlock::Resize(int32_t size) {
    if (size < 0) return false;
    if (size == m_nSize) return true;
    qx::heap::Free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    if (size == 0) return true;
    m_pData = qx::heap::Alloc(static_cast<size_t>(size));
    if (!m_pData) return false;
    m_nSize = size;
    return true;
}

// The data must not lie inside this block, since Resize may free it before the copy.
bool CMemBlock::Assign(const void* data, int32_t size) {
    if (size > 0 && !data) return false;
    if (!Resize(size)) return false;
    if (m_pData) std::memcpy(m_pData, data, static_cast<size_t>(size));
    return true;
}
