// CCodecWebp: the codec class of still WEBP images (type 18), decoded by libwebp from a memory
// copy into 24-bit rows, or 32-bit rows when the image has alpha.
#pragma once

#include "codecs/buffer_codec.h"

class CCodecWebp final : public CBufferCodec {
public:
    explicit CCodecWebp(CImageLibrary* owner) : CBufferCodec(owner) {}

    int32_t nGetFormatNameId() override { return 10633; }
    int32_t nGetTypeId() override { return 18; }
    bool bMatchBuffer(const STMemoryRange& range) override;
    // A header libwebp cannot parse reports 250001 ("webp", "not enough data"); a failed
    // allocation or decode (damaged data, an animation) answers false with nothing reported.
    bool bDecodeBuffer(const STMemoryRange& range, CDibData* data, CXError* error) override;

    // "RIFF", a size field equal to the whole size minus 8, "WEBP".
    static bool bCheckHeader(const uint8_t* head, uint64_t totalSize);
    static bool bMatchStream(CStreamHolder* stream);
};
