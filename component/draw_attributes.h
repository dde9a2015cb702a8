// IDrawAttributes: the drawing state a destination keeps for the drawing functions (the flags
// given when drawing began, the current pen, brush and font, and its own drawing mode). The
// destination holds it (IZEPImage slots 15 and 16); the runtime's image controls call it by
// slot, so the order is binding.
#pragma once

#include <cstdint>

#include "component/draw_mode_state.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_pen.h"

class CDrawFont;
class CFontDesc;
class IDrawContext;

class IDrawAttributes {
public:
    // Flags given to the begin-drawing function.
    static constexpr uint32_t kFlagEndWithoutFlush = 0x1;  // begin ends the drawing with 0
    static constexpr uint32_t kFlagTextAlpha254 = 0x2;     // opaque text drawn with alpha 254
    static constexpr uint32_t kFlagNeedsDC = 0x10;         // the destination hands out a DC
    static constexpr uint32_t kFlagTextRuns = 0x20;        // text is drawn as text runs

    virtual ~IDrawAttributes() = default;       // 0
    virtual int32_t nGetKind() = 0;             // 1: 2
    virtual int32_t AddRef() = 0;               // 2: the new count
    virtual int32_t Release() = 0;              // 3: the new count; deleted at 0
    virtual void SetFlags(uint32_t flags) = 0;  // 4
    virtual uint32_t nGetFlags() = 0;           // 5
    virtual CDrawPen* pGetPen() = 0;            // 6: the current pen, owned by the attributes
    // 7: stores the pen (its dash array copied; a record too short for the join or the miter
    // limit takes 3 and 10.0) and, with a context, selects the record into it.
    virtual void SetPen(IDrawContext* context, const CDrawPen& pen) = 0;
    virtual CDrawBrush* pGetBrush() = 0;  // 8: the current brush, owned by the attributes
    // 9: stores kind, hatch, colour and alpha and, with a context, selects the record.
    virtual void SetBrush(IDrawContext* context, const CDrawBrush& brush) = 0;
    virtual CDrawFont* pGetFont() = 0;  // 10: no reference added, or null
    // 11: nothing without a context; else a new font of the context's kind from the
    // description becomes the current font and is selected.
    virtual void SetFont(IDrawContext* context, const CFontDesc* desc) = 0;
    virtual CDrawModeState* pGetDrawingState() = 0;  // 12: the destination's own mode
    // 13 and 14: 1 once a drawing mode was set for this destination in particular.
    virtual int32_t nGetOption() = 0;
    virtual void SetOption(int32_t value) = 0;
};
