#include "codecs/jpeg_codec.h"

#include <cstring>

#include "codecs/stream_probe.h"

bool CCodecJpeg::bMatchStream(CStreamHolder* stream) {
    uint8_t head[32] = {};
    const int32_t read = nReadStreamHead(stream, head, sizeof(head));
    if (read < 32) return false;
    // The first FF D8 must open the data or follow a 12-byte prefix.
    for (int32_t i = 0; i + 1 < 32 && i <= 29; ++i) {
        if (head[i] == 0xFF && head[i + 1] == 0xD8) return i == 0 || i == 12;
    }
    return false;
}
