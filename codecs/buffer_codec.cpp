/*
 * Drives the load for codecs that supply only the signature test and the decode step: a failed
 * test returns before a data block is made, and a failed decode detaches it.
 */
#include "codecs/buffer_codec.h"

#include "foundation/mem_block.h"
#include "image/dib_data.h"

bool CBufferCodec::bLoadFromStream(CStreamHolder* stream, int32_t, CXError* error) {
    CMemBlock block;
    STMemoryRange range = {nullptr, 0};
    ReadWholeStream(stream, range, &block);
    if (!bMatchBuffer(range)) return false;
    auto* data = static_cast<CDibData*>(pNewDibData());
    if (data && bDecodeBuffer(range, data, error)) {
        if (bHasAlphaChannel()) PremultiplyAlpha(data);
        return true;
    }
    DetachData();
    return false;
}
