// What the drawing functions read of a Cadre border description: each accessor answers for the
// whole frame, from its own fields or, when it has its four sides (or corners), from what those
// have in common.
#pragma once

#include <cstdint>

#include "vm/protocol/cadre_record.h"

class IZEPCoin;
class IZEPTrait;

namespace cadre {

// Mode 1, a count above 0 and all four side (corner) objects present.
bool bHasFourSides(const STCadre& frame);
bool bHasFourCorners(const STCadre& frame);

// The frame's colour field, or the colour common to the four sides; 0xFBADC0DE when the sides
// differ.
uint32_t GetColour(const STCadre& frame);
// The thickness field, or the common thickness of the four sides; -1.0 when they differ.
double GetThickness(const STCadre& frame);
// The style field, or the common style of the four sides; -1 when they differ.
int32_t GetStyle(const STCadre& frame);
// The corner fields, or the common width (height) of the four corners; -1.0 when they differ.
double GetCornerWidth(const STCadre& frame);
double GetCornerHeight(const STCadre& frame);

// One side or corner: its colour's RGB (0xFBADC0DE without side or colour), alpha (-1),
// thickness (-1.0), style (-1); a corner's width and height (-1.0 without corner).
uint32_t GetTraitColour(IZEPTrait* side);
int32_t nGetTraitAlpha(IZEPTrait* side);
double GetTraitThickness(IZEPTrait* side);
int32_t GetTraitStyle(IZEPTrait* side);
double GetCoinWidth(IZEPCoin* corner);
double GetCoinHeight(IZEPCoin* corner);

}  // namespace cadre
