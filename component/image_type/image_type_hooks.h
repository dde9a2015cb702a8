// The operations of the language's Image value that the descriptors and the call stubs reach.
// The Image value (component/image_type/) defines them.
#pragma once

#include <cstdint>

class CXError;
class CZEPObject;
class IVMContext;
class IVMObject;
class IVMTypeObject;
class IZEPImage;
struct STPropertyContext;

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
// Function 42: a new Image owned by the call's context (its VM-side handle made and told),
// filled from width x height pixels of `pixelType` at `pixels`; its IVMObject with one
// reference for the caller, or null without memory. Bad arguments leave the image empty with
// the reason in `error`: no pixels 610002, a size that is not positive or too large 610011,
// an unknown pixel type 610008.
IVMObject* pNewImageFromPixels(IVMContext* owner, const void* pixels, int32_t pixelType,
                               int32_t width, int32_t height, CXError* error);

// ---- Type functions of the Image descriptor ----
// A new empty Image whose owner is the property context's IVMContext (none without context).
IVMObject* CreateImage(void* reserved, STPropertyContext* context, void* a, void* b);
// CZEPImage::CopyFrom; answers destination.
IVMObject* CopyImage(IVMObject* destination, IVMObject* source);
void SetImageTypeId(IVMTypeObject* typeId);
// Empty again, scale 1.0.
void ResetImage(IVMObject* object, intptr_t a, intptr_t b);
// The image's drawing-destination interface (no reference added), or null.
IZEPImage* pImageDestination(IVMObject* object);

// ---- Property stubs (0x89 to 0x90) ----
int32_t ImageGetHasContent(CZEPObject* object, STPropertyContext* context, CXError* error);
int32_t ImageGetHeight(CZEPObject* object, STPropertyContext* context, CXError* error);
int32_t ImageSetHeight(CZEPObject* object, void** argument, STPropertyContext* context,
                       CXError* error);
int32_t ImageGetWidth(CZEPObject* object, STPropertyContext* context, CXError* error);
int32_t ImageSetWidth(CZEPObject* object, void** argument, STPropertyContext* context,
                      CXError* error);
int32_t ImageGetBitsPerPixel(CZEPObject* object, STPropertyContext* context, CXError* error);
int32_t ImageGetHasAlpha(CZEPObject* object, STPropertyContext* context, CXError* error);
int32_t ImageGetSource(CZEPObject* object, STPropertyContext* context, CXError* error);
int32_t ImageSetSource(CZEPObject* object, void** argument, STPropertyContext* context,
                       CXError* error);
int32_t ImageGetBackground(CZEPObject* object, STPropertyContext* context, CXError* error);
int32_t ImageGetScale(CZEPObject* object, STPropertyContext* context, CXError* error);
int32_t ImageSetScale(CZEPObject* object, void** argument, STPropertyContext* context,
                      CXError* error);

// ---- Members, each an interface with a reference added ----
// 0x91: the pixels as Couleur values (IZEPImagePixels).
IVMObject* pImagePixelsMember(CZEPObject* object);
// 0x92: the values by number (IVMIndexed).
IVMObject* pImageValuesMember(CZEPObject* object);
