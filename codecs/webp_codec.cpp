#include "codecs/webp_codec.h"

#include <cstring>

#include "codecs/stream_probe.h"
#include "foundation/stream_holder.h"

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
    const int64_t size = inner->nSeekEnd();
    inner->bSeek(0, kSeekBegin);
    return ok && size > 0 && bCheckHeader(head, static_cast<uint64_t>(size));
}
