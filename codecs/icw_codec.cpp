#include "codecs/icw_codec.h"

#include <cstring>

#include "codecs/stream_probe.h"

bool CCodecIcw::bMatchStream(CStreamHolder* stream) {
    uint8_t head[19] = {};
    const int32_t read = nReadStreamHead(stream, head, sizeof(head));
    if (read < 19) return false;
    return std::memcmp(head, "IBM", 3) == 0 && nLe32(head + 15) < 2048;
}
