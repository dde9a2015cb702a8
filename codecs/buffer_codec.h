// CBufferCodec: the codecs that decode from one memory copy of the stream (PNG, WEBP): the
// whole stream is read into memory, the buffer's header is tested, then decoded into a new
// data block, premultiplied when the image has alpha.
#pragma once

#include <cstdint>

#include "codecs/codec_helpers.h"
#include "image/dib_image.h"

class CBufferCodec : public CDibImage {
public:
    explicit CBufferCodec(CImageLibrary* owner) : CDibImage(owner) {}

    // The source kind is not used.
    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;

    virtual bool bMatchBuffer(const STMemoryRange& range) = 0;
    virtual bool bDecodeBuffer(const STMemoryRange& range, CDibData* data, CXError* error) = 0;
};
