// The BMP decoder on any bytes: it loads or refuses, never reads outside its input.
#include <cstddef>
#include <cstdint>

#include "codecs/bmp_codec.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeInput<CCodecBmp>(data, size, u"fuzz.bmp");
    return 0;
}
