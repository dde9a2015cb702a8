// The gradient paint servers of a document: "linearGradient" and "radialGradient" elements
// read into the drawing engine's paints and stored by id for fills that refer to them.
#pragma once

#include "svg/svg_document_colour.h"

class CPathPaint;
class CSvgPaintServers;
class ISvgNode;

// The definitions handlers: an element without an id is ignored; one whose "href" names a
// gradient stored before starts from a copy of it.
void StoreLinearGradient(CSvgPaintServers* servers, const ISvgNode& node,
                         const SvgColourScheme& colours);
void StoreRadialGradient(CSvgPaintServers* servers, const ISvgNode& node,
                         const SvgColourScheme& colours);

// Appends the element's "stop" children to the paint. Offsets are clamped to [0, 1] and to
// at least the offset of the stop before them, so the stops never go backwards.
void ReadGradientStops(CPathPaint* paint, const ISvgNode& node, const SvgColourScheme& colours);
