/*
 * Recognises a Flash stream by its first three bytes, FWS or CWS; a shorter stream never matches.
 */
#include "codecs/swf_codec.h"

#include <cstring>

#include "codecs/stream_probe.h"

bool CCodecSwf::bMatchStream(CStreamHolder* stream) {
    uint8_t head[3] = {};
    const int32_t read = nReadStreamHead(stream, head, sizeof(head));
    if (read < 3) return false;
    return std::memcmp(head, "FWS", 3) == 0 || std::memcmp(head, "CWS", 3) == 0;
}
