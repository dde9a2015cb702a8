#include "image/pictures/gdiplus_pixel_lock.h"

#include "platform/gdiplus/gdiplus_flat.h"

// The base keeps no flip of its own: the rows must be back in GDI+'s order before the unlock.
CGdiplusPixelLock::CGdiplusPixelLock(CPicture* owner, GpBitmap* bitmap, const BitmapData& data,
                                     uint8_t* bits, int32_t stride, int32_t bitsPerPixel, bool flip)
    : CPixelLockBase(owner, bits, stride, static_cast<int32_t>(data.Width),
                     static_cast<int32_t>(data.Height), bitsPerPixel,
                     (data.PixelFormat & PixelFormatAlpha) != 0, false),
      m_pBitmap(bitmap),
      m_data(data),
      m_bFlip(flip) {
    if (m_bFlip) FlipRows(bits, stride, nGetHeight());
}

CGdiplusPixelLock::~CGdiplusPixelLock() {
    if (m_bFlip) FlipRows(pGetBits(), nGetStride(), nGetHeight());
    GdipBitmapUnlockBits(m_pBitmap, &m_data);
}
