// What the GDI+ context and its text runs need of a font beyond the font interface: its GDI+
// font for a surface's resolution. The GDI font object of the text layer answers it.
#pragma once

class CDrawFont;
class ISurfaceGdiPlus;
struct STGdipFont;

class IGdipFontSource {
public:
    // The font keeps the GDI+ font; null, a null handle or a failing status: none could be
    // made. `size` (may be null) receives its size in points.
    virtual const STGdipFont* pGetGdipFont(ISurfaceGdiPlus* side, double* size) = 0;

protected:
    ~IGdipFontSource() = default;
};

// The GDI+ side of a font, or null for a font of another back-end.
IGdipFontSource* pGdipFontSource(CDrawFont* font);
