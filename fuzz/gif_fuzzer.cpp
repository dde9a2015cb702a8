// The GIF reader on arbitrary bytes: the first pass, the information and a full decode of
// every frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/gif_codec.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "foundation/xstring.h"
#include "platform/win32/files.h"

namespace {

void Open(CStreamHolder& holder, std::vector<uint8_t>& bytes) {
    CXMemoryStream* stream = pNewStream<CXMemoryStream>();
    stream->bAttach(bytes.empty() ? nullptr : bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->bOpen(u"fuzz.gif", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr);
    holder.Attach(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    GifScanFrames(bytes.data(), bytes.size());
    {
        CStreamHolder holder;
        Open(holder, bytes);
        CCodecGif::bMatchStream(&holder);
        SIZE found{};
        int32_t bits = 0;
        CXString text;
        CCodecGif::bGetInfo(&holder, 1, nullptr, &found, &bits, &text);
    }
    CCodecGif* image = new CCodecGif(nullptr);
    {
        CStreamHolder holder;
        Open(holder, bytes);
        image->bLoadFromStream(&holder, 1, nullptr);
    }
    image->Release();
    return 0;
}
