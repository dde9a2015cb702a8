#include "svg/svg_image_element.h"

// Image elements are not drawn yet.
void DrawSvgImageElement(CSvgRenderer*, IDrawContext*, IXmlNode*) {}

void DrawSvgImage(CSvgRenderer*, IDrawContext*, const CIntRect&, const char*, const char*) {}
