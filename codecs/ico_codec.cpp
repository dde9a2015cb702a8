#include "codecs/ico_codec.h"

#include "codecs/stream_probe.h"
#include "image/image_types.h"

bool CCodecIco::bMatchDirectory(CStreamHolder* stream, int32_t kind, uint16_t type) {
    if (kind == kSourcePackedDib) return false;
    uint8_t head[6] = {};
    if (nReadStreamHead(stream, head, sizeof(head)) < 6) return false;
    return nLe16(head) == 0 && nLe16(head + 2) == type;
}

bool CCodecIco::bMatchStream(CStreamHolder* stream, int32_t kind) {
    return bMatchDirectory(stream, kind, 1);
}

bool CCodecCur::bMatchStream(CStreamHolder* stream, int32_t kind) {
    return bMatchDirectory(stream, kind, 2);
}
