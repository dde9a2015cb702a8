// The block coder on any block: stored or packed, it decodes into the destination it is given
// or fails, never writing past it; what decodes is encoded again and must decode the same.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/compressor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    // The first byte sizes the destination, so that short ones are tried too.
    const uint32_t capacity = data[0] == 0 ? 1u << 16 : data[0] * 37u;
    std::vector<uint8_t> out(capacity);
    CXCompressor coder;
    coder.SetMethod(4);
    coder.SetSource(data + 1, static_cast<uint32_t>(size - 1));
    coder.SetDestination(out.data(), capacity);
    const int32_t decoded = coder.nDecode();
    if (decoded <= 0) return 0;
    std::vector<uint8_t> packed(static_cast<size_t>(decoded) * 2 + 64);
    coder.SetSource(out.data(), static_cast<uint32_t>(decoded));
    coder.SetDestination(packed.data(), static_cast<uint32_t>(packed.size()));
    const int32_t length = coder.nEncode();
    if (length <= 0) __builtin_trap();
    // What was encoded decodes to the same bytes.
    std::vector<uint8_t> again(static_cast<size_t>(decoded));
    coder.SetSource(packed.data(), static_cast<uint32_t>(length));
    coder.SetDestination(again.data(), static_cast<uint32_t>(again.size()));
    if (coder.nDecode() != decoded ||
        again != std::vector<uint8_t>(out.begin(), out.begin() + decoded))
        __builtin_trap();
    return 0;
}
