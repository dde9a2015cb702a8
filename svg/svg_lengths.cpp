/*
 * Reads a leading number, takes the trimmed rest of the text as its unit, and multiplies by a
 * factor from the unit table, the font size or the viewport, with no state kept between calls.
 */
#include "svg/svg_lengths.h"

#include <cmath>
#include <cstring>

#include "svg/svg_value_parsers.h"

namespace {

// For kOther, a 300 by 400 viewport gives sqrt((90000 + 160000) / 2), about 353.55, so "50%"
// becomes about 176.78.
double dPercentReference(ESvgLengthAxis axis, const STSvgLengthBasis& basis) {
    switch (axis) {
        case ESvgLengthAxis::kHorizontal:
            return basis.dViewportWidth;
        case ESvgLengthAxis::kVertical:
            return basis.dViewportHeight;
        case ESvgLengthAxis::kOther:
            break;
    }
    const double w = basis.dViewportWidth;
    const double h = basis.dViewportHeight;
    return std::sqrt((w * w + h * h) / 2.0);
}

// User units per unit; 0 for a unit this reader does not know.
double dUnitScale(const char* unit, size_t length, const STSvgLengthBasis& basis) {
    if (length == 0) return 1.0;
    // Trailing white space is cut from the count only, not from the text, so the length has to be
    // tested before two characters are compared. Matching is case-sensitive.
    if (length != 2) return 0.0;
    struct STUnit {
        const char* name;
        double scale;
    };
    static constexpr STUnit kUnits[] = {
        {"px", 1.0},         {"pt", 96.0 / 72.0}, {"pc", 16.0},
        {"mm", 96.0 / 25.4}, {"cm", 96.0 / 2.54}, {"in", 96.0},
    };
    for (const STUnit& known : kUnits)
        if (std::strncmp(unit, known.name, 2) == 0) return known.scale;
    if (std::strncmp(unit, "em", 2) == 0) return basis.dFontSize;
    if (std::strncmp(unit, "ex", 2) == 0) return basis.dFontSize / 2.0;
    return 0.0;
}

}  // namespace

double dReadSvgGeometryLength(const char* text, ESvgLengthAxis axis, const STSvgLengthBasis& basis,
                              double fallback) {
    if (text == nullptr) return fallback;
    while (IsSvgSpace(*text))
        ++text;
    if (!bStartsLikeNumber(text)) return fallback;
    const char* unit = text;
    const double value = dReadSvgDouble(text, &unit);
    size_t length = std::strlen(unit);
    // Without this trim "50% " would have length 2 and miss the percent branch.
    while (length > 0 && IsSvgSpace(unit[length - 1]))
        --length;
    double result = value;
    if (length == 1 && unit[0] == '%') {
        result = value * dPercentReference(axis, basis) / 100.0;
    } else {
        const double scale = dUnitScale(unit, length, basis);
        // "10mm" gives 10 * 96 / 25.4, about 37.8.
        if (scale != 0.0) result = value * scale;
    }
    return std::isfinite(result) ? result : 0.0;
}
