// Base64 decoding of any text, into a new block and into buffers of every small capacity.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "foundation/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The cap also keeps the cast to int32_t below lossless.
    if (size > (1u << 20)) return 0;
    const auto* text = reinterpret_cast<const char*>(data);
    const auto length = static_cast<int32_t>(size);
    unsigned char* decoded = nullptr;
    int32_t decodedLength = 0;
    DecodeBase64Alloc(text, length, &decoded, &decodedLength);
    // A returned block must hold a zero byte just past the decoded bytes.
    if (decoded != nullptr && decoded[decodedLength] != 0) __builtin_trap();
    std::free(decoded);
    for (int32_t capacity : {1, 2, 3, 7}) {
        auto out = std::make_unique<unsigned char[]>(static_cast<size_t>(capacity));
        DecodeBase64(text, length, out.get(), capacity, &decodedLength);
        // The length has to stay below the capacity, not reach it: capacity 1 allows only length
        // 0, capacity 7 at most 6.
        if (decodedLength >= capacity) __builtin_trap();
    }
    return 0;
}
