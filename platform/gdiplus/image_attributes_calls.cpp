// The image-attribute calls of the flat interface: a colour matrix and colour keys for
// bitmaps, and the wrap mode at the image's edges.
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/gdiplus/startup.h"

using namespace qx::gdip;

namespace {

// The count itself is outside the range, and so is ColorAdjustTypeAny, which follows it.
bool ValidType(ColorAdjustType type) {
    return type >= ColorAdjustTypeDefault && type < ColorAdjustTypeCount;
}

// Only images read the attributes: adjustments for brushes, pens and text change nothing drawn.
bool AppliesToImages(ColorAdjustType type) {
    return type == ColorAdjustTypeDefault || type == ColorAdjustTypeBitmap;
}

}  // namespace

QX_GDIP GdipCreateImageAttributes(GpImageAttributes** attributes) {
    if (attributes == nullptr) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    ImageAttributesImpl* a = MakeObject<ImageAttributesImpl>();
    if (a == nullptr) return OutOfMemory;
    *attributes = a;
    return Ok;
}

QX_GDIP GdipCloneImageAttributes(const GpImageAttributes* attributes, GpImageAttributes** clone) {
    if (attributes == nullptr || clone == nullptr) return InvalidParameter;
    // The copy constructor carries over every setting at once, and the caller's pointer is written
    // only if that worked.
    ImageAttributesImpl* a = MakeObject<ImageAttributesImpl>(*Impl(attributes));
    if (a == nullptr) return OutOfMemory;
    *clone = a;
    return Ok;
}

QX_GDIP GdipDisposeImageAttributes(GpImageAttributes* attributes) {
    if (attributes == nullptr) return InvalidParameter;
    FreeObject(Impl(attributes));
    return Ok;
}

// Malformed arguments are sorted out before unsupported ones, so InvalidParameter wins over
// NotImplemented. Both return before the object is touched, and the settings made earlier stay in
// force. The separate gray matrix is left unnamed and not read.
QX_GDIP GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType type,
                                          BOOL enable, const ColorMatrix* matrix,
                                          const ColorMatrix*, ColorMatrixFlags flags) {
    if (attributes == nullptr || !ValidType(type)) return InvalidParameter;
    if (enable && matrix == nullptr) return InvalidParameter;
    if (flags != ColorMatrixFlagsDefault && flags != ColorMatrixFlagsSkipGrays &&
        flags != ColorMatrixFlagsAltGray) {
        return InvalidParameter;
    }
    if (!AppliesToImages(type)) return NotImplemented;
    // Leaving grays alone, or a separate gray matrix, is not drawn.
    if (enable && flags != ColorMatrixFlagsDefault) return NotImplemented;
    ImageAttributesImpl& a = *Impl(attributes);
    // Switching off clears only the flag; the last matrix stays stored but is out of use until a
    // call enables one again. The matrix is copied by value, so the caller need not keep its own.
    a.hasMatrix = enable != FALSE;
    if (enable) a.matrix = *matrix;
    return Ok;
}

QX_GDIP GdipSetImageAttributesColorKeys(GpImageAttributes* attributes, ColorAdjustType type,
                                        BOOL enable, ARGB low, ARGB high) {
    if (attributes == nullptr || !ValidType(type)) return InvalidParameter;
    if (!AppliesToImages(type)) return NotImplemented;
    ImageAttributesImpl& a = *Impl(attributes);
    // The two bounds are overwritten even when the keys are switched off, so enabling them again
    // takes the bounds of that new call, not the earlier ones.
    a.hasKeys = enable != FALSE;
    a.keyLow = low;
    a.keyHigh = high;
    return Ok;
}

QX_GDIP GdipSetImageAttributesRemapTable(GpImageAttributes* attributes, ColorAdjustType type,
                                         BOOL enable, UINT size, const ColorMap* map) {
    if (attributes == nullptr || !ValidType(type)) return InvalidParameter;
    // Size and map matter only when enabling; a call that disables may pass 0 and null.
    if (enable && (size == 0 || map == nullptr)) return InvalidParameter;
    if (!AppliesToImages(type)) return NotImplemented;
    ImageAttributesImpl& a = *Impl(attributes);
    try {
        if (enable) {
            // The new table replaces the old one instead of adding to it, and its entries are
            // copied, so the caller may free the map afterwards.
            a.remap.assign(map, map + size);
        } else {
            a.remap.clear();
        }
    } catch (...) {
        return OutOfMemory;
    }
    return Ok;
}

QX_GDIP GdipSetImageAttributesWrapMode(GpImageAttributes* attributes, WrapMode wrap, ARGB colour,
                                       BOOL) {
    if (attributes == nullptr || wrap < WrapModeTile || wrap > WrapModeClamp)
        return InvalidParameter;
    Impl(attributes)->wrap = wrap;
    // The colour is kept whichever mode is given, not only for WrapModeClamp. The last argument is
    // ignored.
    Impl(attributes)->wrapColour = colour;
    return Ok;
}
