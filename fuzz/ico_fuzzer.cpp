// The icon decoder on arbitrary bytes: a full load and every entry shown.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/ico_codec.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "platform/win32/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    CCodecIco* image = new CCodecIco(nullptr);
    {
        CStreamHolder holder;
        CXMemoryStream* stream = pNewStream<CXMemoryStream>();
        stream->bAttach(bytes.empty() ? nullptr : bytes.data(),
                        static_cast<uint32_t>(bytes.size()));
        stream->bOpen(u"fuzz.ico", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr);
        holder.Attach(stream);
        if (CCodecIco::bMatchStream(&holder, 1) && image->bLoadFromStream(&holder, 1, nullptr)) {
            for (int32_t page = 0; page < image->nGetPageCount(); ++page)
                image->bSelectPage(page);
            if (CImage* clone = image->pClone()) clone->Release();
        }
    }
    image->Release();
    return 0;
}
