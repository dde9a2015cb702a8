// IZEPImagePixels: an Image's pixels as the VM presents them (the member whose elements are
// Couleur values): the size, whole pixels as colours, and single channels. Slots 0 to 5 are
// those of IVMObject. The VM calls these slots, so their order is binding.
#pragma once

#include <cstdint>

#include "vm/protocol/vm_indexed.h"
#include "vm/protocol/vm_object.h"

class CXError;
struct STPropertyContext;

// Channels of nGetPixelChannel and nSetPixelChannel.
enum EPixelChannel : int32_t {
    kPixelRed = 0,
    kPixelGreen = 1,
    kPixelBlue = 2,
    kPixelOpacity = 3,
    kPixelHue = 4,
    kPixelSaturation = 5,
    kPixelLightness = 6,
    kPixelColour = 7,  // 0x00BBGGRR
};

// Answers of the channel operations besides 0.
inline constexpr int32_t kPixelFailed = static_cast<int32_t>(0x80000001);
inline constexpr int32_t kPixelXOutOfRange = static_cast<int32_t>(0x80000006);
inline constexpr int32_t kPixelYOutOfRange = static_cast<int32_t>(0x80000007);

class IZEPImagePixels {
public:
    virtual int32_t AddRef() = 0;                // 0
    virtual int32_t Release() = 0;               // 1
    virtual void* pGetMain() = 0;                // 2: the image with a reference added
    virtual int32_t bTrue() = 0;                 // 3: 1
    virtual void Reserved4() = 0;                // 4
    virtual void Reserved5() = 0;                // 5
    virtual int32_t nPixelsKind() { return 5; }  // 6
    // 7 and 8: the picture's size; 0 with error 610002 when the image is empty.
    virtual int32_t nGetPixelWidth(STPropertyContext* context, CXError* error) = 0;
    virtual int32_t nGetPixelHeight(STPropertyContext* context, CXError* error) = 0;
    // 9: a new Couleur standing for the pixel (x, y from the top), with one reference for the
    // caller; changing it writes the pixel back. Null, the reason in error, when there is none.
    virtual IVMObjectEx* pGetPixelColour(int32_t x, int32_t y, intptr_t reserved,
                                         CXError* error) = 0;
    virtual int32_t nPixelsSlot10() { return 0; }
    virtual int32_t nPixelsSlot11() { return 0; }
    virtual int32_t nPixelsSlot12() { return 0; }
    virtual int32_t nPixelsSlot13() { return static_cast<int32_t>(0x80000003); }
    virtual int32_t nPixelsSlot14() { return 0; }
    virtual int32_t nPixelsSlot15() { return 1; }
    // 16: the channel into `value`'s slot 4; 0, kPixelFailed, kPixelXOutOfRange or
    // kPixelYOutOfRange.
    virtual int32_t nGetPixelChannel(int32_t x, int32_t y, int32_t channel, IVMValueSlot* value,
                                     intptr_t reserved, CXError* error) = 0;
    // 17: the channel set from `value`'s slot 9; the answers of slot 16.
    virtual int32_t nSetPixelChannel(int32_t x, int32_t y, int32_t channel, IVMValueSlot* value,
                                     intptr_t reserved, CXError* error) = 0;

protected:
    ~IZEPImagePixels() = default;
};
