// CScratchBytes: a work area of bytes on the stack up to kInlineBytes, on the module heap
// above. Used for short-lived text conversions.
#pragma once

#include <cstddef>

#include "foundation/module_heap.h"

class CScratchBytes {
public:
    static constexpr size_t kInlineBytes = 1024;

    CScratchBytes() = default;
    CScratchBytes(const CScratchBytes&) = delete;
    CScratchBytes& operator=(const CScratchBytes&) = delete;
    ~CScratchBytes() { qx::heap::Free(m_pHeap); }

    // Room for `bytes` bytes (contents not kept); null when the heap has none to give.
    unsigned char* pReserve(size_t bytes) {
        qx::heap::Free(m_pHeap);
        m_pHeap = nullptr;
        if (bytes <= kInlineBytes) return m_inline;
        m_pHeap = static_cast<unsigned char*>(qx::heap::Alloc(bytes));
        return m_pHeap;
    }

private:
    unsigned char m_inline[kInlineBytes];
    unsigned char* m_pHeap = nullptr;
};
