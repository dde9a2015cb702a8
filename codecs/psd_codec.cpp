/*
 * Recognises a Photoshop stream by signature and version 1; a stream of fewer than 26 bytes is
 * refused.
 */
#include "codecs/psd_codec.h"

#include <cstring>

#include "codecs/stream_probe.h"

bool CCodecPsd::bMatchStream(CStreamHolder* stream) {
    uint8_t head[26] = {};
    const int32_t read = nReadStreamHead(stream, head, sizeof(head));
    if (read < 26) return false;
    return std::memcmp(head, "8BPS", 4) == 0 && head[4] == 0 && head[5] == 1;
}
