#include "image/pictures/library_pixel_lock.h"

#include "image/dib_image.h"

CLibraryPixelLock::CLibraryPixelLock(CPicture* owner, CDibImage* image, uint8_t* bits,
                                     int32_t stride, int32_t width, int32_t height,
                                     int32_t bitsPerPixel, bool alpha, bool flip, bool write)
    : CPixelLockBase(owner, bits, stride, width, height, bitsPerPixel, alpha, flip),
      m_pImage(image),
      m_bWrite(write) {}

uint8_t* CLibraryPixelLock::pGetBits() {
    // A write lock hands out the rows for writing whichever way they are asked for.
    return m_bWrite ? pGetBitsForWrite() : CPixelLockBase::pGetBits();
}

CLibraryPixelLock::~CLibraryPixelLock() {
    if ((m_bWrite || bWasWritten()) && m_pImage != nullptr) m_pImage->DropDeviceBitmap();
}
