// The blur and filter primitives of the effects object.
#include <cmath>

#include "codecs/effects/bitmap_effects_object.h"
#include "codecs/effects/box_blur.h"
#include "codecs/effects/effects_pictures.h"
#include "codecs/effects/filter_primitives.h"
#include "codecs/effects/pixel_routines.h"

namespace {

// A second picture's pixels with an alpha channel, locked in stored order, or null.
std::unique_ptr<CPixelBufferView> LockOther(CPicture* picture, CPixelLockHolder& holder,
                                            bool needsAlpha) {
    // The order has to match the owner's view that the caller pairs this one with: stored order
    // beside LockOwnerWithAlpha in bBlend, bottom-up beside LockOwner in bDisplacementMap and
    // pAlphaFromMask.
    auto view = LockPixelBuffer(
        picture, holder,
        needsAlpha ? effects_lock_modes::kStoredOrder : effects_lock_modes::kBottomUp);
    if (view == nullptr || !bIsEffectsView(*view) || (needsAlpha && view->bHasAlpha == 0)) {
        // On refusal the view goes first and then the lock behind it, so a caller that gets null
        // holds nothing.
        view.reset();
        holder.Reset();
    }
    return view;
}

}  // namespace

// Each deviation is converted to a box size and bBoxBlur does the rest, including the lock, so the
// result is an approximation built from box blurs.
bool CBitmapEffectsObject::bGaussianBlur(double deviationX, double deviationY) {
    return bBoxBlur(static_cast<int32_t>(nGaussianBoxSize(deviationX)),
                    static_cast<int32_t>(nGaussianBoxSize(deviationY)));
}

bool CBitmapEffectsObject::bBoxBlur(int32_t sizeX, int32_t sizeY) {
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    return view != nullptr && bBoxBlurView(*view, sizeX, sizeY);
}

bool CBitmapEffectsObject::bColorMatrix(const double matrix[20]) {
    if (matrix == nullptr) return false;
    CPixelLockHolder holder;
    auto view = LockOwner(holder, effects_lock_modes::kStoredOrder);
    // A view without alpha is accepted only if the matrix leaves alpha alone, since a changed
    // alpha would have nowhere to be stored.
    if (view == nullptr || (view->bHasAlpha == 0 && !bMatrixLeavesAlpha(matrix))) return false;
    ColourMatrixPixels(*view, matrix);
    return true;
}

bool CBitmapEffectsObject::bSaturate(double amount) {
    // An amount of 1 changes no colour, so this returns before the lock and succeeds even for a
    // picture that could not be locked.
    if (amount == 1.0) return true;
    // The returned matrix lives until the end of this full expression, so the pointer from data()
    // holds for the whole call but must not be kept beyond it.
    return bColorMatrix(SaturateMatrix(amount).data());
}

bool CBitmapEffectsObject::bHueRotate(double angleDegrees) {
    return bColorMatrix(HueRotateMatrix(angleDegrees).data());
}

bool CBitmapEffectsObject::bLuminanceToAlpha() {
    CPixelLockHolder holder;
    auto view = LockOwnerWithAlpha(holder);
    if (view == nullptr) return false;
    LuminanceToAlphaPixels(*view);
    return true;
}

bool CBitmapEffectsObject::bAlphaOnly() {
    CPixelLockHolder holder;
    auto view = LockOwnerWithAlpha(holder);
    if (view == nullptr) return false;
    AlphaOnlyPixels(*view);
    return true;
}

bool CBitmapEffectsObject::bBlend(CPicture* other, int32_t mode,
                                  const CArithmeticFactors* factors) {
    if (other == nullptr) return false;
    CPixelLockHolder holder;
    auto view = LockOwnerWithAlpha(holder);
    if (view == nullptr) return false;
    CPixelBufferView copy;
    if (other == m_pOwner) {
        copy.CopyFrom(*view);  // one lock at a time: the picture blended with itself
    } else {
        // This holder ends with the branch: the other picture is unlocked again before the blend,
        // which reads only the copy.
        CPixelLockHolder otherHolder;
        auto locked = LockOther(other, otherHolder, true);
        if (locked == nullptr) return false;
        copy.CopyFrom(*locked);
    }
    // A failed copy shows only as null pData; this one test covers both branches.
    if (copy.pData == nullptr) return false;
    BlendPixels(*view, copy, mode, factors != nullptr ? *factors : CArithmeticFactors{});
    return true;
}

bool CBitmapEffectsObject::bComponentTransfer(const CTransferFunction* functions) {
    if (functions == nullptr) return false;
    CPixelLockHolder holder;
    auto view = LockOwnerWithAlpha(holder);
    if (view == nullptr) return false;
    // `functions` must point to four entries, as only the pointer itself is checked. The tables
    // are built once, in the caller's order, so the pixel pass only looks values up.
    const TransferTable tables[4] = {
        BuildTransferTable(functions[0]), BuildTransferTable(functions[1]),
        BuildTransferTable(functions[2]), BuildTransferTable(functions[3])};
    TransferPixels(*view, tables);
    return true;
}

bool CBitmapEffectsObject::bDisplacementMap(CPicture* map, double scale, int32_t xChannel,
                                            int32_t yChannel, double xScale, double yScale) {
    if (map == nullptr) return false;
    // Offsets from scales that are not finite mean nothing.
    if (!std::isfinite(scale) || !std::isfinite(xScale) || !std::isfinite(yScale)) return false;
    // Zero scale moves no pixel, so it succeeds without a lock. The finite test has to come first,
    // or a zero scale would hide a NaN in xScale or yScale.
    if (scale == 0.0) return true;
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    if (view == nullptr) return false;
    CPixelBufferView mapCopy;
    if (map == m_pOwner) {
        mapCopy.CopyFrom(*view);
    } else {
        CPixelLockHolder mapHolder;
        auto locked = LockOther(map, mapHolder, false);
        if (locked == nullptr) return false;
        mapCopy.CopyFrom(*locked);
    }
    // Displacement fetches pixels from other positions while it writes to the view; without this
    // untouched copy it would pick up pixels already replaced.
    CPixelBufferView source;
    source.CopyFrom(*view);
    if (source.pData == nullptr || mapCopy.pData == nullptr) return false;
    DisplacePixels(*view, source, mapCopy, scale, xChannel, yChannel, xScale, yScale);
    return true;
}

CPicture* CBitmapEffectsObject::pAlphaFromMask(const uint8_t* mask, const SIZE* maskSize) {
    if (mask == nullptr || maskSize == nullptr || maskSize->cx < 0 || maskSize->cy < 0)
        return nullptr;
    CPixelLockHolder holder;
    auto view = LockOwner(holder);
    // The copy loop steps three bytes per source pixel, so only a 24-bit owner will do.
    if (view == nullptr || view->nBitsPerPixel != 24) return nullptr;
    const SIZE size{view->nWidth, view->nHeight};
    PicturePtr picture = pNewEffectsPicture(m_pOwner, size, effects_picture_types::kArgb32);
    if (picture == nullptr) return nullptr;
    {
        CPixelLockHolder newHolder;
        auto target = LockOther(picture.get(), newHolder, false);
        // The loop takes its bounds from `size` and writes four bytes per pixel, so the new
        // picture must have exactly that size and depth or the writes would leave its rows.
        if (target == nullptr || target->nBitsPerPixel != 32 || target->nWidth != size.cx ||
            target->nHeight != size.cy)
            return nullptr;
        for (int32_t row = 0; row < size.cy; ++row) {
            const uint8_t* from = view->pPixelAt(row, 0);
            uint8_t* to = target->pPixelAt(row, 0);
            for (int32_t column = 0; column < size.cx; ++column, from += 3, to += 4) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                // Mask rows are cx bytes with no padding: with cx 2, row 1 and column 1 read
                // mask[3]. Pixels beyond a smaller mask keep the alpha the new picture was created
                // with.
                if (row < maskSize->cy && column < maskSize->cx)
                    to[3] = mask[int64_t{row} * maskSize->cx + column];
            }
        }
    }
    picture->SetScale(m_pOwner->dGetScale());
    return picture.release();
}
