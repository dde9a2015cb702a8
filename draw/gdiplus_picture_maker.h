// GDI+ pictures (CGdiplusPicture) made by the drawing layer, whose class lives in the image
// layer: made through the picture factory that layer registers (draw/picture_factories.h).
// Every picture answered carries one reference for the caller; null when memory runs out, GDI+
// refuses the copy, or no factory is registered.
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
