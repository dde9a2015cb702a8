/*
 * Recognises a TGA stream, which has no signature at its start, by testing whether the fields of
 * its 18-byte header hold plausible values.
 */
#include "codecs/tga_codec.h"

#include "codecs/stream_probe.h"

bool CCodecTga::bCheckHeader(const uint8_t* header) {
    const uint8_t mapType = header[1];
    const uint8_t imageType = header[2];
    if (mapType > 1) return false;
    if (!((imageType >= 1 && imageType <= 3) || (imageType >= 9 && imageType <= 11))) return false;
    if (mapType == 1) {
        const uint8_t entryBits = header[7];
        // A header that declares a colour map must also give it a length, in bytes 5 and 6.
        if (nLe16(header + 5) == 0 || (entryBits != 16 && entryBits != 24 && entryBits != 32)) {
            return false;
        }
    }
    const uint8_t depth = header[16];
    return depth == 1 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

bool CCodecTga::bMatchStream(CStreamHolder* stream) {
    uint8_t header[18] = {};
    return nReadStreamHead(stream, header, sizeof(header)) >= 18 && bCheckHeader(header);
}
