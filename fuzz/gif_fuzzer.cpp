// The GIF reader on any bytes: the first pass, the information and a full decode of every
// frame; it loads or refuses, never reads outside its input.
#include <cstddef>
#include <cstdint>

#include "codecs/gif_codec.h"
#include "foundation/xstring.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GifScanFrames(data, size);
    {
        CMemorySource source(std::vector<uint8_t>(data, data + size), u"fuzz.gif");
        SIZE found{};
        int32_t bits = 0;
        CXString text;
        CCodecGif::bMatchStream(source.pGet());
        CCodecGif::bGetInfo(source.pGet(), 1, nullptr, &found, &bits, &text);
    }
    DecodeInput<CCodecGif>(data, size, u"fuzz.gif");
    return 0;
}
