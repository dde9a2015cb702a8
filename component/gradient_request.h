// The gradient record of language function 24: what its stub gathers from the overload's
// arguments and hands to the gradient body.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"

class CZEPFond;
class IZEPImage;
struct STVMRect;

struct STGradientRequest {
    IZEPImage* pDestination = nullptr;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    uint32_t nStartColour = kColourNotGiven;  // ColourValues
    uint32_t nEndColour = kColourNotGiven;
    uint32_t nColourC = kColourNotGiven;  // 0xFBADC0DE or -1: no extra stop
    int32_t nPositionC = -1;              // percent; -1 the default position
    uint32_t nColourD = kColourNotGiven;
    int32_t nPositionD = -1;
    const STVMRect* pRect = nullptr;  // the rectangle value of the forms that take one
    CZEPFond* pFond = nullptr;        // the Fond whose Dégradé gives everything
    double dAngle = 0.0;              // degrees
};
