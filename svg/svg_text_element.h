// The "text" element: its character data and "tspan" children drawn with a font built from
// the style.
#pragma once

class CSvgRenderer;
class IDrawContext;
class IXmlNode;

void DrawSvgTextElement(CSvgRenderer* renderer, IDrawContext* context, IXmlNode* node);
