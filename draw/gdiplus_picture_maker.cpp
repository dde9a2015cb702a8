/*
 * Forwards each picture request to the one registered maker, so this layer needs no knowledge of
 * the class behind it.
 */
#include "draw/gdiplus_picture_maker.h"

#include "draw/picture.h"

namespace {
// Set during static initialisation, before any thread can make a picture.
constinit IGdiplusPictureMaker* gpGdiplusPictureMaker = nullptr;
}  // namespace

void RegisterGdiplusPictureMaker(IGdiplusPictureMaker* maker) {
    gpGdiplusPictureMaker = maker;
}

CPicture* pNewGdiplusPicture(CImageLibrary* owner) {
    return gpGdiplusPictureMaker != nullptr ? gpGdiplusPictureMaker->pNewEmpty(owner) : nullptr;
}

CPicture* pNewGdiplusPictureFrom(CImageLibrary* owner, GpBitmap* bitmap, EGdiplusCopyKind kind) {
    if (gpGdiplusPictureMaker == nullptr || bitmap == nullptr) return nullptr;
    return gpGdiplusPictureMaker->pNewCopy(owner, bitmap, kind);
}

CPicture* pNewGdiplusSnapshot(CImageLibrary* owner, GpBitmap* bitmap, EGdiplusCopyKind kind,
                              double scale) {
    CPicture* picture = pNewGdiplusPictureFrom(owner, bitmap, kind);
    // Null also covers a maker that was never registered, so the last line can use the pointer
    // unchecked.
    if (picture == nullptr) return nullptr;
    // The scale is set on the copy before the proxy is made on it.
    picture->SetScale(scale);
    return gpGdiplusPictureMaker->pNewProxyOn(owner, picture);
}
