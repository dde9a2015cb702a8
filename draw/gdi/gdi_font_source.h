// What the GDI drawing context needs of a font beyond the font interface: its HFONT for a
// device context. The GDI font object of the text layer answers it.
#pragma once

#include "platform/win32/gdi_types.h"

class CDrawFont;

class IGdiFontSource {
public:
    // The font's HFONT (made once, for the first DC that asks); the font keeps it.
    virtual HFONT hGetFont(HDC dc) = 0;

protected:
    ~IGdiFontSource() = default;
};

// The GDI side of a font, or null for a font of another back-end.
IGdiFontSource* pGdiFontSource(CDrawFont* font);
