// GDI+ pictures (CGdiplusPicture) made by the drawing layer, whose class lives in the image
// layer: that layer registers its maker when it is loaded. Every picture answered carries one
// reference for the caller; null when memory runs out, GDI+ refuses the copy, or no maker is
// registered.
#pragma once

#include <cstdint>

#include "platform/gdiplus/gdiplus_types.h"

class CImageLibrary;
class CPicture;

// How a picture copies a GDI+ bitmap it is given.
enum class EGdiplusCopyKind : int32_t {
    kOwnFormat = 0,
    kRgb24 = 1,
    kArgb32 = 2,
};

// An empty GDI+ picture.
CPicture* pNewGdiplusPicture(CImageLibrary* owner);
// A GDI+ picture holding a copy of `bitmap` (which stays the caller's) in the kind's format.
CPicture* pNewGdiplusPictureFrom(CImageLibrary* owner, GpBitmap* bitmap, EGdiplusCopyKind kind);
// The same copy at `scale`, behind a new picture proxy: a surface's snapshot.
CPicture* pNewGdiplusSnapshot(CImageLibrary* owner, GpBitmap* bitmap, EGdiplusCopyKind kind,
                              double scale);

// What the functions above ask; the maker outlives every call.
class IGdiplusPictureMaker {
public:
    virtual CPicture* pNewEmpty(CImageLibrary* owner) = 0;
    virtual CPicture* pNewCopy(CImageLibrary* owner, GpBitmap* bitmap, EGdiplusCopyKind kind) = 0;
    // Takes the caller's reference on `inner`.
    virtual CPicture* pNewProxyOn(CImageLibrary* owner, CPicture* inner) = 0;

protected:
    ~IGdiplusPictureMaker() = default;
};
// Called once, while the process loads the image layer.
void RegisterGdiplusPictureMaker(IGdiplusPictureMaker* maker);
