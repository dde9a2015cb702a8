// The BMP decoder on any bytes: it loads or refuses, never reads outside its input.
#include <cstddef>
#include <cstdint>

#include "codecs/bmp_codec.h"
#include "foundation/xerror.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFuzzStream source(data, size, u"fuzz.bmp");
    TRef<CCodecBmp> image(new CCodecBmp(nullptr));
    _CXErrorModule61 error;
    image->bLoadFromStream(source.pGet(), 1, &error);
    return 0;
}
