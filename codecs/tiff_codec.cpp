#include "codecs/tiff_codec.h"

#include "codecs/stream_probe.h"

bool CCodecTiff::bMatchStream(CStreamHolder* stream) {
    uint8_t head[8] = {};
    if (nReadStreamHead(stream, head, sizeof(head)) < 8) return false;
    return (head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
           (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42);
}
