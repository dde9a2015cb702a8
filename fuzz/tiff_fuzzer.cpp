// The TIFF decoder on any bytes: a full load, every page shown, the tags and the tag list of
// what loaded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/tiff_codec.h"
#include "fuzz/fuzz_input.h"
#include "vm/vm_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    CMemorySource source(std::vector<uint8_t>(data, data + size), u"fuzz.tif");
    TRef<CCodecTiff> image(new CCodecTiff(nullptr));
    if (!image->bLoadFromStream(source.pGet(), 1, nullptr)) return 0;
    for (int32_t page = 0; page < image->nGetPageCount(); ++page)
        image->bSelectPage(page);
    image->pGetTagList();
    for (int32_t tag : {256, 269, 273, 282, 297, 305, 338, 347, 700, 34675, 0x10000}) {
        CVMValue value;
        image->bGetTag(tag, &value);
    }
    return 0;
}
