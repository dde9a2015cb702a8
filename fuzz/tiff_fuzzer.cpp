// The TIFF decoder on arbitrary bytes: a full load, every page shown, the tags and the tag
// list of what loaded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/tiff_codec.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "platform/win32/files.h"
#include "vm/vm_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    CCodecTiff* image = new CCodecTiff(nullptr);
    {
        CStreamHolder holder;
        CXMemoryStream* stream = pNewStream<CXMemoryStream>();
        stream->bAttach(bytes.empty() ? nullptr : bytes.data(),
                        static_cast<uint32_t>(bytes.size()));
        stream->bOpen(u"fuzz.tif", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr);
        holder.Attach(stream);
        if (CCodecTiff::bMatchStream(&holder) && image->bLoadFromStream(&holder, 1, nullptr)) {
            for (int32_t page = 0; page < image->nGetPageCount(); ++page)
                image->bSelectPage(page);
            image->pGetTagList();
            for (int32_t tag : {256, 269, 273, 282, 297, 305, 338, 347, 700, 34675, 0x10000}) {
                CVMValue value;
                image->bGetTag(tag, &value);
            }
        }
    }
    image->Release();
    return 0;
}
