// CBitmapEffects: an effects object on the pixels of one picture (B, G, R, A, 32 bits per pixel
// with alpha, else B, G, R), made by the picture with one reference and implemented by the
// codec subsystem. Operations answering bool answer false when they could not run, and leave
// the pixels unchanged then. Colours named "pixel order" have blue in the low byte; Windows
// colours (ColourValue) have red there. Pictures answered "new" carry one reference for the
// caller.
//
// The operations sit at their fixed slots.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"
#include "draw/model/dbl_point.h"
#include "draw/model/rects.h"
#include "platform/win32/gdi_types.h"

class CPicture;
class CPixelBufferView;

// How one channel of bComponentTransfer maps its values 0..255.
struct CTransferFunction {
    enum : int32_t { kIdentity = 0, kTable = 1, kDiscrete = 2, kLinear = 3, kGamma = 4 };
    int32_t nType = kIdentity;
    float fSlope = 1.0f;
    float fIntercept = 0.0f;
    float fAmplitude = 1.0f;
    float fExponent = 1.0f;
    float fOffset = 0.0f;
    int32_t nValues = 0;  // the table of kTable and kDiscrete
    const float* pValues = nullptr;
    // Non-zero: the table works on linear-light values (sRGB decoded before, encoded after).
    int32_t bLinearRgb = 0;
};

// k1..k4 of the arithmetic mode of bBlend: k1 x P x Q / 255 + k2 x P + k3 x Q + 255 x k4.
struct CArithmeticFactors {
    float k1 = 0.0f;
    float k2 = 0.0f;
    float k3 = 0.0f;
    float k4 = 0.0f;
};

// Modes of bBlend.
namespace blend_modes {
inline constexpr int32_t kNormal = 0;
inline constexpr int32_t kMultiply = 1;
inline constexpr int32_t kScreen = 2;
inline constexpr int32_t kDarken = 3;
inline constexpr int32_t kLighten = 4;
inline constexpr int32_t kIn = 5;
inline constexpr int32_t kOut = 6;
inline constexpr int32_t kOver = 7;
inline constexpr int32_t kAtop = 8;
inline constexpr int32_t kXor = 9;
inline constexpr int32_t kArithmetic = 10;
inline constexpr int32_t kAlphaProduct = 11;
}  // namespace blend_modes

class CBitmapEffects {
public:
    virtual int32_t AddRef() = 0;   // slot 0: the new count
    virtual int32_t Release() = 0;  // slot 1: the new count; at 0 the object deletes itself

    // Slot 2: rotates every tile of a columns x rows grid in place about `centre` (inside a
    // tile; null: its middle); uncovered pixels take `background`. Interpolation 1 bilinear,
    // else nearest.
    virtual bool bRotateTiles(double angleDegrees, const PackedColour* background, int32_t columns,
                              int32_t rows, const POINT* centre, int32_t interpolation) = 0;
    // Slot 3: kind 1 vertical, 2 horizontal, 3 both.
    virtual bool bMirror(int32_t kind) = 0;
    // Slot 4: shifts hue, saturation and lightness by the given amounts, in place.
    virtual bool bShiftHsl(int32_t hue, int32_t saturation, int32_t lightness) = 0;
    // Slot 5: blends `source` over these pixels at `opacity` (0.0 to 1.0).
    virtual bool bMixBitmap(CPicture* source, float opacity, int32_t keepAlpha) = 0;
    // Slot 6: blends `colour` into the pixels at `factor`; with `spareBackground`, pixels near
    // the top-left pixel's colour are left alone.
    virtual bool bPaintNearColor(const ColourValue* colour, float factor,
                                 int32_t spareBackground) = 0;
    // Slot 7: diagonal inner shadow in the pixel-order colour.
    virtual bool bDiagonalShadow(uint32_t colour, float opacity, int32_t spareBackground) = 0;
    // Slot 8: a border (or a glow) of `width` pixels; a colour whose alpha is 0 draws nothing.
    virtual bool bDrawBorder(const PackedColour* colour, int32_t width, int32_t glow) = 0;
    // Slot 9: pixels whose blue, green and red are the colour's get alpha 0; false without
    // alpha.
    virtual bool bColorToTransparent(const ColourValue* colour) = 0;
    // Slot 10: every alpha multiplied by `factor` and held to 0..255; false without alpha.
    virtual bool bMultiplyAlpha(double factor) = 0;
    // Slot 11: the pixels resampled bilinearly to `size` into a new picture, or null.
    virtual CPicture* pResample(const SIZE* size, int32_t flag, int32_t renderMode) = 0;
    // Slot 12: the pixel-order colour (with its alpha) under the pixels. Mode 0 composites the
    // pixels over it; a mode with bit 0 set makes alpha up to `threshold` transparent and the
    // rest opaque over the colour; other modes keep alpha. False without alpha.
    virtual bool bUnderlayColor(uint32_t colour, int32_t mode, int32_t threshold) = 0;
    // Slots 13 and 14: bracket a run of nGetPixel and SetPixelColour. pLock answers the locked
    // view (rows bottom-up), or null when already locked, when the picture refuses the lock or
    // when its pixels are not 24 or 32 bits.
    virtual CPixelBufferView* pLock() = 0;
    virtual bool Unlock() = 0;  // false when not locked
    // Slot 15: the pixel at (x, y from the top) as B, G, R, A (A 255 without alpha); 1 when
    // inside a locked view, else 0.
    virtual int32_t nGetPixel(const POINT* point, PackedColour* colour) = 0;
    // Slot 16: writes B, G, R (and A when the view has alpha); 1 when inside, else 0.
    virtual int32_t SetPixelColour(const POINT* point, const PackedColour* colour) = 0;
    // Slot 17: a new picture of the rectangle, optionally placed at `offset` in a destination
    // of `destinationSize`; null when it does not fit.
    virtual CPicture* pCopyRect(const CIntRect* rect, const SIZE* destinationSize,
                                const POINT* offset) = 0;
    virtual bool bInvert() = 0;  // slot 18: blue, green and red inverted, alpha kept
    // Slot 19: resampled to fit `size` (mode 0 exact, 1 inside, 2 cover; the size used is
    // written back) into a new picture, or null.
    virtual CPicture* pFitSize(SIZE* size, int32_t mode, int32_t unused, int32_t renderMode) = 0;
    virtual int32_t nReserved(intptr_t first, intptr_t second) = 0;  // slot 20: always 0
    virtual bool bSwapRedBlue() = 0;                                 // slot 21
    // Slot 22: fills the area around `seed` of the seed's colour, or with `border` the area
    // bounded by that colour.
    virtual bool bFloodFill(const POINT* seed, const ColourValue* fill,
                            const ColourValue* border) = 0;
    // Slot 23: the pixels rotated about `centre` into a new picture of the area's size, or
    // null.
    virtual CPicture* pRotate(double angleDegrees, const PackedColour* background,
                              const CDblPoint* centre, const CIntRect* area, int32_t flags,
                              int32_t reserved) = 0;
    // Slot 24: Gaussian blur in place, by its standard deviations.
    virtual bool bGaussianBlur(double deviationX, double deviationY) = 0;
    // Slot 25: rows give red, green, blue and alpha from (red, green, blue, alpha, 255); the
    // colours in linear light. False without alpha when the matrix reads or writes alpha.
    virtual bool bColorMatrix(const double matrix[20]) = 0;
    virtual bool bSaturate(double amount) = 0;         // slot 26: 1 changes nothing
    virtual bool bHueRotate(double angleDegrees) = 0;  // slot 27
    // Slots 28 and 29: alpha from the luminance, or kept; colours 0. False without alpha.
    virtual bool bLuminanceToAlpha() = 0;
    virtual bool bAlphaOnly() = 0;
    // Slot 30: `other` blended or composited with these pixels in `mode` (blend_modes), the
    // result here. Both need alpha; outside `other` counts as transparent black.
    virtual bool bBlend(CPicture* other, int32_t mode, const CArithmeticFactors* factors) = 0;
    // Slot 31: `functions` holds red, green, blue and alpha. False without alpha.
    virtual bool bComponentTransfer(const CTransferFunction* functions) = 0;
    // Slot 32: each pixel taken from the point the map's selected channels (0 red, 1 green,
    // 2 blue, else alpha) point at; points outside become transparent black.
    virtual bool bDisplacementMap(CPicture* map, double scale, int32_t xChannel, int32_t yChannel,
                                  double xScale, double yScale) = 0;
    // Slot 33: a new 32-bit picture of a 24-bit one's colours with alpha from the 8-bit mask
    // (rows `maskSize.cx` bytes apart, bottom-up), or null.
    virtual CPicture* pAlphaFromMask(const uint8_t* mask, const SIZE* maskSize) = 0;
    // Slot 34: brightness added, distances from 128 scaled by (contrast + 100) / 100.
    virtual bool bBrightnessContrast(int32_t brightness, int32_t contrast) = 0;
    // Slot 35: a new picture holding all the pixels, or null.
    virtual CPicture* pCopy(int32_t reserved) = 0;
    // Slot 36: the dominant colour, or kColourNotGiven when there is none.
    virtual ColourValue nGetDominantColor() = 0;
    // Slot 37: blue, green and red of every pixel (with `opaqueOnly`, of fully opaque ones)
    // become the colour's; alpha kept.
    virtual bool bSetColor(ColourValue colour, bool opaqueOnly) = 0;
    // Slot 38: every pixel takes the colour's hue and saturation and a lightness `percentage`
    // of the way from the colour's to its own; alpha kept.
    virtual bool bColorize(ColourValue colour, int32_t percentage) = 0;
    // Slot 39: box blur of the premultiplied pixels.
    virtual bool bBoxBlur(int32_t sizeX, int32_t sizeY) = 0;

protected:
    ~CBitmapEffects() = default;
};

// A new effects object (one reference) on the pixels of `owner`, which must outlive it; null
// without an owner. Its operations refuse (false, null) pixels other than 24 or 32 bits; the
// picture decides whether it hands out an effects object for its depth.
CBitmapEffects* pNewBitmapEffects(CPicture* owner);
