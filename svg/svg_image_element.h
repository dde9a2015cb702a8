// The "image" element: a raster picture loaded from a data: URL, a local file or a download,
// painted into its rectangle; DrawSvgImage is shared with the filters' image primitive.
#pragma once

class CSvgRenderer;
class IDrawContext;
class IXmlNode;
struct CIntRect;

void DrawSvgImageElement(CSvgRenderer* renderer, IDrawContext* context, IXmlNode* node);
// Paints the picture `href` names into the rectangle as preserveAspectRatio places it.
void DrawSvgImage(CSvgRenderer* renderer, IDrawContext* context, const CIntRect& rect,
                  const char* href, const char* preserveAspectRatio);
