// The JPEG decoder on arbitrary bytes: header information, a full decode with the kept
// segments, and the EXIF tags and thumbnail of whatever APP1 came with it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/jpeg_codec.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "foundation/xstring.h"
#include "platform/win32/files.h"
#include "vm/vm_value.h"

namespace {

// Puts a read-only memory stream over the bytes into the holder. Both callers keep the vector
// alive longer than the holder, so the attached memory stays valid while the stream is in use.
void Open(CStreamHolder& holder, std::vector<uint8_t>& bytes) {
    CXMemoryStream* stream = pNewStream<CXMemoryStream>();
    // data() of an empty vector need not be null, so the empty case passes null explicitly.
    stream->bAttach(bytes.empty() ? nullptr : bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->bOpen(u"fuzz.jpg", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr);
    holder.Attach(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    {
        CStreamHolder holder;
        Open(holder, bytes);
        CCodecJpeg::bMatchStream(&holder);
        SIZE found{};
        int32_t bits = 0;
        CXString text;
        CCodecJpeg::bGetInfo(&holder, nullptr, &found, &bits, text);
    }
    // The full load gets its own holder and a newly opened stream, so it does not depend on where
    // the matching and information calls left the first one.
    CCodecJpeg* image = new CCodecJpeg(nullptr);
    {
        CStreamHolder holder;
        Open(holder, bytes);
        if (image->bLoadFromStream(&holder, 1, nullptr)) {
            image->pGetTagList();
            // Tags are asked for only after a successful load; 0x10000 lies outside the 16-bit
            // range of stored tags.
            for (int32_t tag : {2, 256, 271, 306, 513, 36867, 0x10000}) {
                CVMValue value;
                image->bGetTag(tag, &value);
            }
        }
    }
    image->Release();
    return 0;
}
