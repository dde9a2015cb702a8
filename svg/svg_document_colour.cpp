/*
 * Parses into a local colour first, then stores the substituted value, so a failed parse changes
 * nothing.
 */
#include "svg/svg_document_colour.h"

#include "svg/svg_colour_parser.h"
#include "svg/svg_colour_substitution.h"

bool SvgColourScheme::bParse(const char* text, ColourValue* colour) const {
    ColourValue parsed;
    if (!bParseSvgColour(text, &parsed)) return false;
    colour->nValue = nSubstituteSvgColour(parsed.nValue, bUseGlobalColours, pOwn);
    return true;
}
