// CCodecWebp: the codec class of WEBP images (type 18), decoded from a memory copy. The WEBP
// decoder is not part of the library yet: a buffer that passes the header test is not
// decoded (false).
#pragma once

#include "codecs/buffer_codec.h"

class CCodecWebp final : public CBufferCodec {
public:
    explicit CCodecWebp(CImageLibrary* owner) : CBufferCodec(owner) {}

    int32_t nGetFormatNameId() override { return 10633; }
    int32_t nGetTypeId() override { return 18; }
    bool bMatchBuffer(const STMemoryRange& range) override;
    bool bDecodeBuffer(const STMemoryRange&, CDibData*, CXError*) override { return false; }

    // "RIFF", a size field equal to the whole size minus 8, "WEBP".
    static bool bCheckHeader(const uint8_t* head, uint64_t totalSize);
    static bool bMatchStream(CStreamHolder* stream);
};
