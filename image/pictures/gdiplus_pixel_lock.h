// CGdiplusPixelLock: the pixels of a GDI+ picture's bitmap, locked whole in the bitmap's own
// format for as long as the lock lives.
#pragma once

#include "image/pictures/pixel_lock_base.h"
#include "platform/gdiplus/gdiplus_types.h"

class CGdiplusPixelLock final : public CPixelLockBase {
public:
    // `data` is a lock GDI+ has granted on `bitmap`; the rows are flipped when `flip` is set.
    CGdiplusPixelLock(CPicture* owner, GpBitmap* bitmap, const BitmapData& data, uint8_t* bits,
                      int32_t stride, int32_t bitsPerPixel, bool flip);

private:
    // Flips the rows back before GDI+ takes them again, then unlocks.
    ~CGdiplusPixelLock() override;

    GpBitmap* m_pBitmap;
    BitmapData m_data;
    bool m_bFlip;
};
