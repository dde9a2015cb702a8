// The colour forms of the drawing functions: an integer ColourValue or a Couleur object both
// become one packed colour (B, G, R, A), and a colour not given becomes a null pointer that
// the drawing bodies read as "use the current pen or brush".
#pragma once

#include <cstdint>

class CZEPCouleur;
struct PackedColour;

// With an object: its red, green, blue and opacity. Without one: null for 0xFBADC0DE, else
// the colour's bytes with A = 0 for the two transparent colours and 255 otherwise. Answers
// out, or null.
PackedColour* pPackColour(PackedColour* out, uint32_t colour, const CZEPCouleur* couleur);

// colour = B << 16 | G << 8 | R (a 0x00BBGGRR value), alpha = A; nothing for null.
void UnpackColour(const PackedColour* packed, uint32_t* colour, int32_t* alpha);

// With an object: colour = its 24-bit RGB, and alpha (when asked) = its opacity; without one
// the outputs are left as they are.
void ReadCouleur(const CZEPCouleur* couleur, uint32_t* colour, int32_t* alpha);
