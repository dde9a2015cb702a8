/*
 * Lets codecs peek at a stream and pass on its error; a short read that bRead accepts returns its
 * smaller count, which callers must compare with what they need.
 */
#include "codecs/stream_probe.h"

#include "foundation/stream_holder.h"
#include "foundation/xerror.h"

int32_t nReadStreamHead(CStreamHolder* stream, void* buffer, uint32_t bytes) {
    if (!stream || !stream->bSeek(0, kSeekBegin)) return -1;
    uint32_t read = 0;
    const bool ok = stream->bRead(buffer, bytes, &read);
    stream->bSeek(0, kSeekBegin);
    return ok ? static_cast<int32_t>(read) : -1;
}

void CopyStreamError(CStreamHolder* stream, CXError* error) {
    if (!stream || !error) return;
    const CXError* source = stream->pGetError();
    if (source && source != error) error->CopyAll(*source);
}
