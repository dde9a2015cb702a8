// The Image type's descriptor functions and the operations the call stubs reach.
#include "component/image_type/image_type_hooks.h"
#include "component/image_type/zep_image_type.h"
#include "foundation/drawing_errors.h"
#include "foundation/module_def.h"
#include "foundation/xerror.h"
#include "vm/protocol/vm_context.h"

namespace {

// Bytes of one row of a pixel type, rows padded to 4 bytes (the most any picture reads of
// rows handed without a row length); 0 for an unknown type.
int64_t nRowBytes(int32_t pixelType, int64_t width) {
    // Worked rows: type 1 at width 5 needs 15 bytes, padded to 16; type 4 at width 5 gives 8; type
    // 5 packs 8 pixels into a byte, so width 33 takes two 4-byte groups, 8 bytes. The 4-byte types
    // need no padding.
    switch (pixelType) {
        case 0:
        case 2:
        case 3:
        case 6:
            return width * 4;
        case 1:
            return (width * 3 + 3) / 4 * 4;
        case 4:
            return (width + 3) / 4 * 4;
        case 5:
            return (width + 31) / 32 * 4;
        default:
            return 0;
    }
}

// Passes the creation reference on to the caller through the VM object, so the functions here
// release nothing afterwards. A failed creation comes out as null.
IVMObject* pHandOut(CZEPImage* image) {
    return image != nullptr ? image->pGetVMObject() : nullptr;
}

}  // namespace

CZEPImage* pImageOf(IVMObject* object) {
    if (object == nullptr) return nullptr;
    // Once the type is registered, an object of another type is refused.
    if (gpImageTypeId != nullptr && object->pCastTo(gpImageTypeId) == nullptr) return nullptr;
    // The static_cast checks nothing itself, so the type test has to come before it.
    return pImageOfObject(static_cast<CZEPObject*>(object->pGetObject()));
}

IVMObject* CreateImage(void*, STPropertyContext* context, void*, void*) {
    return pHandOut(CZEPImage::pCreate(context != nullptr ? context->pContext : nullptr));
}

IVMObject* CopyImage(IVMObject* destination, IVMObject* source) {
    CZEPImage* to = pImageOf(destination);
    CZEPImage* from = pImageOf(source);
    // If either side is null or not an Image, nothing is copied, yet the destination is still
    // answered.
    if (to != nullptr && from != nullptr) to->CopyFrom(*from);
    return destination;
}

void SetImageTypeId(IVMTypeObject* typeId) {
    gpImageTypeId = typeId;
}

void ResetImage(IVMObject* object, intptr_t, intptr_t) {
    if (CZEPImage* image = pImageOf(object)) image->ResetValue();
}

IZEPImage* pImageDestination(IVMObject* object) {
    CZEPImage* image = pImageOf(object);
    return image != nullptr ? static_cast<IZEPImage*>(image) : nullptr;
}

IVMObject* pImageCropCopy(CZEPObject* image, CXError* error, int32_t x, int32_t y, int32_t width,
                          int32_t height) {
    if (image == nullptr) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorNoImage);
        // The caller still gets an object to work with: an empty image without an owner, next to
        // the error.
        return pHandOut(CZEPImage::pCreate(nullptr));
    }
    return pHandOut(pImageOfObject(image)->pCropCopy(error, x, y, width, height));
}

void ImageDrawBorder(CZEPObject* image, CXError* error, uint32_t colour, int32_t width, bool flag) {
    // ImagePaintNearColour and ImageDrawShadow open with the same guard: a null image is reported
    // and nothing is drawn, because pImageOfObject is given only non-null objects here.
    if (image == nullptr) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorNoImage);
        return;
    }
    pImageOfObject(image)->DrawBorder(error, colour, width, flag);
}

void ImagePaintNearColour(CZEPObject* image, CXError* error, uint32_t colour, double percentage) {
    if (image == nullptr) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorNoImage);
        return;
    }
    pImageOfObject(image)->PaintNearColour(error, colour, percentage);
}

void ImageDrawShadow(CZEPObject* image, CXError* error, uint32_t colour, bool flag,
                     double opacityPercentage) {
    if (image == nullptr) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorNoImage);
        return;
    }
    pImageOfObject(image)->DrawShadow(error, colour, flag, opacityPercentage);
}

// The image is made before the arguments are checked, so each refusal can hand it out empty. The
// checks run in the order pixels, type, size and stop at the first failure, so `error` holds one
// reason.
IVMObject* pNewImageFromPixels(IVMContext* owner, const void* pixels, int32_t pixelType,
                               int32_t width, int32_t height, CXError* error) {
    CZEPImage* image = CZEPImage::pCreate(owner);
    if (image == nullptr) return nullptr;
    image->nHandleCall2();  // makes the VM-side handle and tells it
    if (pixels == nullptr) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorNoImage);
        return pHandOut(image);
    }
    // This range must match the cases of nRowBytes; a pixel type added there has to be let through
    // here too.
    if (pixelType < 0 || pixelType > 6) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorArgumentType, 2);
        return pHandOut(image);
    }
    // The byte count in 64 bits: a size whose pixels do not fit in 2 GB is refused.
    const int64_t bytes = width > 0 && height > 0 ? nRowBytes(pixelType, width) * height : 0;
    // Type 0 at 20000 x 20000 makes 1,600,000,000 bytes and passes; 30000 x 30000 makes
    // 3,600,000,000, above INT32_MAX, and is refused. A width or height of zero or less arrives
    // here as 0 bytes.
    if (bytes <= 0 || bytes > INT32_MAX) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorSurfaceNotMade, width, height);
        return pHandOut(image);
    }
    // The result is not looked at: the image is handed out either way, and a failure is left to
    // `error`.
    image->bSetPixels(pixels, pixelType, width, height, error);
    return pHandOut(image);
}
