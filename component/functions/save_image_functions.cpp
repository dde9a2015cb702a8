// Functions 25 to 28: an image saved as BMP, JPEG, GIF or PNG, to a file or, for the name
// "*EN MEMOIRE*", as the file's bytes.
#include "component/drawing_composante.h"
#include "component/functions/save_destination.h"
#include "component/image_type/counted_ref.h"
#include "draw/model/colour.h"
#include "draw/model/colour_resolution.h"
#include "draw/picture.h"
#include "draw/pixel_lock.h"
#include "image/pictures/save_options.h"
#include "vm/vm_value.h"

namespace {

constexpr int32_t kSaveBitsPerPixel = 24;
constexpr int32_t kSaveBitsPerPixelAlpha = 32;

// The BMP kind of a colour count: 16 and 256 colours reduce the depth, any other count keeps
// the source's.
int32_t nBmpKindForColours(int32_t colourCount) {
    switch (colourCount) {
        case 16:
            return 4;
        case 256:
            return 8;
        default:
            return 0;
    }
}

// An image whose picture carries alpha of its own (a file's, or a drawing's snapshot) keeps
// it in the file, whatever its drawing context keeps. A loaded picture without alpha (an
// opaque file) writes no alpha even where the image keeps alpha, so that a colour key given
// for it still applies.
bool bSavesWithAlpha(IZEPImage* destination) {
    if (destination == nullptr) return false;
    const bool keeps = destination->bKeepsAlpha() != 0;
    if (!destination->bIsBitmap()) return keeps;
    TCountedRef<CPicture> picture(destination->pGetSourcePicture());
    if (keeps)
        return !picture || picture->pGetImageFacade() != nullptr || picture->bHasTransparency();
    if (!picture || picture->nGetBitsPerPixel(0) <= 31 || !picture->bHasTransparency()) {
        return false;
    }
    // An alpha channel that is opaque everywhere (a resampled photo) is not written.
    IPixelLock* lock = picture->pLockPixels(0, 0);
    if (lock == nullptr) return false;
    bool translucent = false;
    if (lock->bHasAlpha() && lock->nGetBitsPerPixel() == 32 && lock->pGetBits() != nullptr) {
        for (int32_t y = 0; y < lock->nGetHeight() && !translucent; ++y) {
            const uint8_t* row = lock->pGetBits() + int64_t{y} * lock->nGetStride();
            for (int32_t x = 0; x < lock->nGetWidth(); ++x) {
                if (row[int64_t{x} * 4 + 3] != 255) {
                    translucent = true;
                    break;
                }
            }
        }
    }
    lock->Unlock();
    return translucent;
}

}  // namespace

void CDrawingComposante::SaveAsBmp(CVMValue* result, IZEPImage* destination, LPCWSTR name,
                                   int32_t colourCount) {
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatBmp);
    SetSaveValue(options, nBmpKindForColours(colourCount));
    SaveDestination(pGetError(), result, destination, name, options, kSaveBitsPerPixel, 0);
}

void CDrawingComposante::SaveAsJpeg(CVMValue* result, IZEPImage* destination, LPCWSTR name,
                                    int32_t quality, int32_t flags) {
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatJpeg);
    SetSaveValue(options, quality);
    SetSaveJpegFlags(options, static_cast<uint32_t>(flags));
    SaveDestination(pGetError(), result, destination, name, options, kSaveBitsPerPixel, 0);
}

void CDrawingComposante::SaveAsGif(CVMValue* result, IZEPImage* destination, LPCWSTR name,
                                   int32_t colourCount) {
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatGif);
    SetSaveValue(options, colourCount);
    SaveDestination(pGetError(), result, destination, name, options, kSaveBitsPerPixel, 0);
}

void CDrawingComposante::SaveAsPng(CVMValue* result, IZEPImage* destination, LPCWSTR name,
                                   uint32_t transparent) {
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatPng);
    const bool alpha = bSavesWithAlpha(destination);
    SetSaveAlpha(options, alpha);
    // A system colour is written as its current value; a colour that resolves to none makes
    // nothing transparent.
    const ColourValue given{transparent};
    const COLORREF resolved = nResolveColour(&given);
    const bool keyed = !alpha && transparent != kColourNotGiven && resolved != kResolvedNone;
    options.nTransparentColourSet = keyed ? 1 : 0;
    if (keyed) options.transparentColour = resolved;
    const int32_t bits = alpha || keyed ? kSaveBitsPerPixelAlpha : kSaveBitsPerPixel;
    SaveDestination(pGetError(), result, destination, name, options, bits, transparent);
}
