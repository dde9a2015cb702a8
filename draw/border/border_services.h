// IBorderServices: what the drawing-services factory hands other modules for their borders:
// it creates borders, tells whether one shows, scales it, and draws, clips to and fills inside
// it on a drawing context. Reached by slot, so the operations keep their order; the object
// holds only its reference count.
#pragma once

#include <cstdint>

#include "draw/model/rects.h"
#include "platform/win32/gdi_types.h"

class IBorderUnits;
class IDrawContext;
class IRoundBorder;

class IBorderServices {
public:
    static constexpr int32_t kVersion = 2;

    virtual int32_t AddRef() = 0;       // 0
    virtual int32_t Release() = 0;      // 1
    virtual int32_t nGetVersion() = 0;  // 2: 2
    // 3: a new border, count 1, no side visible.
    virtual IRoundBorder* pCreateBorder() = 0;
    // 4: the rectangle is taken as doubles {left, top, right - left, bottom - top}.
    virtual void DrawBorder(IDrawContext* context, const RECT* rect, IRoundBorder* border,
                            IBorderUnits* units) = 0;
    virtual bool bHasVisibleSide(IRoundBorder* border) = 0;  // 5: false for null
    virtual void ClipToBorder(IDrawContext* context, IRoundBorder* border, const RECT* rect,
                              IBorderUnits* units) = 0;  // 6
    virtual void FillInsideBorder(IDrawContext* context, IRoundBorder* border, const RECT* rect,
                                  IBorderUnits* units, bool clip) = 0;  // 7
    virtual void ScaleBorder(IRoundBorder* border, double factor) = 0;  // 8
    virtual void DrawBorderD(IDrawContext* context, const CDblRect* rect, IRoundBorder* border,
                             IBorderUnits* units) = 0;  // 9
    virtual void ClipToBorderD(IDrawContext* context, IRoundBorder* border, const CDblRect* rect,
                               IBorderUnits* units) = 0;  // 10

protected:
    ~IBorderServices() = default;
};

// A new services object with one reference for the caller.
IBorderServices* pNewBorderServices();
