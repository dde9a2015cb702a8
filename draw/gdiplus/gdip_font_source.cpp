/*
 * Finds a font's GDI+ side by run-time cast; null gives null.
 */
#include "draw/gdiplus/gdip_font_source.h"

#include "draw/draw_font.h"

IGdipFontSource* pGdipFontSource(CDrawFont* font) {
    return dynamic_cast<IGdipFontSource*>(font);
}
