/*
 * Converts between a colour word, red in its low byte, and a four-byte PackedColour, and reads
 * colour and opacity from a Couleur. Null output pointers are skipped.
 */
#include "vm/colour_packing.h"

#include "draw/model/colour.h"
#include "vm/couleur_type.h"

PackedColour* pPackColour(PackedColour* out, uint32_t colour, const CZEPCouleur* couleur) {
    if (out == nullptr) return nullptr;
    uint8_t alpha = 255;
    if (couleur != nullptr) {
        // A Couleur takes precedence: the `colour` argument is ignored, even when it holds a
        // special value.
        colour = couleur->nColourWord();
        alpha = couleur->nOpacity();
    } else if (colour == kColourNotGiven) {
        // Null tells the caller that no colour was given; `out` is left unwritten.
        return nullptr;
    } else if (colour == kColourNone || colour == kColourNoneAllBits) {
        alpha = 0;
    }
    // Each cast keeps the low 8 bits: 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
    out->nRed = static_cast<uint8_t>(colour);
    out->nGreen = static_cast<uint8_t>(colour >> 8);
    out->nBlue = static_cast<uint8_t>(colour >> 16);
    out->nAlpha = alpha;
    return out;
}

void UnpackColour(const PackedColour* packed, uint32_t* colour, int32_t* alpha) {
    if (packed == nullptr) return;
    if (colour != nullptr)
        *colour = static_cast<uint32_t>(packed->nBlue) << 16 |
                  static_cast<uint32_t>(packed->nGreen) << 8 | packed->nRed;
    if (alpha != nullptr) *alpha = packed->nAlpha;
}

void ReadCouleur(const CZEPCouleur* couleur, uint32_t* colour, int32_t* alpha) {
    if (couleur == nullptr) return;
    if (colour != nullptr) *colour = couleur->nColourWord() & 0x00FFFFFF;
    if (alpha != nullptr) *alpha = couleur->nOpacity();
}
