/*
 * Recognises WebP data by its 12-byte RIFF header and decodes it with libwebp into a bottom-up
 * DIB. The buffer and stream matchers both end in bCheckHeader, which also compares the declared
 * length with the real one. bDecodeBuffer does not repeat that test and relies on libwebp to judge
 * the data.
 */
#include "codecs/webp_codec.h"

#include <webp/decode.h>

#include <cstring>

#include "codecs/stream_probe.h"
#include "foundation/image_library_errors.h"
#include "foundation/module_def.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "image/dib_data.h"

// The RIFF length leaves out the first 8 bytes, so a file of 1000 bytes must declare 992; cut or
// extended files do not match. The caller must supply at least 12 bytes.
bool CCodecWebp::bCheckHeader(const uint8_t* head, uint64_t totalSize) {
    return std::memcmp(head, "RIFF", 4) == 0 && uint64_t{nLe32(head + 4)} + 8 == totalSize &&
           std::memcmp(head + 8, "WEBP", 4) == 0;
}

bool CCodecWebp::bMatchBuffer(const STMemoryRange& range) {
    return range.pData && range.nSize >= 12 &&
           bCheckHeader(static_cast<const uint8_t*>(range.pData), range.nSize);
}

bool CCodecWebp::bMatchStream(CStreamHolder* stream) {
    IXStream* inner = stream ? stream->pGetStream() : nullptr;
    if (!inner || !inner->bSeek(0, kSeekBegin)) return false;
    uint8_t head[12] = {};
    uint32_t read = 0;
    const bool ok = inner->bRead(head, sizeof(head), &read) && read == sizeof(head);
    // Finding the size moves the stream to its end, so it is rewound afterwards, whether or not
    // the read succeeded.
    const int64_t size = inner->nSeekEnd();
    inner->bSeek(0, kSeekBegin);
    return ok && size > 0 && bCheckHeader(head, static_cast<uint64_t>(size));
}

bool CCodecWebp::bDecodeBuffer(const STMemoryRange& range, CDibData* data, CXError* error) {
    if (data == nullptr || range.pData == nullptr) return false;
    const auto* bytes = static_cast<const uint8_t*>(range.pData);
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(bytes, range.nSize, &features) != VP8_STATUS_OK) {
        if (error != nullptr)
            error->SetError(gModuleDef, kImageErrorCodec, u"webp", u"not enough data");
        return false;
    }
    const bool alpha = features.has_alpha != 0;
    // Rounds the row up to 4 bytes: 5 pixels take 15 bytes without alpha and become 16, while with
    // alpha they take 20 and stay so.
    const int64_t stride = ((alpha ? 4 : 3) * int64_t{features.width} + 3) & ~int64_t{3};
    if (!bAllocDibData(*this, data, features.width, features.height, stride, alpha)) return false;

    // Bottom-up rows: the top row goes last in memory, written with a negative stride.
    const size_t size = static_cast<size_t>(stride * features.height);
    // With 3 rows this points 2 strides into the block, and libwebp steps back from there. The
    // size passed is still that of the whole block.
    uint8_t* last = data->pGetBits() + stride * (features.height - 1);
    const int outStride = -static_cast<int>(stride);
    const uint8_t* out = alpha ? WebPDecodeBGRAInto(bytes, range.nSize, last, size, outStride)
                               : WebPDecodeBGRInto(bytes, range.nSize, last, size, outStride);
    return out != nullptr;
}
