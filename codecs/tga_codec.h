// CCodecTga: the codec class of TGA files (type 6). Its decoder is not part of the library
// yet: decoding answers false.
#pragma once

#include <cstdint>

#include "image/dib_image.h"

class CCodecTga final : public CDibImage {
public:
    explicit CCodecTga(CImageLibrary* owner) : CDibImage(owner) {}

    bool bLoadFromStream(CStreamHolder*, int32_t, CXError*) override { return false; }
    int32_t nGetFormatNameId() override { return 1089; }
    int32_t nGetTypeId() override { return 6; }

    // The 18-byte file header: colour-map type 0 or 1; image type 1-3 or 9-11; with a colour
    // map a non-zero length and an entry size of 16, 24 or 32; pixel depth 1, 8, 16, 24, 32.
    static bool bCheckHeader(const uint8_t* header);
    static bool bMatchStream(CStreamHolder* stream);
};
