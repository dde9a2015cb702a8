/*
 * Recognises a bitmap array by its 14-byte header and hands the bitmap behind it to the inherited
 * file loader.
 */
#include "codecs/bitmap_array_codec.h"

#include "codecs/stream_probe.h"
#include "foundation/stream_holder.h"
#include "image/image_types.h"

namespace {
bool bIsArrayHeader(const uint8_t* head) {
    return head[0] == 'B' && head[1] == 'A' && nLe16(head + 2) == 40;
}
}  // namespace

bool CCodecBitmapArray::bLoadFromStream(CStreamHolder* stream, int32_t, CXError* error) {
    if (!stream) return false;
    uint8_t head[14];
    uint32_t read = 0;
    if (!stream->bRead(head, sizeof(head), &read)) {
        CopyStreamError(stream, error);
        return false;
    }
    if (read != sizeof(head) || !bIsArrayHeader(head)) return false;
    // The full read leaves the stream 14 bytes in, where the loader must find "BM" at once because
    // searching is off.
    return bLoadFile(stream, error, false, true);
}

bool CCodecBitmapArray::bMatchStream(CStreamHolder* stream, int32_t kind) {
    if (kind == kSourcePackedDib) return false;
    uint8_t head[14] = {};
    return nReadStreamHead(stream, head, sizeof(head)) >= 14 && bIsArrayHeader(head);
}
