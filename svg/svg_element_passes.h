// The passes an element's drawing goes through before its own drawing: the clip path, the
// mask and the filter. Each renders the element again through the renderer with its pass bit
// set, so that the next pass or the drawing follows inside it.
#pragma once

#include <cstdint>

class CSvgRenderer;
class IDrawContext;
class IXmlNode;

void ApplyClipPath(CSvgRenderer* renderer, IDrawContext* context, IXmlNode* element,
                   IXmlNode* clipPath, int32_t passFlags);
void ApplyMask(CSvgRenderer* renderer, IDrawContext* context, IXmlNode* element, IXmlNode* mask,
               int32_t passFlags);
void ApplyFilter(CSvgRenderer* renderer, IDrawContext* context, IXmlNode* element, IXmlNode* filter,
                 int32_t passFlags);
