#include "codecs/gif_codec.h"

#include <cstring>

#include "codecs/stream_probe.h"

bool CCodecGif::bMatchStream(CStreamHolder* stream) {
    uint8_t head[6] = {};
    const int32_t read = nReadStreamHead(stream, head, sizeof(head));
    if (read < 6) return false;
    return std::memcmp(head, "GIF8", 4) == 0 && (head[4] == '7' || head[4] == '9') &&
           head[5] == 'a';
}
