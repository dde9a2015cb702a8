// CMemBlock: a heap byte block of exactly its size (null data for size 0).
#pragma once

#include <cstdint>

class CMemBlock {
public:
    CMemBlock() = default;
    virtual ~CMemBlock();
    CMemBlock(const CMemBlock&) = delete;
    CMemBlock& operator=(const CMemBlock&) = delete;

    // Frees the data and allocates exactly size bytes when the size differs; the contents
    // are not kept. False (and an empty block) when the allocation fails or size < 0.
    virtual bool Resize(int32_t size);
    // Resize, then a copy of size bytes from data.
    bool Assign(const void* data, int32_t size);

    void* pGetData() const { return m_pData; }
    int32_t nGetSize() const { return m_nSize; }

private:
    void* m_pData = nullptr;
    int32_t m_nSize = 0;
};
