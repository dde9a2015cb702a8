// Lengths of geometry attributes in user units: absolute units at 96 pixels per inch, font
// relative units, and percentages of the current viewport.
#pragma once

// Which side of the viewport a percentage refers to: the width for x-like attributes, the
// height for y-like ones, and the normalised diagonal for the others (such as "r").
enum class ESvgLengthAxis { kHorizontal, kVertical, kOther };

struct STSvgLengthBasis {
    double dViewportWidth = 0.0;
    double dViewportHeight = 0.0;
    double dFontSize = 12.0;  // for "em"; "ex" is half of it
};

// `fallback` when the text (after white space) does not start like a number; an unknown
// unit reads the number alone, and a result that is not finite is 0.
double dReadSvgGeometryLength(const char* text, ESvgLengthAxis axis, const STSvgLengthBasis& basis,
                              double fallback = 0.0);
