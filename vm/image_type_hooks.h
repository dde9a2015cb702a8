// The operations of the language's Image value that the descriptors and the call stubs reach.
// Declared here, below the drawing layer; the Image value (draw/image_type/) defines them.
#pragma once

#include <cstdint>

class CXError;
class CZEPObject;
class IVMContext;
class IVMObject;

// Function 3: a new Image holding the part {x, y, width, height} of `image` (times its
// scale); its IVMObject with one reference for the caller. Failures are reported into
// `error` and give an empty image.
IVMObject* pImageCropCopy(CZEPObject* image, CXError* error, int32_t x, int32_t y, int32_t width,
                          int32_t height);
// Function 4: a border of `width` pixels in the ColourValue `colour`.
void ImageDrawBorder(CZEPObject* image, CXError* error, uint32_t colour, int32_t width, bool flag);
// Function 5: the ColourValue `colour` blended into the pixels at `percentage`.
void ImagePaintNearColour(CZEPObject* image, CXError* error, uint32_t colour, double percentage);
// Function 7: a diagonal shadow in the ColourValue `colour` at `opacityPercentage`.
void ImageDrawShadow(CZEPObject* image, CXError* error, uint32_t colour, bool flag,
                     double opacityPercentage);
// Function 42: a new Image owned by the call's context, filled from width x height pixels of
// `pixelType` at `pixels`; its IVMObject with one reference for the caller, or null.
IVMObject* pNewImageFromPixels(IVMContext* owner, const void* pixels, int32_t pixelType,
                               int32_t width, int32_t height, CXError* error);
