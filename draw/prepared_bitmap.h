// IPreparedBitmap: a part of a picture made ready to be drawn on one context, and the options
// the picture root hands it. Reference counted; made with one reference for the caller.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"
#include "draw/model/rects.h"

class CDrawParams;
class IDrawContext;

// Field order is the interface between the drawing layer's pictures.
struct STPreparedDrawOptions {
    // 2: 0xFF00FF is transparent; 3: the key colour is (when the key alpha is not 0).
    int32_t nTransparencyMode = 0;
    ColourValue keyColour = 0;
    uint8_t nKeyAlpha = 0;
    int32_t nInterpolation = 1;  // 0 nearest, 1 bicubic when scaled, 2 high-quality bicubic
    uint8_t bDeviceUnits = 0;    // one unit per device pixel
    int32_t nBlend = 1;          // 0 copies the source instead of composing it
    int32_t nOpacity = 255;      // 255 or more, or negative: opaque
};

class IPreparedBitmap {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void Draw(IDrawContext* context, const CDblRect* destination,
                      const STPreparedDrawOptions* options) = 0;
    // A new prepared bitmap of this one drawn at `size` (width, height), or null.
    virtual IPreparedBitmap* pCreateScaled(void* reserved, const double* size,
                                           const STPreparedDrawOptions* options) = 0;
    // Pixel (0, 0) as 0x00BBGGRR, its alpha in `alpha`.
    virtual ColourValue nGetFirstPixel(uint8_t* alpha) = 0;
    virtual void ApplyMirror(CDrawParams* params) = 0;
    virtual CDblRect GetBounds() = 0;  // the source rectangle

protected:
    virtual ~IPreparedBitmap() = default;
};
