// CCodecGif: the codec class of GIF files (type 3). Its decoder is not part of the
// library yet: decoding answers false, so loads fall back to the other codecs.
#pragma once

#include "image/dib_image.h"

class CCodecGif final : public CDibImage {
public:
    explicit CCodecGif(CImageLibrary* owner) : CDibImage(owner) {}

    bool bLoadFromStream(CStreamHolder*, int32_t, CXError*) override { return false; }
    int32_t nGetFormatNameId() override { return 1087; }
    int32_t nGetTypeId() override { return 3; }

    // The signature test: reads the first bytes and leaves the stream at its start.
    static bool bMatchStream(CStreamHolder* stream);
};
