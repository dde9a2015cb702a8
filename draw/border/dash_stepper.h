// CDashStepper: lays a side's dash pattern along the pieces of a border, in units of the
// side's thickness, carrying a cut segment's remainder onto the next piece.
#pragma once

#include <cstdint>

class CDashStepper {
public:
    // Back to before the first segment, nothing pending.
    void Reset();
    // A new style starts its pattern over; the same style continues where it was.
    void SetPattern(double unit, int32_t style);
    // The next segment's length and whether it is a gap; a solid style answers 0 and leaves
    // `gap` alone.
    double dNext(int32_t* gap);
    // The rest of a cut segment, answered first by the next dNext.
    void SetPending(double length) { m_dPending = length; }
    bool bIsDashed() const;

private:
    double m_dPending = 0.0;
    int32_t m_nPhase = -1;
    double m_dUnit = 0.0;
    int32_t m_nStyle = 1;
};
