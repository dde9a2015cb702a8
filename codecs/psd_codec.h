// CCodecPsd: the codec class of Photoshop (PSD) files (type 5). Its decoder is not part of the
// library yet: decoding answers false, so loads fall back to the other codecs.
#pragma once

#include "image/dib_image.h"

class CCodecPsd final : public CDibImage {
public:
    explicit CCodecPsd(CImageLibrary* owner) : CDibImage(owner) {}

    bool bLoadFromStream(CStreamHolder*, int32_t, CXError*) override { return false; }
    int32_t nGetFormatNameId() override { return 1090; }
    int32_t nGetTypeId() override { return 5; }

    // The signature test: reads the first bytes and leaves the stream at its start.
    static bool bMatchStream(CStreamHolder* stream);
};
