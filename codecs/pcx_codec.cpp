/*
 * Recognises a stream by its first and third bytes; the second has no say.
 */
#include "codecs/pcx_codec.h"

#include <cstring>

#include "codecs/stream_probe.h"

bool CCodecPcx::bMatchStream(CStreamHolder* stream) {
    uint8_t head[128] = {};
    const int32_t read = nReadStreamHead(stream, head, sizeof(head));
    if (read < 3) return false;
    return head[0] == 10 && head[2] == 1;
}
