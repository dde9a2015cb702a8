/*
 * Yields dash and gap lengths one at a time from a fixed table for the style set by SetPattern,
 * returning the rest of a cut segment first when the caller has left one through SetPending.
 */
#include "draw/border/dash_stepper.h"

#include <array>

#include "draw/border/round_border.h"

void CDashStepper::Reset() {
    m_dPending = 0.0;
    m_nPhase = -1;
}

void CDashStepper::SetPattern(double unit, int32_t style) {
    if (style != m_nStyle) Reset();
    m_nStyle = style;
    m_dUnit = unit;
}

bool CDashStepper::bIsDashed() const {
    return m_nStyle == border_styles::kDashed || m_nStyle == border_styles::kDotted ||
           m_nStyle == border_styles::kDashDot;
}

double CDashStepper::dNext(int32_t* gap) {
    if (!bIsDashed()) return 0.0;
    if (m_dPending > 0.0) {
        const double length = m_dPending;
        m_dPending = 0.0;
        // The phase has not moved, so the rest keeps its kind: a dash of 6 cut after 4 comes back
        // as 2, still a dash.
        if (gap != nullptr) *gap = m_nPhase & 1;
        return length;
    }
    // Even entries are dashes and odd ones gaps. Each table has an even length, so the parity of
    // the phase stays right when the pattern repeats; with unit 2, dash-dot gives 6, 4, 2, 4.
    static constexpr std::array<double, 2> kDashed = {3, 3};
    static constexpr std::array<double, 2> kDotted = {1, 3};
    static constexpr std::array<double, 4> kDashDot = {3, 2, 1, 2};
    ++m_nPhase;
    if (m_nPhase < 0) m_nPhase = 0;  // wrapped after a very long run
    double units = 0.0;
    if (m_nStyle == border_styles::kDashed) {
        units = kDashed[static_cast<size_t>(m_nPhase) % kDashed.size()];
    } else if (m_nStyle == border_styles::kDotted) {
        units = kDotted[static_cast<size_t>(m_nPhase) % kDotted.size()];
    } else {
        units = kDashDot[static_cast<size_t>(m_nPhase) % kDashDot.size()];
    }
    if (gap != nullptr) *gap = m_nPhase & 1;
    return units * m_dUnit;
}
