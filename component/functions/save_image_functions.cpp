// Functions 25 to 28: an image saved as BMP, JPEG, GIF or PNG, to a file or, for the name
// "*EN MEMOIRE*", as the file's bytes.
#include "component/drawing_composante.h"
#include "component/functions/save_destination.h"
#include "draw/model/colour.h"
#include "draw/model/colour_resolution.h"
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
    const bool alpha = destination != nullptr && destination->bKeepsAlpha();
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
