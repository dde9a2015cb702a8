#include "image/byte_block.h"

#include "image/dib_geometry.h"

CByteBlock pAllocBytes(uint64_t bytes, bool zeroed) {
    if (bytes > kMaxDibBytes) return nullptr;
    const size_t size = bytes == 0 ? 1 : static_cast<size_t>(bytes);
    return CByteBlock(static_cast<uint8_t*>(zeroed ? std::calloc(size, 1) : std::malloc(size)));
}
