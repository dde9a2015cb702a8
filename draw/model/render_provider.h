// IRenderProvider: a reference-counted object that draw parameters may carry to supply a
// substitute picture for one drawing (a vector picture rendered for the context at hand).
#pragma once

#include <cstdint>

#include "draw/model/rects.h"
#include "platform/win32/gdi_types.h"

class IDrawContext;
class CPicture;

class IRenderProvider {
public:
    virtual int32_t AddRef() = 0;   // slot 0
    virtual int32_t Release() = 0;  // slot 1
    virtual void Reserved2() {}
    virtual void Reserved3() {}
    // Slot 4: the picture to draw instead of `picture` (of size `size`) at `destination`,
    // with one reference, or null to draw `picture` itself.
    virtual CPicture* pGetSubstitute(IDrawContext* context, CPicture* picture, const SIZE* size,
                                     const CDblRect* destination) = 0;

protected:
    ~IRenderProvider() = default;
};
