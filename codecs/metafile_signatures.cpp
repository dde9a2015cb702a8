/*
 * Recognises both kinds of metafile by scanning the start of a stream for fixed little-endian
 * fields at any offset.
 */
#include "codecs/metafile_signatures.h"

#include <cstdint>

#include "codecs/stream_probe.h"

bool CCodecEmf::bMatchStream(CStreamHolder* stream) {
    uint8_t head[1000];
    const int32_t read = nReadStreamHead(stream, head, sizeof(head));
    // A hit at i needs 44 bytes; the bound keeps 109, so 109 bytes read test offset 0 alone.
    for (int32_t i = 0; i < read - 108; ++i) {
        if (nLe32(head + i) == 1 && nLe32(head + i + 40) == 0x464D4520) return true;
    }
    return false;
}

bool CCodecWmf::bMatchStream(CStreamHolder* stream) {
    uint8_t head[1000];
    const int32_t read = nReadStreamHead(stream, head, sizeof(head));
    for (int32_t i = 0; i < read - 18; ++i) {
        const uint16_t type = nLe16(head + i);
        if ((type == 1 || type == 2) && nLe16(head + i + 2) == 9) return true;
    }
    return false;
}
