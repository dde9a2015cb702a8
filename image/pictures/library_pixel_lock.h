// CLibraryPixelLock: the pixel lock of a CLibraryPicture. It works on the image's own DIB rows
// (nothing is copied); when the lock was written, the image's device bitmap made from the old
// rows is dropped at unlock, so the next drawing shows the new pixels.
#pragma once

#include "image/pictures/pixel_lock_base.h"

class CDibImage;

class CLibraryPixelLock final : public CPixelLockBase {
public:
    CLibraryPixelLock(CPicture* owner, CDibImage* image, uint8_t* bits, int32_t stride,
                      int32_t width, int32_t height, int32_t bitsPerPixel, bool alpha, bool flip,
                      bool write);

    uint8_t* pGetBits() override;

private:
    ~CLibraryPixelLock() override;

    CDibImage* m_pImage;  // may be null for images that keep no device bitmap
    bool m_bWrite;
};
