/*
 * Sets up and copies the paints used to fill paths. The two constructors leave different
 * transforms, AddStop appends one gradient stop, and Assign stands in for the deleted copy
 * operations.
 */
#include "draw/model/path_paint.h"

CPathPaint::CPathPaint() {
    transform.Assign(*CMatrix::pIdentity());
}

CPathPaint::CPathPaint(const ColourValue* c, uint8_t alpha)
    : colour(c ? *c : ColourValue(0x000000)), nAlpha(alpha) {
    transform.Assign(*CMatrix::pZero());
}

bool CPathPaint::AddStop(double offset, const ColourValue* c, uint8_t alpha) {
    const STGradientStop stop{offset, c ? *c : gDefaultColour, alpha, {0, 0, 0}};
    return stops.Append(&stop);
}

CPathPaint& CPathPaint::Assign(const CPathPaint& other) {
    // Without this test RemoveAll below would empty the very stops about to be copied.
    if (&other == this) return *this;
    nKind = other.nKind;
    dX1 = other.dX1;
    dY1 = other.dY1;
    dX2 = other.dX2;
    dY2 = other.dY2;
    dRadius = other.dRadius;
    nUnits = other.nUnits;
    colour = other.colour;
    nAlpha = other.nAlpha;
    transform.Assign(other.transform);
    nReserved = other.nReserved;
    nAntiAlias = other.nAntiAlias;
    stops.RemoveAll();
    // If the reservation fails no stop is copied, though the other fields already have their new
    // values.
    if (stops.ReserveMore(other.stops.nGetCount()))
        for (int32_t i = 0; i < other.stops.nGetCount(); ++i)
            stops.Append(other.stops.pGetAt(i));
    return *this;
}
