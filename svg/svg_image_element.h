// The "image" element: a raster picture loaded from a data: URL, a local file or a download,
// painted into its rectangle; DrawSvgImage is shared with the filters' image primitive.
#pragma once

class CPicture;
class CSvgPicture;
class CSvgRenderer;
class IDrawContext;
class IXmlNode;
struct CIntRect;

void DrawSvgImageElement(CSvgRenderer* renderer, IDrawContext* context, IXmlNode* node);
// Paints the picture `href` names into the rectangle as preserveAspectRatio places it, its
// alpha multiplied by `opacity` (the image element's; a filter's image primitive paints
// opaque, the filter's result takes the element's opacity).
void DrawSvgImage(CSvgRenderer* renderer, IDrawContext* context, const CIntRect& rect,
                  const char* href, const char* preserveAspectRatio, double opacity = 1.0);
// A new raster picture (one reference for the caller) of the data: URL, file or download
// `href` names, or null. Never an SVG document: a drawing cannot load itself.
CPicture* LoadSvgImagePicture(CSvgPicture* svg, const char* href);
