// The WEBP decoder on arbitrary bytes, through the stream load an image uses.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/webp_codec.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "platform/win32/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    CCodecWebp* image = new CCodecWebp(nullptr);
    {
        CStreamHolder holder;
        CXMemoryStream* stream = pNewStream<CXMemoryStream>();
        stream->bAttach(bytes.empty() ? nullptr : bytes.data(),
                        static_cast<uint32_t>(bytes.size()));
        stream->bOpen(u"fuzz.webp", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr);
        holder.Attach(stream);
        _CXErrorModule61 error;
        if (CCodecWebp::bMatchStream(&holder)) image->bLoadFromStream(&holder, 1, &error);
    }
    image->Release();
    return 0;
}
