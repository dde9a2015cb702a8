// Slot 46: a VM image object's pixels turned in place through a raster image.
#include <cmath>

#include "codecs/raster/raster_image.h"
#include "codecs/raster/raster_object_glue.h"
#include "image/library/image_library.h"

// Turns a copy of the pixels and writes it back only when the turn succeeded, so an earlier
// failure leaves the object as it was. Once a target is found, a multiple of 360 such as -720
// returns true without copying; NaN and infinity fail.
bool CImageLibrary::bRotateImage(void* writeBack, void* vmImage, double angle) {
    if (vmImage == nullptr || !std::isfinite(angle)) return false;
    IZEPImage* owner = nullptr;
    void* second = nullptr;
    void* target = nullptr;
    if (!bFindImageTarget(static_cast<IZEPImage*>(vmImage), &owner, &second, &target))
        return false;
    if (std::fmod(angle, 360.0) == 0) return true;
    CRasterImage image;
    CopyBitmapFromObject(owner, &image);
    if (image.bIsEmpty() || !image.bRotateKeepSize(static_cast<float>(angle), nullptr))
        return false;
    return nWriteBackToObject(writeBack, owner, second, target, image) != 0;
}
