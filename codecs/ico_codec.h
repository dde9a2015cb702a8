// CCodecIco and CCodecCur: the codec classes of icon files (type 9) and cursor files (types 12
// and 13, reported as icons). Their decoders are not part of the library yet: decoding
// answers false.
#pragma once

#include <cstdint>

#include "image/dib_image.h"

class CCodecIco : public CDibImage {
public:
    explicit CCodecIco(CImageLibrary* owner) : CDibImage(owner) {}

    bool bLoadFromStream(CStreamHolder*, int32_t, CXError*) override { return false; }
    int32_t nGetFormatNameId() override { return 1085; }
    int32_t nGetTypeId() override { return 9; }

    // Words 0 and 1 and a third word (the entry count); false for packed DIBs.
    static bool bMatchStream(CStreamHolder* stream, int32_t kind);

protected:
    // The directory's type word the test asks for: 1 icons, 2 cursors.
    static bool bMatchDirectory(CStreamHolder* stream, int32_t kind, uint16_t type);
};

class CCodecCur final : public CCodecIco {
public:
    explicit CCodecCur(CImageLibrary* owner) : CCodecIco(owner) {}

    int32_t nGetFormatNameId() override { return 1091; }

    // Words 0 and 2 and a third word; false for packed DIBs.
    static bool bMatchStream(CStreamHolder* stream, int32_t kind);
};
