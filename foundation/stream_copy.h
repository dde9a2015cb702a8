// The block loop that copies a count of bytes from one stream to another, shared by the
// streams and the stream holder: partial reads of whole blocks, exact writes of what was
// read; a read beyond the count moves the source back by the excess.
#pragma once

#include <cstdint>

#include "foundation/heap_block.h"
#include "foundation/xstream.h"

// count < 0: from the position to the end. True when `count` bytes were copied; false
// when a read or a write fails, the block cannot be had, or the source ends first.
template <typename TSource, typename TTarget>
bool bCopyStreamBlocks(TSource& source, TTarget& target, int64_t count, uint32_t blockSize) {
    if (count == 0) return true;
    if (count < 0) {
        const int64_t size = source.nGetSize();
        if (size < 0) return false;
        count = size - static_cast<int64_t>(source.nGetPosition());
        if (count <= 0) return true;
    }
    CXHeapBlock block(blockSize);
    if (!block) return false;
    uint64_t remaining = static_cast<uint64_t>(count);
    while (remaining > 0) {
        uint32_t got = 0;
        if (!source.bRead(block.pGet(), blockSize, &got)) return false;
        uint32_t use = got;
        if (got > remaining) {
            use = static_cast<uint32_t>(remaining);
            if (!source.bSeek(-static_cast<int64_t>(got - use), kSeekCurrent)) return false;
        }
        if (use > 0 && !target.bWrite(block.pGet(), use, nullptr)) return false;
        remaining -= use;
        if (got < blockSize) break;  // the end of the source
    }
    return remaining == 0;
}
