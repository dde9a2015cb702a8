// The WEBP decoder on any bytes: it loads or refuses, never reads outside its input.
#include <cstddef>
#include <cstdint>

#include "codecs/webp_codec.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeInput<CCodecWebp>(data, size, u"fuzz.webp");
    return 0;
}
