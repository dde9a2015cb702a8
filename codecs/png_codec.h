// CCodecPng: the codec class of PNG files (type 8), decoded with libpng from a memory copy
// into 24-bit B, G, R or 32-bit B, G, R, A bottom-up rows.
#pragma once

#include "codecs/buffer_codec.h"

class CCodecPng final : public CBufferCodec {
public:
    explicit CCodecPng(CImageLibrary* owner) : CBufferCodec(owner) {}

    int32_t nGetFormatNameId() override { return 3590; }
    int32_t nGetTypeId() override { return 8; }
    // At least 8 bytes and the PNG signature.
    bool bMatchBuffer(const STMemoryRange& range) override;
    // Every colour type, depth and interlacing to 8-bit B, G, R (, A when an alpha channel or
    // a tRNS chunk stays after the composition on a bKGD colour); 16-bit samples scaled, the
    // file's gamma corrected for a screen of 2.2. libpng's errors and a failed allocation
    // report 250001 with "png" and the message; structures that cannot be made: plain false.
    bool bDecodeBuffer(const STMemoryRange& range, CDibData* data, CXError* error) override;

    static bool bIsSignature(const uint8_t* bytes);
    // Exactly 8 bytes from the start of the inner stream, the signature; back to the start.
    static bool bMatchStream(CStreamHolder* stream);
};
