// Text and fonts (language functions 20 and 22): text through the destination's drawing
// context with its current font, inverted text through an intermediate bitmap, and the
// destination's font from a face name or a font value.
#include <cmath>
#include <string>

#include "component/draw_attributes.h"
#include "component/draw_mode_state.h"
#include "component/drawing_composante.h"
#include "component/functions/drawing_frame.h"
#include "component/functions/text_functions.h"
#include "draw/colour_for_context.h"
#include "draw/dib_section.h"
#include "draw/draw_context.h"
#include "draw/draw_font.h"
#include "draw/model/draw_pen.h"
#include "draw/model/font_desc.h"
#include "draw/model/text_format.h"
#include "draw/model/text_style.h"
#include "draw/surface_dc_scope.h"
#include "draw/text_run.h"
#include "foundation/vm_links.h"
#include "foundation/xstring_a.h"
#include "platform/win32/draw_text.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/kernel.h"
#include "platform/win32/mul_div.h"
#include "platform/win32/user.h"
#include "vm/protocol/font_value.h"
#include "vm/protocol/markup_text.h"
#include "vm/protocol/zep_image.h"

namespace {

constexpr int32_t kRasterXorPen = 7;
constexpr int32_t kContextBitsPerPixel = 32;
// Applied by DrawTextLine alone; PaintText hands its line to the context at full length.
constexpr int32_t kMaxLineLength = 1024;

// The text up to its first line feed, without a carriage return just before it.
std::u16string FirstLine(LPCWSTR text) {
    std::u16string line;
    if (text == nullptr) return line;
    for (const WCHAR* p = text; *p != 0 && *p != u'\n'; ++p)
        line.push_back(*p);
    // Also drops a carriage return that ends the text without a line feed: "ab\r\ncd" and "ab\r"
    // both give "ab", while "a\rb" stays whole.
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    return line;
}

// Non-antialiased text on destinations that keep alpha, unless text smoothing is asked.
void ApplyQuality(IZEPImage* destination, const CDrawModeState* state, CFontDesc* desc) {
    if (destination->bKeepsAlpha() && (state == nullptr || state->nSmoothText == 0))
        desc->nQuality = NONANTIALIASED_QUALITY;
}

// Inverts the text's pixels on the destination: the text drawn in its colour on black, then
// XOR-ed onto the DC, so that drawing it twice restores the destination.
void PaintXorText(HDC dc, int32_t x, int32_t y, LPCWSTR text, COLORREF colour, bool atPoint) {
    // Measures with the font selected in `dc` and renders into a bitmap of just that size. Empty
    // text has no width and returns before anything is created.
    const int length = lstrlenW(text);
    SIZE extent{0, 0};
    if (!GetTextExtentPoint32W(dc, text, length, &extent) || extent.cx <= 0 || extent.cy <= 0)
        return;
    HDC memory = CreateCompatibleDC(dc);
    if (memory == nullptr) return;
    HBITMAP bitmap = hCreateDibSection(dc, extent.cx, extent.cy, 32, nullptr);
    if (bitmap != nullptr) {
        HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
        const RECT all{0, 0, extent.cx, extent.cy};
        // XOR with 0 leaves a pixel as it was, so the black ground keeps everything outside the
        // glyphs unchanged. Within them, RGB FFFF00 under text FF0000 becomes 00FF00, and a second
        // pass gives FFFF00 again.
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, colour);
        // The destination's own font, so that the glyphs fit the extent measured above.
        HGDIOBJ previousFont = SelectObject(memory, GetCurrentObject(dc, OBJ_FONT));
        RECT box = all;
        DrawTextLine(memory, text, &box, !atPoint);
        BitBlt(dc, x, y, extent.cx, extent.cy, memory, 0, 0, SRCINVERT);
        // The previous objects go back before DeleteObject, because GDI does not delete a bitmap
        // that is still selected into a DC.
        SelectObject(memory, previousFont);
        SelectObject(memory, previousBitmap);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
}

// No current font: the context's fresh font with the face "System".
void EnsureFont(IDrawContext* context, IDrawAttributes* attributes) {
    // A font already set is left alone, so calling this repeatedly costs nothing and cannot undo a
    // SetFont.
    if (attributes->pGetFont() != nullptr) return;
    CFontDesc desc;
    // The fresh font serves only for its description and is released at once. If none can be made,
    // the defaults of CFontDesc are used with the same face.
    if (CDrawFont* fresh = context->pCreateFont()) {
        fresh->GetDesc(&desc);
        fresh->Release();
    }
    desc.sFaceName = u"System";
    attributes->SetFont(context, &desc);
}

}  // namespace

void DrawTextLine(HDC dc, LPCWSTR text, RECT* rect, bool box) {
    std::u16string line = FirstLine(text);
    if (line.size() > size_t(kMaxLineLength)) line.resize(size_t(kMaxLineLength));
    if (box) {
        // Without DT_NOPREFIX, DrawTextW takes "&" as a prefix that underlines the next character,
        // whereas TextOutW below draws it literally. DT_NOCLIP lets the line run past `rect`.
        DrawTextW(dc, line.data(), static_cast<int>(line.size()), rect, DT_NOCLIP | DT_SINGLELINE);
    } else {
        TextOutW(dc, rect->left, rect->top, line.c_str(), static_cast<int>(line.size()));
    }
}

void FontDescFromValue(const void* value, CFontDesc* out) {
    if (out == nullptr) return;
    *out = CFontDesc();
    // Set before the null test, so that a null value still yields a default description in logical
    // units.
    out->nSizeUnit = CFontDesc::kUnitLogical;
    if (value == nullptr) return;
    const auto* font = static_cast<const STVMFontValue*>(value);
    out->sFaceName = font->pFaceName;
    if (font->nSizeUnit == kFontValueUnitPoints) {
        const double whole = std::trunc(font->dSize);
        // The range test also fails for NaN, which gives 0; converting such values to int would be
        // undefined.
        const int size = (whole > -2147483648.0 && whole < 2147483648.0) ? int(whole) : 0;
        // Points become pixels at 96 per inch, negative as GDI expects for a character height: 12
        // points give -16. MulDiv rounds to nearest, so 11 points (14.67) give -15. The unit stays
        // the logical one set above.
        out->dSize = -MulDiv(size, 96, 72);
    } else {
        out->dSize = font->dSize;
        out->nSizeUnit = static_cast<int16_t>(font->nSizeUnit);
    }
    out->nCharSet = font->nCharSet;
    out->nWeight = (font->nStyle & kFontStyleBold) != 0 ? FW_BOLD : FW_NORMAL;
    out->nItalic = (font->nStyle & kFontStyleItalic) != 0 ? 1 : 0;
    out->nUnderline = (font->nStyle & kFontStyleUnderline) != 0 ? 1 : 0;
    out->nStrikeOut = (font->nStyle & kFontStyleStrikeOut) != 0 ? 1 : 0;
    out->dAngle = font->nAngle;
    out->dScale = font->dScale;
    out->dLetterSpacing = font->dLetterSpacing;
}

// Takes one of three ways: a text run when the attributes ask for it, XOR through PaintXorText, or
// the context's legacy text calls. The first two return early, so the text mode, alpha and format
// below concern only the third.
void CDrawingComposante::PaintText(IZEPImage* destination, int32_t x, int32_t y, LPCWSTR text,
                                   uint32_t colour, bool atPoint) {
    CDrawFrame frame(*this, destination, false);
    if (!frame.bReady()) return;
    IDrawContext* context = frame.pContext();
    IDrawAttributes* attributes = frame.pAttributes();
    const CDrawPen& pen = *attributes->pGetPen();
    ColourValue textColour(colour);
    if (colour == kColourNotGiven) {
        // Without a given colour the pen's is used, resolved for this context; a transparent pen
        // gives colour value 0, so the text is still drawn.
        const ColourValue penColour = pen.GetColour();
        textColour = bIsTransparentColour(&penColour)
                         ? ColourValue(0)
                         : ColourValue(nResolveColourFor(&penColour, context));
    }
    // Tested before the raster operation, so a destination with text runs does not reach the XOR
    // path.
    if ((attributes->nGetFlags() & IDrawAttributes::kFlagTextRuns) != 0) {
        // Before any font was set the run needs the same default font as the DC path.
        EnsureFont(context, attributes);
        CDrawFont* font = attributes->pGetFont();
        if (font != nullptr) font->SetUnitSize(destination->dGetScale());
        // The run receives the whole text, not just its first line as the other two ways do.
        ITextRun* run = context->pCreateTextRun(font, text != nullptr ? text : u"", -1, 1);
        const CTextStyle style(&textColour);
        const CDblPoint origin{static_cast<double>(x), static_cast<double>(y)};
        if (run != nullptr) context->DrawTextRun(run, &style, &origin);
        frame.Invalidate(nullptr);
        if (run != nullptr) run->Release();
        return;
    }
    // An Image hands out its DC only to callers that asked for one when drawing began; the
    // surface of its context serves the others, for XOR text only: held, it would keep a GDI+
    // context from drawing, and the contexts set the transparent background themselves.
    HDC dc = destination->hGetDC(attributes->nGetFlags(), kContextBitsPerPixel);
    const CDrawModeState* state = frame.pState();
    if (state != nullptr && state->nRasterOperation == kRasterXorPen) {
        // Takes the surface's DC only when the destination gave none. The scope must last until
        // PaintXorText is done, since `dc` may belong to it.
        CSurfaceDcScope surfaceDc(dc == nullptr ? context : static_cast<IDrawContext*>(nullptr));
        if (dc == nullptr) dc = surfaceDc.hGet();
        if (dc == nullptr) return;
        PaintXorText(dc, x, y, text != nullptr ? text : u"",
                     nResolveColourFor(&textColour, context), atPoint);
        frame.Invalidate(nullptr);
        return;
    }
    // `dc` may be null here, and the context still draws. The mode is changed, and later restored,
    // only on a real DC.
    const int previousMode = dc != nullptr ? SetBkMode(dc, TRANSPARENT) : 0;
    CTextFormat format(0, 0);
    const std::u16string line = FirstLine(text);
    int32_t alpha = pen.nGetAlpha();
    // Full opacity is lowered to 254 under this flag, and further down when line smoothing is on;
    // a pen alpha below 255 passes unchanged.
    if ((attributes->nGetFlags() & IDrawAttributes::kFlagTextAlpha254) != 0 && alpha == 255)
        alpha = 254;
    // Text at a point shows "&" literally, text in a box treats it as a prefix, the same split as
    // in DrawTextLine.
    format.nNoPrefix = atPoint ? 1 : 0;
    format.colour = textColour;
    format.nMultiLine = 0;
    EnsureFont(context, attributes);
    if (state != nullptr && state->nSmoothLines != 0 && alpha == 255) alpha = 254;
    format.nAlpha = alpha;
    CDrawFont* font = attributes->pGetFont();
    if (font != nullptr) {
        const double scale = destination->dGetScale();
        if (std::fabs(font->dGetUnitSize() - scale) >= 1e-6) {
            // The font is deselected while its unit size changes, then selected again so that the
            // context picks up the new size. The tolerance avoids this for mere rounding
            // differences in the scale.
            context->SelectFont(nullptr);
            font->SetUnitSize(scale);
            context->SelectFont(font);
        }
        // The box's last two fields hold x + 8000 and y + 8000, as callers have always had.
        const CIntRect box{x, y, x + 8000, y + 8000};
        const WCHAR* drawn = reinterpret_cast<const WCHAR*>(line.c_str());
        if (atPoint) {
            const POINT origin{x, y};
            context->DrawTextAtLegacy(font, &format, drawn, &origin, &box);
        } else {
            context->DrawTextInRectLegacy(font, &format, drawn, &box);
        }
    }
    if (dc != nullptr) SetBkMode(dc, previousMode);
    frame.Invalidate(nullptr);
}

void CDrawingComposante::SetFont(IZEPImage* destination, LPCWSTR faceName, int32_t size,
                                 int32_t style, int32_t angle) {
    CDrawFrame frame(*this, destination, false);
    if (!frame.bReady()) return;
    CFontDesc desc;
    desc.sFaceName = faceName;
    desc.nSizeUnit = CFontDesc::kUnitLogical;
    // Multiplied in 64 bits so that a large size cannot overflow. Integer division drops the
    // fraction: 12 gives -16 and 11 gives -14, where FontDescFromValue rounds to -15.
    desc.dSize = static_cast<double>(static_cast<int64_t>(size) * -96 / 72);
    desc.nWeight = (style & kFontStyleBold) != 0 ? FW_BOLD : FW_MEDIUM;
    desc.nCharSet = DEFAULT_CHARSET;
    desc.nItalic = (style & kFontStyleItalic) != 0 ? 1 : 0;
    desc.nUnderline = (style & kFontStyleUnderline) != 0 ? 1 : 0;
    desc.nStrikeOut = (style & kFontStyleStrikeOut) != 0 ? 1 : 0;
    desc.dAngle = angle;
    ApplyQuality(destination, frame.pState(), &desc);
    frame.pAttributes()->SetFont(frame.pContext(), &desc);
}

void CDrawingComposante::SetFontFromValue(IZEPImage* destination, const void* fontValue) {
    uint32_t colour = kFontValueNoColour;
    {
        // The block ends this frame before SetPenColour starts work on the same destination.
        CDrawFrame frame(*this, destination, false);
        if (!frame.bReady()) return;
        CFontDesc desc;
        FontDescFromValue(fontValue, &desc);
        ApplyQuality(destination, frame.pState(), &desc);
        frame.pAttributes()->SetFont(frame.pContext(), &desc);
        if (fontValue != nullptr) colour = static_cast<const STVMFontValue*>(fontValue)->nColour;
    }
    // The marker value leaves the pen as it is, and so does a null font value, because `colour`
    // starts with that marker.
    if (colour != kFontValueNoColour) SetPenColour(destination, colour);
}

// Parses the text into a document, then lays it out and draws it through a renderer made for the
// frame's context. A missing service, factory, document, context or renderer ends the call without
// drawing.
void CDrawingComposante::PaintMarkupText(IZEPImage* destination, int32_t x, int32_t y, LPCWSTR text,
                                         int32_t width, int32_t height) {
    if (gpVMServices == nullptr) return;
    auto* factory = static_cast<IMarkupFactoryProxy*>(gpVMServices->pQueryComposanteProxy(
        kMarkupFactoryProxy, kMarkupFactoryComposante, kMarkupFactoryName, pGetError()));
    if (factory == nullptr) return;
    CXStringA narrow;
    const UINT codePage = gpVMLocale != nullptr ? gpVMLocale->nGetCodePage() : CP_ACP;
    // The parser takes narrow text, so it is converted to the VM's code page, or to the system's
    // ANSI one without a locale. Null or empty text leaves `narrow` empty.
    if (text != nullptr && *text != 0) narrow.nAssignWide(text, -1, 0, codePage);
    IMarkupDocument* document = factory->pParse(narrow.pGetText(), 0, -1);
    IMarkupRenderer* renderer = nullptr;
    if (document != nullptr) {
        CDrawFrame frame(*this, destination, false);
        IDrawContext* context = frame.pContext();
        if (context != nullptr) renderer = factory->pCreateRenderer(context);
        if (renderer != nullptr) {
            // A negative size means up to the destination's edge: a width of 200 with x = 30
            // leaves 170.
            if (width < 0) width = destination->nGetWidth() - x;
            if (height < 0) height = destination->nGetHeight() - y;
            // Holds the right and bottom corner, not a size: x = 30 and width 170 give 200.
            const POINT extent{x + width, y + height};
            document->Layout(renderer, &extent);
            const RECT box{x, y, x + width, y + height};
            document->Draw(renderer, &box);
            frame.Invalidate(nullptr);
            // Released inside the block, while the frame whose context it was created with still
            // exists.
            renderer->Release();
        }
    }
    factory->Release();
    if (document != nullptr) document->Release();
}
