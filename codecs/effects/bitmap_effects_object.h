// CBitmapEffectsObject: the effects object of one picture. Each operation locks the picture's
// pixels for its own length (the explicit pLock excepted), works on them and unlocks them; a
// refused lock or a view of another depth leaves the pixels alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "codecs/effects/pixel_lock_holder.h"
#include "draw/bitmap_effects.h"
#include "draw/pixel_buffer_view.h"

class CBitmapEffectsObject final : public CBitmapEffects {
public:
    // `owner` is not counted: the picture outlives its effects objects.
    explicit CBitmapEffectsObject(CPicture* owner) : m_pOwner(owner) {}
    CBitmapEffectsObject(const CBitmapEffectsObject&) = delete;
    CBitmapEffectsObject& operator=(const CBitmapEffectsObject&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;

    bool bRotateTiles(double angleDegrees, const PackedColour* background, int32_t columns,
                      int32_t rows, const POINT* centre, int32_t interpolation) override;
    bool bMirror(int32_t kind) override;
    bool bShiftHsl(int32_t hue, int32_t saturation, int32_t lightness) override;
    bool bMixBitmap(CPicture* source, float opacity, int32_t keepAlpha) override;
    bool bPaintNearColor(const ColourValue* colour, float factor, int32_t spareBackground) override;
    bool bDiagonalShadow(uint32_t colour, float opacity, int32_t spareBackground) override;
    bool bDrawBorder(const PackedColour* colour, int32_t width, int32_t glow) override;
    bool bColorToTransparent(const ColourValue* colour) override;
    bool bMultiplyAlpha(double factor) override;
    CPicture* pResample(const SIZE* size, int32_t flag, int32_t renderMode) override;
    bool bUnderlayColor(uint32_t colour, int32_t mode, int32_t threshold) override;
    CPixelBufferView* pLock() override;
    bool Unlock() override;
    int32_t nGetPixel(const POINT* point, PackedColour* colour) override;
    int32_t SetPixelColour(const POINT* point, const PackedColour* colour) override;
    CPicture* pCopyRect(const CIntRect* rect, const SIZE* destinationSize,
                        const POINT* offset) override;
    bool bInvert() override;
    CPicture* pFitSize(SIZE* size, int32_t mode, int32_t unused, int32_t renderMode) override;
    int32_t nReserved(intptr_t first, intptr_t second) override;
    bool bSwapRedBlue() override;
    bool bFloodFill(const POINT* seed, const ColourValue* fill, const ColourValue* border) override;
    CPicture* pRotate(double angleDegrees, const PackedColour* background, const CDblPoint* centre,
                      const CIntRect* area, int32_t flags, int32_t reserved) override;
    bool bGaussianBlur(double deviationX, double deviationY) override;
    bool bColorMatrix(const double matrix[20]) override;
    bool bSaturate(double amount) override;
    bool bHueRotate(double angleDegrees) override;
    bool bLuminanceToAlpha() override;
    bool bAlphaOnly() override;
    bool bBlend(CPicture* other, int32_t mode, const CArithmeticFactors* factors) override;
    bool bComponentTransfer(const CTransferFunction* functions) override;
    bool bDisplacementMap(CPicture* map, double scale, int32_t xChannel, int32_t yChannel,
                          double xScale, double yScale) override;
    CPicture* pAlphaFromMask(const uint8_t* mask, const SIZE* maskSize) override;
    bool bBrightnessContrast(int32_t brightness, int32_t contrast) override;
    CPicture* pCopy(int32_t reserved) override;
    ColourValue nGetDominantColor() override;
    bool bSetColor(ColourValue colour, bool opaqueOnly) override;
    bool bColorize(ColourValue colour, int32_t percentage) override;
    bool bBoxBlur(int32_t sizeX, int32_t sizeY) override;

private:
    ~CBitmapEffectsObject();

    // The owner's pixels locked bottom-up into `holder`, or null when the lock is refused or
    // the pixels are not 24 or 32 bits.
    std::unique_ptr<CPixelBufferView> LockOwner(CPixelLockHolder& holder,
                                                int32_t mode = effects_lock_modes::kBottomUp) const;
    // LockOwner in stored order, refused also without an alpha channel.
    std::unique_ptr<CPixelBufferView> LockOwnerWithAlpha(CPixelLockHolder& holder) const;
    // pCopyRect; a null rectangle stands for the whole picture.
    CPicture* pCopyArea(const CIntRect* rect, const SIZE* destinationSize, const POINT* offset);

    std::atomic<int32_t> m_nReferences{1};
    CPicture* m_pOwner;
    // The explicit lock of pLock, until Unlock.
    CPixelLockHolder m_lock;
    std::unique_ptr<CPixelBufferView> m_pLockedView;
};
