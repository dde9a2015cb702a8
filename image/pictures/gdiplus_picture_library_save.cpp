// GDI+ pictures written by the image library's writers, for what GDI+'s encoders cannot write
// as asked: GIF above 8 bits, JPEG through the library, BMP at 1, 4 or 8 bits.
#include <memory>

#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/image_draw_params.h"
#include "draw/picture_factories.h"
#include "image/pictures/gdiplus_picture.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/gdi.h"

namespace {

constexpr int32_t kEffectUnderlay = 10;
constexpr ARGB kHbitmapBackground = 0xFFFF00FF;

struct ReleaseCounted {
    template <typename T>
    void operator()(T* object) const {
        object->Release();
    }
};

struct DeleteBitmap {
    void operator()(HBITMAP__* bitmap) const { DeleteObject(bitmap); }
};

// 0x00BBGGRR and an alpha as a pixel-order colour 0xAARRGGBB.
uint32_t PixelOrder(COLORREF colour, uint8_t alpha) {
    return uint32_t{alpha} << 24 | (colour & 0xFF) << 16 | (colour & 0xFF00) |
           (colour >> 16 & 0xFF);
}

}  // namespace

bool CGdiplusPicture::bSaveThroughLibrary(CStreamHolder* stream, const CImageDrawParams& options,
                                          CXError* error) {
    // A 32-bit copy whose transparent pixels show the options' transparent colour.
    const SIZE size{nGetWidth(), nGetHeight()};
    CDrawServices services(pGetOwner());
    std::unique_ptr<IDrawContext, ReleaseCounted> context(
        services.pCreateBitmapContext(&size, 4, draw_services_flags::kGdiPlusElseGdi));
    if (!context) return false;
    std::unique_ptr<CPicture, ReleaseCounted> copy(pToBitmapPicture(context.get(), &size, 2, 0));
    GpImage* image = copy ? copy->pGetGdiplusImage() : nullptr;
    if (image == nullptr) return false;
    const int32_t underlay = kEffectUnderlay;
    if (CBitmapEffects* effects = copy->pCreateBitmapEffects(&underlay, 1, nullptr)) {
        effects->bUnderlayColor(
            PixelOrder(nResolveColour(&options.transparentColour), options.nOpacity), 1,
            options.nFlag);
        effects->Release();
    }
    HBITMAP made = nullptr;
    if (nKeep(GdipCreateHBITMAPFromBitmap(static_cast<GpBitmap*>(image), &made,
                                          kHbitmapBackground)) != Ok ||
        made == nullptr)
        return false;
    const std::unique_ptr<HBITMAP__, DeleteBitmap> bitmap(made);
    // A codec-backed picture of the 24-bit pixels writes them as the options ask.
    std::unique_ptr<CPicture, ReleaseCounted> raster(
        pNewPictureFromBitmap(pGetOwner(), bitmap.get(), false));
    return raster && raster->bSaveToStream(stream, &options, error);
}
