// CPathPaint: what a path is filled with: a solid colour, or a linear or radial gradient
// with its stops. Built by the module's own code only, so it carries no size.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"
#include "draw/model/matrix.h"
#include "foundation/grow_array.h"

struct STGradientStop {
    double dOffset;  // 0..1
    ColourValue colour;
    uint8_t nAlpha;
    uint8_t nPadding[3];
};
static_assert(sizeof(STGradientStop) == 16);

class CPathPaint {
public:
    enum EKind : int32_t { kSolid = 0, kLinear = 1, kRadial = 2 };

    int32_t nKind = kSolid;
    // Linear: start (x1, y1) and end (x2, y2); radial: the centre in x1, y1.
    double dX1 = 0.0;
    double dY1 = 0.0;
    double dX2 = 0.0;
    double dY2 = 0.0;
    double dRadius = 0.0;
    int32_t nUnits = 0;  // 1: fractions of the filled shape's box; 0: user space
    CXGrowArray stops{sizeof(STGradientStop), 4};  // in the order added
    ColourValue colour{0x000000};
    uint8_t nAlpha = 255;
    CMatrix transform;  // of the gradient
    int32_t nReserved = 0;
    int32_t nAntiAlias = 1;  // back-ends that can smooth a fill do so

    // Solid black, identity transform.
    CPathPaint();
    // Solid paint of the colour (null: black); a solid paint does not use its transform,
    // which is left all zero.
    CPathPaint(const ColourValue* colour, uint8_t alpha);
    ~CPathPaint() = default;
    CPathPaint(const CPathPaint&) = delete;
    CPathPaint& operator=(const CPathPaint&) = delete;

    // Null colour: gDefaultColour. False when memory ran out.
    bool AddStop(double offset, const ColourValue* colour, uint8_t alpha);
    // Copies every field and replaces the stops by the other's, in order.
    CPathPaint& Assign(const CPathPaint& other);

    int32_t nGetStopCount() const { return stops.nGetCount(); }
    const STGradientStop* pGetStop(int32_t index) const { return stops.pAt<STGradientStop>(index); }
};
