// The Image's pixels: whole pixels as Couleur values written back through the pixel-colour
// sink, and single channels.
#include "component/image_type/zep_image_type.h"
#include "draw/bitmap_effects.h"
#include "draw/model/hsl.h"
#include "draw/picture.h"
#include "foundation/drawing_errors.h"
#include "foundation/module_def.h"
#include "foundation/xerror.h"

namespace {

// Red goes to the lowest byte and alpha is dropped: red 0x11, green 0x22, blue 0x33 give 0x332211.
uint32_t nColourOf(const PackedColour& pixel) {
    return pixel.nRed | (uint32_t{pixel.nGreen} << 8) | (uint32_t{pixel.nBlue} << 16);
}

// Alpha is left as it was, which the channel setters rely on to keep a pixel's opacity when its
// colour changes.
void SetColourOf(PackedColour& pixel, uint32_t colour) {
    pixel.nRed = static_cast<uint8_t>(colour);
    pixel.nGreen = static_cast<uint8_t>(colour >> 8);
    pixel.nBlue = static_cast<uint8_t>(colour >> 16);
}

// Pixel operations without pixels fail at the system level.
void ReportNoPixels(CXError* error) {
    if (error == nullptr) return;
    error->SetError(gModuleDef, kDrawErrorNoImage);
    error->SetLevel(kErrorLevelSystem);
}

}  // namespace

IZEPImagePixels* CZEPImage::pGetPixelsAddRef() {
    AddRef();
    return static_cast<IZEPImagePixels*>(this);
}

int32_t CZEPImage::nGetPixelWidth(STPropertyContext* /*context*/, CXError* error) {
    // An image that has only a requested size is reported as having no image, since GetPicture
    // would otherwise build a context for it. GetPicture also ends a pixel lock and renews a stale
    // snapshot.
    CPicture* picture = (m_picture || m_context) ? GetPicture() : nullptr;
    if (picture == nullptr) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorNoImage);
        return 0;
    }
    return picture->nGetWidth();
}

int32_t CZEPImage::nGetPixelHeight(STPropertyContext* /*context*/, CXError* error) {
    CPicture* picture = (m_picture || m_context) ? GetPicture() : nullptr;
    if (picture == nullptr) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorNoImage);
        return 0;
    }
    return picture->nGetHeight();
}

int32_t CZEPImage::nCheckPixel(int32_t x, int32_t y) {
    // After pLockPixels: the locked picture is the held one (GetPicture would end the lock).
    const int32_t width = m_picture ? m_picture->nGetWidth() : 0;
    const int32_t height = m_picture ? m_picture->nGetHeight() : 0;
    // Valid positions run from 0 to size - 1. x is tested first, so a point outside in both
    // directions is reported as an x error; without a picture both sizes are 0 and each point
    // fails.
    if (x < 0 || x >= width) return kPixelXOutOfRange;
    if (y < 0 || y >= height) return kPixelYOutOfRange;
    return 0;
}

IVMObjectEx* CZEPImage::pGetPixelColour(int32_t x, int32_t y, intptr_t /*reserved*/,
                                        CXError* error) {
    // The lock comes before the range check because it is what brings the held picture up to date,
    // and nCheckPixel measures that picture.
    CBitmapEffects* effects = pLockPixels();
    if (effects == nullptr) {
        ReportNoPixels(error);
        return nullptr;
    }
    const POINT point{x, y};
    PackedColour pixel{};
    const int32_t range = nCheckPixel(x, y);
    if (range != 0 || effects->nGetPixel(&point, &pixel) == 0) {
        // No such pixel: never a colour of bytes nobody wrote.
        if (error != nullptr) {
            // The error names the coordinate at fault: y when only y is outside, otherwise x, also
            // when the position is valid but the pixel could not be read.
            error->SetError(gModuleDef, kDrawErrorNoSuchValue, range == kPixelYOutOfRange ? y : x);
        }
        return nullptr;
    }
    CZEPCouleur* colour = pNewPooledObject<CZEPCouleur>(EPooledType::kCouleur, pixel.nRed,
                                                        pixel.nGreen, pixel.nBlue, pixel.nAlpha);
    if (colour == nullptr) return nullptr;
    // The position travels with the colour as its two contexts. The sink hands them back when the
    // colour changes, and that is how OnPixelColourChanged knows which pixel to write.
    colour->SetOwnerContexts(x, y);
    colour->SetOwnerLink(&m_pixelSink);
    return colour->pGetVMObjectEx();
}

// Returns 0 on success, otherwise a range code or kPixelFailed. The error object is filled only
// when there are no pixels; for the other failures the caller has to act on the returned code.
int32_t CZEPImage::nGetPixelChannel(int32_t x, int32_t y, int32_t channel, IVMValueSlot* value,
                                    intptr_t /*reserved*/, CXError* error) {
    CBitmapEffects* effects = pLockPixels();
    if (effects == nullptr) {
        ReportNoPixels(error);
        return kPixelFailed;
    }
    if (const int32_t range = nCheckPixel(x, y); range != 0) return range;
    const POINT point{x, y};
    PackedColour pixel{};
    if (effects->nGetPixel(&point, &pixel) == 0) return kPixelFailed;
    const uint32_t colour = nColourOf(pixel);
    // Hue sits in the low byte, saturation in the next and lightness in the third: 0x804020 reads
    // as hue 0x20, saturation 0x40, lightness 0x80.
    const auto hsl = static_cast<uint32_t>(nRgbToHslPacked(ColourValue(colour)));
    int32_t answer = 0;
    switch (channel) {
        case kPixelRed:
            answer = pixel.nRed;
            break;
        case kPixelGreen:
            answer = pixel.nGreen;
            break;
        case kPixelBlue:
            answer = pixel.nBlue;
            break;
        case kPixelOpacity:
            answer = pixel.nAlpha;
            break;
        case kPixelHue:
            answer = static_cast<int32_t>(hsl & 0xFF);
            break;
        case kPixelSaturation:
            answer = static_cast<int32_t>((hsl >> 8) & 0xFF);
            break;
        case kPixelLightness:
            answer = static_cast<int32_t>((hsl >> 16) & 0xFF);
            break;
        case kPixelColour:
            // Red in the low byte and no opacity, which has to be read as a channel of its own.
            answer = static_cast<int32_t>(colour);
            break;
        default:
            return kPixelFailed;
    }
    if (value == nullptr) return kPixelFailed;
    value->SetInteger(answer);
    return 0;
}

int32_t CZEPImage::nSetPixelChannel(int32_t x, int32_t y, int32_t channel, IVMValueSlot* value,
                                    intptr_t /*reserved*/, CXError* error) {
    CBitmapEffects* effects = pLockPixels();
    if (effects == nullptr) {
        ReportNoPixels(error);
        return kPixelFailed;
    }
    if (const int32_t range = nCheckPixel(x, y); range != 0) return range;
    // With the limits tested here, the default case below stands for the whole colour. A new
    // channel between the two ends needs its own case, or its value would be written as a colour.
    if (value == nullptr || channel < kPixelRed || channel > kPixelColour) return kPixelFailed;
    const POINT point{x, y};
    PackedColour pixel{};
    // The pixel is read first so that the channels not being set keep their values.
    if (effects->nGetPixel(&point, &pixel) == 0) return kPixelFailed;
    const int32_t given = value->nGetInteger();
    // Only the low eight bits count, with no clamping: 256 becomes 0 and -1 becomes 255.
    const auto byte = static_cast<uint8_t>(given);
    const uint32_t colour = nColourOf(pixel);
    switch (channel) {
        case kPixelRed:
            pixel.nRed = byte;
            break;
        case kPixelGreen:
            pixel.nGreen = byte;
            break;
        case kPixelBlue:
            pixel.nBlue = byte;
            break;
        case kPixelOpacity:
            pixel.nAlpha = byte;
            break;
        case kPixelHue: {
            const int32_t hsl = nRgbToHslPacked(ColourValue(colour));
            // The mask keeps saturation and lightness and clears the hue: 0x804020 with a new hue
            // of 0x55 becomes 0x804055, which is then turned back into red, green and blue.
            SetColourOf(pixel, nHslPackedToRgb((hsl & 0xFFFF00) | byte).nValue);
            break;
        }
        case kPixelSaturation:
            SetColourOf(pixel, nSetColourSaturation(ColourValue(colour), byte).nValue);
            break;
        case kPixelLightness:
            SetColourOf(pixel, nSetColourLightness(ColourValue(colour), byte).nValue);
            break;
        default:
            // Uses the full value rather than the byte; its top eight bits are ignored and the
            // pixel's opacity stays.
            SetColourOf(pixel, static_cast<uint32_t>(given));
            break;  // the whole colour
    }
    effects->SetPixelColour(&point, &pixel);
    // Tells GetDrawContext that the picture is now newer than the context and must be painted into
    // it before further drawing.
    m_bPixelsChanged = true;
    return 0;
}

// Reached through the sink, with no error object to fill: when the image has no pixels left to
// lock, the change is silently dropped.
void CZEPImage::OnPixelColourChanged(int32_t x, int32_t y, uint32_t colour, int32_t opacity) {
    if (x < 0 || y < 0) return;
    CBitmapEffects* effects = pLockPixels();
    if (effects == nullptr) return;
    // Starts from zeros without reading the old pixel, because the colour and the opacity together
    // supply all four channels.
    PackedColour pixel{};
    SetColourOf(pixel, colour);
    pixel.nAlpha = static_cast<uint8_t>(opacity);
    const POINT point{x, y};
    effects->SetPixelColour(&point, &pixel);
    m_bPixelsChanged = true;
}

// ---- The pixel-colour sink ----

void CImagePixelSink::AddRef() {
    // The sink is a member of the image and has no count of its own, so a reference to it has to
    // keep the image alive.
    m_pImage->AddRef();
}

void CImagePixelSink::Release() {
    m_pImage->Release();
}

void CImagePixelSink::OnColourChanged(int32_t contextA, int32_t contextB, uint32_t colour,
                                      int32_t opacity) {
    m_pImage->OnPixelColourChanged(contextA, contextB, colour, opacity);
}
