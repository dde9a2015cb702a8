// IZEPImage: the drawing-destination interface of an Image value, implemented alike by the
// runtime's image controls (33 slots). Slots that nothing in the module calls yet are kept as
// placeholders so that the called ones keep their numbers; the code that implements the
// Image value gives them their operations.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class IZEPImage {
public:
    virtual int32_t AddRef() = 0;   // 0
    virtual int32_t Release() = 0;  // 1
    virtual void Slot2() {}
    virtual void Slot3() {}
    virtual void Slot4() {}
    virtual void Slot5() {}
    virtual void Slot6() {}
    virtual void Slot7() {}
    virtual void Slot8() {}
    virtual void Slot9() {}
    virtual void Slot10() {}
    virtual void Slot11() {}
    // 12: marks the changed area for repainting; rect is a RECT {left, top, right, bottom},
    // null for the whole destination.
    virtual void Invalidate(const void* rect, BOOL erase) = 0;
    virtual void Slot13() {}
    virtual void Slot14() {}
    virtual void Slot15() {}
    virtual void Slot16() {}
    virtual void Slot17() {}
    // 18: ends drawing on the destination: flushes its context, gives back its device context.
    virtual void EndDrawing(int32_t flag) = 0;

protected:
    ~IZEPImage() = default;
};
