#include "image/byte_block.h"

#include <cstring>
#include <new>

#include "image/dib_geometry.h"

CByteBlock pAllocBytes(uint64_t bytes, bool zeroed) {
    if (bytes > kMaxDibBytes) return nullptr;
    const size_t size = bytes == 0 ? 1 : static_cast<size_t>(bytes);
    CByteBlock block(new (std::nothrow) uint8_t[size]);
    if (block && zeroed) std::memset(block.get(), 0, size);
    return block;
}
