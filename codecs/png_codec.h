// CCodecPng: the codec class of PNG files (type 8), decoded from a memory copy. The PNG
// decoder is not part of the library yet: a buffer that passes the signature test is not
// decoded (false).
#pragma once

#include "codecs/buffer_codec.h"

class CCodecPng final : public CBufferCodec {
public:
    explicit CCodecPng(CImageLibrary* owner) : CBufferCodec(owner) {}

    int32_t nGetFormatNameId() override { return 3590; }
    int32_t nGetTypeId() override { return 8; }
    // At least 8 bytes and the PNG signature.
    bool bMatchBuffer(const STMemoryRange& range) override;
    bool bDecodeBuffer(const STMemoryRange&, CDibData*, CXError*) override { return false; }

    static bool bIsSignature(const uint8_t* bytes);
    // Exactly 8 bytes from the start of the inner stream, the signature; back to the start.
    static bool bMatchStream(CStreamHolder* stream);
};
