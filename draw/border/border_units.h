// IBorderUnits: the caller's conversion of a border's logical lengths to device pixels, handed
// to the border drawing operations. Other modules implement it, so the slots keep their order;
// the drawing uses slots 3, 4, 8 and 9.
#pragma once

#include <cstdint>

class IBorderUnits {
public:
    virtual void Reserved0() = 0;
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual int32_t nToDeviceX(double length) = 0;  // 3
    virtual int32_t nToDeviceY(double length) = 0;  // 4
    virtual void Reserved5() = 0;
    virtual void Reserved6() = 0;
    virtual void Reserved7() = 0;
    // 8, 9: the thinnest visible line.
    virtual int32_t nMinDeviceX() = 0;
    virtual int32_t nMinDeviceY() = 0;

protected:
    ~IBorderUnits() = default;
};
