// The icon decoder on any bytes: a full load, every entry shown, the icon handle and a clone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/ico_codec.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    CMemorySource source(std::vector<uint8_t>(data, data + size), u"fuzz.ico");
    TRef<CCodecIco> image(new CCodecIco(nullptr));
    if (!image->bLoadFromStream(source.pGet(), 1, nullptr)) return 0;
    for (int32_t page = 0; page < image->nGetPageCount(); ++page)
        image->bSelectPage(page);
    image->hGetIcon();
    TRef<CImage> clone(image->pClone());
    return 0;
}
