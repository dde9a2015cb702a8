/*
 * Sizes the table from the header alone; an explicit colour count outranks the depth.
 */
#include "draw/dib_colour_table.h"

uint64_t nDibColourTableSize(const BITMAPINFOHEADER* header) {
    if (header == nullptr) return 0;
    // Multiplied in 64 bits: 0x40000000 entries give 0x100000000 bytes, not 0.
    if (header->biClrUsed != 0) return uint64_t{header->biClrUsed} * sizeof(RGBQUAD);
    switch (header->biBitCount) {
        case 1:
            return 2 * sizeof(RGBQUAD);
        case 4:
            return 16 * sizeof(RGBQUAD);
        case 8:
            return 256 * sizeof(RGBQUAD);
        default:
            return 0;
    }
}
