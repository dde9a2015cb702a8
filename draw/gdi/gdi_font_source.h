// What the GDI drawing context needs of a font beyond the font interface: its HFONT and its
// LOGFONT for a device context. The GDI font object of the text layer answers it.
#pragma once

#include "platform/win32/gdi_types.h"

class CDrawFont;
struct LOGFONTW;

class IGdiFontSource {
public:
    // The font's HFONT (made once, for the first DC that asks); the font keeps it.
    virtual HFONT hGetFont(HDC dc) = 0;
    // The description's LOGFONT with the height for the DC (the screen without one).
    virtual void GetLogFontForDC(LOGFONTW* out, HDC dc) = 0;

protected:
    ~IGdiFontSource() = default;
};

// The GDI side of a font, or null for a font of another back-end.
IGdiFontSource* pGdiFontSource(CDrawFont* font);
