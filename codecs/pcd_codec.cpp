/*
 * Recognises a stream by the four characters "PCD_" at any offset within its first 5000 bytes.
 */
#include "codecs/pcd_codec.h"

#include <cstring>

#include "codecs/stream_probe.h"

bool CCodecPcd::bMatchStream(CStreamHolder* stream) {
    uint8_t head[5000] = {};
    const int32_t read = nReadStreamHead(stream, head, sizeof(head));
    if (read < 4) return false;
    for (int32_t i = 0; i + 4 <= read; ++i) {
        if (std::memcmp(head + i, "PCD_", 4) == 0) return true;
    }
    return false;
}
