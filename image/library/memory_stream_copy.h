// CMemoryStreamCopy: a memory stream over a private byte block that it owns, for loads whose
// bytes must outlive the caller's buffer or come from another module's reader. Made with a
// count of 0 like every stream; its holder's reference frees it, and the block with it.
#pragma once

#include <cstdint>

#include "foundation/mem_block.h"
#include "foundation/memory_stream.h"

class CMemoryStreamCopy final : public CXMemoryStream {
public:
    CMemoryStreamCopy() = default;

    // Only while closed: the block takes a copy of the bytes and becomes the content.
    bool bCopy(const void* data, uint32_t size);
    // The block that a reader fills before bTakeBlock.
    CMemBlock* pGetBlock() { return &m_block; }
    // Only while closed: the block as it now stands becomes the content.
    bool bTakeBlock();

private:
    CMemBlock m_block;
};
