// CContextTextHelper: what the GDI context's own text calls cannot do alone: justified text in
// a rectangle, word by word, and text shortened with "..." until it fits. Works only through
// the context's MeasureTextEx and DrawTextInRectLegacy.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CDrawFont;
struct CIntRect;
class CTextFormat;
class CXString;
class IDrawContext;

class CContextTextHelper {
public:
    explicit CContextTextHelper(IDrawContext* context);
    virtual ~CContextTextHelper();
    CContextTextHelper(const CContextTextHelper&) = delete;
    CContextTextHelper& operator=(const CContextTextHelper&) = delete;

    // Word-wrapped in {x, y, width, height}, lines filled beyond 80 % of the width justified,
    // placed by the format's vertical alignment.
    void DrawWrappedText(CDrawFont* font, const CTextFormat* format, const WCHAR* text, int32_t x,
                         int32_t y, int32_t width, int32_t height);
    // The text to draw in the rectangle: the text, a shortened one with "...", or empty when
    // not even "..." fits.
    void FitWithEllipsis(CXString& out, CDrawFont* font, const CTextFormat* format,
                         const CIntRect* rect, const WCHAR* text);

    // The text shortened by `cut` characters for an ellipsis mode: "..." at the end (end
    // mode) or in the middle, just before a backslash near the middle when there is one.
    static void Shorten(CXString& out, const WCHAR* text, int32_t cut, int32_t mode);

private:
    IDrawContext* m_pContext;  // referenced
};
