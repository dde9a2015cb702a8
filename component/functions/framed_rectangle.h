// What a framed rectangle draws with: the border its Cadre frame describes (or the current
// pen), and the background its Fond describes (or the current brush).
#pragma once

#include <cstdint>

#include "draw/model/gradient_desc.h"

class CDrawPen;
class CZEPFond;
class IRoundBorder;
struct STBorderBackground;
struct STCadre;

namespace framed_rectangle {

// Fills the sides and corners the frame has objects for; the others stay as they are
// (hidden sides, square corners). Answers the frame's common colour, 0xFBADC0DE without frame
// or when the sides differ.
uint32_t nReadCadre(IRoundBorder* border, const STCadre* frame);
// All four sides from the pen: its colour, alpha, width and style; a pen style without a side
// style hides them.
void SetBorderSidesFromPen(IRoundBorder* border, const CDrawPen& pen);
// The background from the Fond; for a gradient Fond also the gradient, and the answer is true.
bool bReadFondBrush(STBorderBackground* background, CZEPFond* fond, CGradientDesc* gradient);

}  // namespace framed_rectangle
