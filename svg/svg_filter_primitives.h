// The filter primitives: each reads its attributes, resolves its inputs in the filter state,
// works on a copy or a new bitmap through the picture's effects object, and stores its result.
#pragma once

#include "svg/svg_keyword_tables.h"

class IXmlNode;
struct CSvgFilterState;

// Runs one primitive element; false when it produced no result (missing input, unknown
// operator, a bitmap that could not be made).
bool bRunFilterPrimitive(CSvgFilterState* state, IXmlNode* node, ESvgFilterPrimitive primitive);
// Runs the filter element's primitive children in document order, skipping other children;
// stops when the state's pixel budget is spent.
void RunFilterGraph(CSvgFilterState* state, IXmlNode* filter);
