// Function 44: an image, or a part of it, drawn into another, one-to-one when nothing is moved
// or scaled and with high-quality stretching otherwise.
#include <algorithm>
#include <cmath>

#include "component/draw_attributes.h"
#include "component/drawing_composante.h"
#include "component/image_type/counted_ref.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/model/draw_params.h"
#include "draw/picture.h"
#include "foundation/drawing_errors.h"
#include "foundation/module_def.h"
#include "image/library/main_image_library.h"

namespace {

constexpr int32_t kPictureForCopies = 256;
constexpr uint32_t kHighQualityStretch = 0x200000 | CDrawParams::kModeStretched;

int32_t nScaled(int32_t value, double scale) {
    const double scaled = std::trunc(value * scale);
    return static_cast<int32_t>(std::clamp(scaled, -2147483648.0, 2147483647.0));
}

// A GDI+ copy of the picture's image for a context drawing on a GDI+ bitmap, which draws it
// better than the library's own image; null when there is none.
CPicture* pGdiplusCopyFor(IDrawContext* context, CPicture* picture) {
    IImageFacade* facade = picture->pGetImageFacade();
    if (facade == nullptr) return nullptr;
    TCountedRef<IDrawSurface> surface(context->pGetSurface());
    ISurfaceGdiPlus* side = surface ? surface->pGetGdiPlusSide() : nullptr;
    if (side == nullptr || !side->bIsBitmapTarget()) return nullptr;
    CDrawServices services(pMainImageLibrary());
    TCountedRef<CPicture> copy(services.pNewGdipImage());
    if (!copy || !copy->bSetFromImageFacade(facade)) return nullptr;
    return copy.pDetach();
}

}  // namespace

bool CDrawingComposante::bCopyImage(IZEPImage* source, IZEPImage* target, int32_t sx, int32_t sy,
                                    int32_t sw, int32_t sh, int32_t dx, int32_t dy, int32_t dw,
                                    int32_t dh) {
    TCountedRef<CPicture> picture(source != nullptr ? source->pGetPicture(kPictureForCopies, 32, 0)
                                                    : nullptr);
    if (!picture) {
        SetError(gModuleDef, kDrawErrorNoImage);
        pGetError()->SetLevel(2);
        return false;
    }
    if (target == nullptr) return false;
    // The target's attributes are not made here.
    IDrawAttributes* const attributes = target->pGetDrawAttributes();
    const uint32_t flags = attributes != nullptr ? attributes->nGetFlags() : 0;
    TCountedRef<IDrawContext> context(target->pGetDrawContext(flags, 32, pGetError()));
    if (!context) return false;
    if (CPicture* copy = pGdiplusCopyFor(context.Get(), picture.Get())) picture.Reset(copy);

    const int32_t pictureWidth = picture->nGetWidth();
    const int32_t pictureHeight = picture->nGetHeight();
    const double scale = picture->dGetScale();
    // -1 stands for the whole picture, which is already counted in the picture's pixels.
    const CIntRect from(nScaled(sx, scale), nScaled(sy, scale),
                        sw == -1 ? pictureWidth : nScaled(sw, scale),
                        sh == -1 ? pictureHeight : nScaled(sh, scale));
    const CIntRect to(dx, dy, dw == -1 ? target->nGetWidth() : dw,
                      dh == -1 ? target->nGetHeight() : dh);
    const bool oneToOne = from.bEquals(to) && from.x == 0 && from.y == 0 &&
                          from.width == pictureWidth && from.height == pictureHeight;
    CDrawParams params;
    params.SetDisplayFlags(oneToOne ? CDrawParams::kModeNatural : kHighQualityStretch);
    context->PaintImagePartInt(picture.Get(), &params, &from, &to);
    target->Invalidate(nullptr, TRUE);
    return true;
}
