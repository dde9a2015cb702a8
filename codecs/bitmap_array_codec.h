// CCodecBitmapArray: the first bitmap of an OS/2 bitmap array (type 14, reported as BMP): the
// 14-byte array header ("BA", header size 40) is skipped and the bitmap that follows is read
// as a BMP file whose pixel offset counts from the start of the array.
#pragma once

#include "codecs/bmp_codec.h"

class CCodecBitmapArray final : public CCodecBmp {
public:
    explicit CCodecBitmapArray(CImageLibrary* owner) : CCodecBmp(owner) {}

    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;

    // "BA" followed by the header size 40; false for packed DIBs.
    static bool bMatchStream(CStreamHolder* stream, int32_t kind);
};
