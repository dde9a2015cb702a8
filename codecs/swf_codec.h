// CCodecSwf: the codec class of Flash (SWF) movies (type 17). Its decoder is not part of the
// library yet: decoding answers false, so loads fall back to the other codecs.
#pragma once

#include "image/dib_image.h"

class CCodecSwf final : public CDibImage {
public:
    explicit CCodecSwf(CImageLibrary* owner) : CDibImage(owner) {}

    bool bLoadFromStream(CStreamHolder*, int32_t, CXError*) override { return false; }
    int32_t nGetFormatNameId() override { return 3521; }
    int32_t nGetTypeId() override { return 17; }

    // The signature test: reads the first bytes and leaves the stream at its start.
    static bool bMatchStream(CStreamHolder* stream);
};
