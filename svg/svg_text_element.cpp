#include "svg/svg_text_element.h"

// Text is not drawn yet.
void DrawSvgTextElement(CSvgRenderer*, IDrawContext*, IXmlNode*) {}
