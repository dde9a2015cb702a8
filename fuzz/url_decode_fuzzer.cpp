// Percent (URL) decoding of any text: the output is never longer than the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/url_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    unsigned char* decoded = nullptr;
    int32_t decodedLength = 0;
    DecodeUrlAlloc(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), &decoded,
                   &decodedLength);
    if (decoded != nullptr &&
        (decodedLength > static_cast<int32_t>(size) || decoded[decodedLength] != 0))
        __builtin_trap();
    std::free(decoded);
    return 0;
}
