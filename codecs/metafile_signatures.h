// The signature tests of enhanced metafiles (type 10) and Windows metafiles (type 11). The
// metafile images themselves are not part of the library yet; detection already knows them.
#pragma once

class CStreamHolder;

class CCodecEmf {
public:
    // Within the first 1000 bytes, a 32-bit 1 (the header record's type) with " EMF" 40 bytes
    // further.
    static bool bMatchStream(CStreamHolder* stream);
};

class CCodecWmf {
public:
    // Within the first 1000 bytes, a 16-bit 1 or 2 followed by the 16-bit 9 (plain and
    // placeable metafiles alike).
    static bool bMatchStream(CStreamHolder* stream);
};
