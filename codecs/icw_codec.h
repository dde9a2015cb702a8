// CCodecIcw: the codec class of two-plane icons with the "IBM" header (type 16): one prefix
// byte and a bitmap file holding a mask and then the colour image, of one size and depth. The
// result is a DIB whose block carries the mask plane after the colour rows.
#pragma once

#include "image/dib_image.h"

class CCodecIcw final : public CDibImage {
public:
    explicit CCodecIcw(CImageLibrary* owner) : CDibImage(owner) {}

    // Read failures of the two file headers reach the caller's error object.
    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;
    int32_t nGetFormatNameId() override { return 1401; }
    int32_t nGetTypeId() override { return 16; }

    // The signature test: reads the first bytes and leaves the stream at its start.
    static bool bMatchStream(CStreamHolder* stream);
};
