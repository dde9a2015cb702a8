// IVMPolygone: the runtime's polygon structure (type Polygone) as the drawing functions read
// it: a count of points and each point in order.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

class IVMPolygone {
public:
    virtual int32_t nGetPointCount() = 0;
    // Point `index` (0 .. count - 1); false outside.
    virtual bool bGetPoint(int32_t index, POINT* out) = 0;

protected:
    ~IVMPolygone() = default;
};
