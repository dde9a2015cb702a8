/*
 * Makes a private byte block the content of the base memory stream. An open stream is refused,
 * since refilling the block could move bytes still being read.
 */
#include "image/library/memory_stream_copy.h"

#include <cstdint>

bool CMemoryStreamCopy::bCopy(const void* data, uint32_t size) {
    if (nGetState() != kClosed) return false;
    if (size > INT32_MAX) return false;
    if (size != 0 && !m_block.Assign(data, static_cast<int32_t>(size))) return false;
    if (size == 0) m_block.Resize(0);
    return bTakeBlock();
}

bool CMemoryStreamCopy::bTakeBlock() {
    if (nGetState() != kClosed) return false;
    const int32_t size = m_block.nGetSize();
    return bAttach(m_block.pGetData(), size > 0 ? static_cast<uint32_t>(size) : 0);
}
