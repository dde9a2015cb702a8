#include "codecs/png_codec.h"

#include <cstring>

#include "foundation/stream_holder.h"

namespace {
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
}

bool CCodecPng::bIsSignature(const uint8_t* bytes) {
    return std::memcmp(bytes, kPngSignature, sizeof(kPngSignature)) == 0;
}

bool CCodecPng::bMatchBuffer(const STMemoryRange& range) {
    return range.pData && range.nSize >= 8 &&
           bIsSignature(static_cast<const uint8_t*>(range.pData));
}

bool CCodecPng::bMatchStream(CStreamHolder* stream) {
    IXStream* inner = stream ? stream->pGetStream() : nullptr;
    if (!inner || !inner->bSeek(0, kSeekBegin)) return false;
    uint8_t head[8] = {};
    uint32_t read = 0;
    const bool ok = inner->bRead(head, sizeof(head), &read) && read == sizeof(head);
    inner->bSeek(0, kSeekBegin);
    return ok && bIsSignature(head);
}
