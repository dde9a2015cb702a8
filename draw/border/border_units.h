// IBorderUnits: the caller's conversion of a border's logical lengths to device pixels, handed
// to the border drawing operations. Other modules implement it, so the slots keep their order;
// the drawing uses slots 3, 4, 8 and 9.
#pragma once

#include <cmath>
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

// Lengths that are device pixels already: truncated to integers, the thinnest line 1. A length
// that is not a number counts as 0 and a huge one is held to a range that every integer
// computation on it can take.
class CIdentityBorderUnits final : public IBorderUnits {
public:
    static constexpr double kLimit = 1.0e8;

    void Reserved0() override {}
    void Reserved1() override {}
    void Reserved2() override {}
    int32_t nToDeviceX(double length) override { return nTruncated(length); }
    int32_t nToDeviceY(double length) override { return nTruncated(length); }
    void Reserved5() override {}
    void Reserved6() override {}
    void Reserved7() override {}
    int32_t nMinDeviceX() override { return 1; }
    int32_t nMinDeviceY() override { return 1; }

    static int32_t nTruncated(double length) {
        if (std::isnan(length)) return 0;
        return static_cast<int32_t>(std::fmax(-kLimit, std::fmin(kLimit, length)));
    }
};
