/*
 * Draw first offers the job to the render provider of the draw parameters and, without a
 * substitute, goes on under the picture's lock to DrawCached, as DrawInRect does. DrawCached asks
 * the derived picture for a cache mode, has bPrepareRendering reuse or remake the one rendering
 * held, and paints a snapshot of it. When the mode is direct or no bitmap comes out,
 * RenderDirectly works out a scale and an origin, sets them on the context and calls the derived
 * picture's RenderAt. Tiled display renders one tile to a bitmap and repeats it.
 */
#include "image/pictures/vector_picture.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/model/draw_params.h"
#include "draw/model/matrix.h"
#include "foundation/held_reference.h"
#include "image/pictures/vector_rendering.h"
#include "platform/win32/gdi.h"

namespace {

// The fit modes have no case of their own in RenderDirectly's switch and take its default branch,
// the smaller ratio; the cover modes take the larger one.
constexpr uint32_t kModeFitNatural = 5;
constexpr uint32_t kModeFitCentred = 6;
constexpr uint32_t kModeCoverNatural = 7;
constexpr uint32_t kModeCoverCentred = 8;
constexpr uint32_t kModeNaturalScaled = 100;
constexpr uint32_t kCentreBoth = CDrawParams::kCentreHorizontally | CDrawParams::kCentreVertically;

// NaN fails the comparison and infinity the second test, so a value that passes can be divided by.
bool bPositive(double value) {
    return value > 0.0 && std::isfinite(value);
}

// Pixel bounds of a rectangle: origin rounded down, far edges rounded up, within int.
CIntRect OuterPixels(const CDblRect& rect) {
    // The limit of 1e9 keeps each edge, and a width of up to 2e9 between two edges, within
    // int32_t. For x = 1.2 and width 3.5 the edges are 1 and 5, so the width is 5 - 1 = 4.
    const auto bound = [](double value) { return std::clamp(value, -1e9, 1e9); };
    const double left = std::floor(bound(rect.x));
    const double top = std::floor(bound(rect.y));
    const double right = std::ceil(bound(rect.x + rect.width));
    const double bottom = std::ceil(bound(rect.y + rect.height));
    // A rectangle of no width at x = 3 ends here with size 0; at x = 1.2 its edges round to 1 and
    // 2 and it still covers one pixel.
    if (!(right > left) || !(bottom > top)) {
        return CIntRect(static_cast<int32_t>(left), static_cast<int32_t>(top), 0, 0);
    }
    return CIntRect(static_cast<int32_t>(left), static_cast<int32_t>(top),
                    static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top));
}

CMatrix Affine(double a, double b, double c, double d, double e, double f) {
    CMatrix m;
    m.SetAffine(a, b, c, d, e, f);
    return m;
}

// The viewport/window ratios of the context's DC, when they differ from 1.
bool bViewportScale(IDrawContext* context, STViewportScale* scale) {
    Held<IDrawSurface> surface(context->pGetSurface());
    if (!surface) return false;
    ISurfaceDc* side = surface->pGetDcSide();
    if (side == nullptr) return false;
    HDC dc = side->hGetDC();
    if (dc == nullptr) return false;
    SIZE viewport{1, 1};
    SIZE window{1, 1};
    const bool known = GetViewportExtEx(dc, &viewport) && GetWindowExtEx(dc, &window);
    // The DC goes back before the results are judged, so every later return leaves it released.
    side->ReleaseDC(dc);
    // A window extent of 0 would be a divisor below.
    if (!known || window.cx == 0 || window.cy == 0) return false;
    if (viewport.cx == window.cx && viewport.cy == window.cy) return false;
    scale->dX = static_cast<double>(viewport.cx) / window.cx;
    scale->dY = static_cast<double>(viewport.cy) / window.cy;
    return true;
}

bool bHasGdiPlusSide(IDrawContext* context) {
    Held<IDrawSurface> surface(context->pGetSurface());
    return surface && surface->pGetGdiPlusSide() != nullptr;
}

}  // namespace

CVectorPicture::~CVectorPicture() {
    ReleaseRendering();
}

void CVectorPicture::ReleaseRendering() {
    // Draw and DrawInRect already hold this lock when bPrepareRendering calls here, so the mutex
    // has to be recursive.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_pRendering == nullptr) return;
    // The kind recorded with the rendering decides who ends it: a shared one belongs to the cache
    // and is only given back, a private one is deleted here. Pointer and kind must therefore
    // change together.
    if (m_nRenderingKind == kRenderShared)
        vector_render_cache::Release(m_pRendering);
    else
        delete m_pRendering;
    m_pRendering = nullptr;
    m_nRenderingKind = 0;
}

int32_t CVectorPicture::Draw(IDrawContext* context, CDrawParams* params, const CDblRect* target,
                             const CIntRect* part, const CDblRect* clip) {
    if (context == nullptr || target == nullptr) return 0;
    CDrawParams defaults;
    if (params == nullptr) params = &defaults;
    if (IRenderProvider* provider = params->pGetRenderProvider()) {
        const SIZE size{nGetWidth(), nGetHeight()};
        if (CPicture* prepared = provider->pGetSubstitute(context, this, &size, target)) {
            if (part == nullptr) {
                context->PaintImage(prepared, params, target);
            } else if (clip != nullptr) {
                context->PaintImageClipped(prepared, params, part, target, clip);
            } else {
                context->PaintImagePart(prepared, params, part, target);
            }
            // The substitute came with a reference for this call, which ends once it is painted.
            prepared->Release();
            return 1;
        }
    }
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return DrawCached(context, params, target, part, clip);
}

void CVectorPicture::DrawInRect(IDrawContext* context, const CDblRect* rect, int32_t stretch) {
    if (context == nullptr) return;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    CDrawParams params;
    params.SetDisplayFlags(stretch ? CDrawParams::kModeStretched : CDrawParams::kModeNatural);
    double size[2] = {0, 0};
    GetDocumentSize(size);
    const CDblRect whole{0, 0, size[0], size[1]};
    DrawCached(context, &params, rect != nullptr ? rect : &whole, nullptr, nullptr);
}

int32_t CVectorPicture::DrawCached(IDrawContext* context, CDrawParams* params,
                                   const CDblRect* target, const CIntRect* part,
                                   const CDblRect* clip) {
    CIntRect placed;
    const CIntRect* drawnPart = part;
    // When GetPlacement answers true, its rectangle replaces the caller's part for both the cached
    // and the direct path.
    if (GetPlacement(params, &placed, part)) drawnPart = &placed;
    const int32_t mode = nGetRenderCacheMode(context, params);
    if (mode == kRenderPrivate || mode == kRenderShared) {
        const bool scaled =
            bPrepareRendering(context, mode, params, target->width, target->height, drawnPart);
        // A rendering can exist without a context; the null then leads past the bitmap path to
        // RenderDirectly.
        IDrawContext* bitmap = m_pRendering != nullptr ? m_pRendering->pGetContext() : nullptr;
        if (bitmap != nullptr) {
            Held<IDrawSurface> surface(bitmap->pGetSurface());
            Held<CPicture> snapshot(surface ? surface->pSnapshotImage() : nullptr);
            if (snapshot) {
                context->SaveState();
                if (clip != nullptr) {
                    const CIntRect box = OuterPixels(*clip);
                    context->ClipToRect(&box, 0);
                }
                // A rendering enlarged for the DC's viewport is bigger than the target in the
                // context's units, so it is fitted back into it; otherwise it is painted at the
                // target's pixel bounds.
                if (scaled) {
                    CDrawParams fit;
                    fit.SetDisplayFlags(kModeFitNatural);
                    // Not PaintImage, which a GDI context refuses for the GDI+ snapshot; the
                    // snapshot's proxy converts it for the surface.
                    context->PaintImageClipped(snapshot.get(), &fit, nullptr, target, nullptr);
                } else {
                    const CIntRect at = OuterPixels(*target);
                    context->PaintImageInRect(snapshot.get(), &at);
                }
                context->RestoreState();
                return 1;
            }
        }
    }
    return RenderDirectly(params, context, target, drawnPart, clip);
}

bool CVectorPicture::bPrepareRendering(IDrawContext* context, int32_t kind, CDrawParams* params,
                                       double width, double height, const CIntRect* part) {
    STViewportScale scale;
    bool scaled = false;
    if ((params->nGetDisplayFlags() & CDrawParams::kModeMask) == CDrawParams::kModeNatural &&
        bViewportScale(context, &scale)) {
        // With a viewport of 2 to a window of 1, a 100 by 50 target is rendered at 200 by 100, so
        // the bitmap has one pixel for each device pixel.
        width *= scale.dX;
        height *= scale.dY;
        scaled = true;
    }
    // The size compared already includes the viewport scale, so a changed DC mapping that alters
    // the size makes the old rendering miss. One without a context is never reused.
    if (m_pRendering != nullptr && m_nRenderingKind == kind &&
        m_pRendering->bMatches(this, *params, width, height, part) &&
        m_pRendering->pGetContext() != nullptr)
        return scaled;
    // The old rendering has to go first, while m_nRenderingKind still tells how it was obtained.
    ReleaseRendering();
    const STViewportScale* record = scaled ? &scale : nullptr;
    if (kind == kRenderPrivate) {
        auto entry = std::make_unique<CVectorRendering>();
        entry->Render(this, *params, width, height, part, record);
        m_pRendering = entry.release();
    } else {
        m_pRendering = vector_render_cache::pFindOrMake(this, *params, width, height, part, record);
    }
    m_nRenderingKind = kind;
    return scaled;
}

int32_t CVectorPicture::RenderDirectly(CDrawParams* params, IDrawContext* context,
                                       const CDblRect* target, const CIntRect* part,
                                       const CDblRect* clip) {
    if (context == nullptr || target == nullptr) return 0;
    CDrawParams defaults;
    if (params == nullptr) params = &defaults;
    double document[2] = {0, 0};
    GetDocumentSize(document);
    double box[4] = {0, 0, document[0], document[1]};
    // A refused call may have left values in the box, so the whole document is set again.
    if (!bGetViewBox(box)) {
        box[0] = box[1] = 0;
        box[2] = document[0];
        box[3] = document[1];
    }
    const CIntRect whole(0, 0, static_cast<int32_t>(std::clamp(document[0], 0.0, 1e9)),
                         static_cast<int32_t>(std::clamp(document[1], 0.0, 1e9)));
    const CIntRect& drawn = part != nullptr ? *part : whole;
    // With a part, the natural size is counted up to the part's far edge: x = 10 and width 40 give
    // 50.
    double natural[2] = {document[0], document[1]};
    if (part != nullptr) {
        natural[0] = static_cast<double>(part->x) + part->width;
        natural[1] = static_cast<double>(part->y) + part->height;
    }
    // A view box or natural side of 0 (legal, "not rendered") or below would divide by it.
    if (!bPositive(box[2]) || !bPositive(box[3]) || !bPositive(natural[0]) ||
        !bPositive(natural[1]) || !bPositive(document[0]) || !bPositive(document[1]))
        return 0;

    const double scale = dGetScale();
    // The mode mapping is told whether the picture fits at its own scale: at scale 2, a natural
    // width of 200 fits a target 100 wide.
    const bool fits = target->width * scale >= natural[0] && target->height * scale >= natural[1];
    const uint32_t flags = nMapPictureDisplayMode(params->nGetDisplayFlags(), fits);
    const uint32_t mode = flags & CDrawParams::kModeMask;
    if (mode == CDrawParams::kModeTiled)
        return RenderTiled(context, *target, clip, natural, document, box);

    if (scale > 0 && scale != 1.0) {
        natural[0] /= scale;
        natural[1] /= scale;
    }
    double width = natural[0];
    double height = natural[1];
    // For a natural size of 100 by 50 in a 200 by 200 target the ratios are 2 and 4. Fitting takes
    // 2 and gives 200 by 100; covering takes 4 and gives 400 by 200.
    const double rx = target->width / natural[0];
    const double ry = target->height / natural[1];
    switch (mode) {
        case CDrawParams::kModeNatural:
        case CDrawParams::kModeNaturalCentred:
        case kModeNaturalScaled:
            if (params->bIsScaled()) {
                double sx = 1.0;
                double sy = 1.0;
                params->GetScale(&sx, &sy);
                width *= sx;
                height *= sy;
            }
            break;
        case CDrawParams::kModeStretched:
            width = target->width;
            height = target->height;
            break;
        case kModeCoverNatural:
        case kModeCoverCentred:
            width *= std::max(rx, ry);
            height *= std::max(rx, ry);
            break;
        default:
            width *= std::min(rx, ry);
            height *= std::min(rx, ry);
            break;
    }
    uint32_t align = flags;
    if (mode == CDrawParams::kModeNaturalCentred || mode == kModeFitCentred ||
        mode == kModeCoverCentred)
        align |= kCentreBoth;
    double offsetX = 0.0;
    double offsetY = 0.0;
    // Right and bottom win over centring when both flags are set. In a cover mode the free space
    // is negative: 200 - 400 halves to -100, which crops both sides equally.
    if (align & CDrawParams::kAlignRight)
        offsetX = target->width - width;
    else if (align & CDrawParams::kCentreHorizontally)
        offsetX = (target->width - width) / 2;
    if (align & CDrawParams::kAlignBottom)
        offsetY = target->height - height;
    else if (align & CDrawParams::kCentreVertically)
        offsetY = (target->height - height) / 2;

    // The clips and transformations below belong to this drawing alone, so each exit from here on
    // must restore the state.
    context->SaveState();
    if (clip != nullptr) {
        const CIntRect clipBox = OuterPixels(*clip);
        context->ClipToRect(&clipBox, 0);
    }
    // A covering or natural-sized picture can be larger than the target; this clip cuts off what
    // sticks out.
    const CIntRect destination = OuterPixels(*target);
    context->ClipToRect(&destination, 0);

    double originX = target->x + offsetX;
    double originY = target->y + offsetY;
    // GDI+ by default puts pixel centres at whole coordinates, so half a pixel is taken off to
    // line the drawing up with the pixel edges.
    if (bHasGdiPlusSide(context)) {
        originX -= 0.5;
        originY -= 0.5;
    }
    if (part != nullptr) {
        const CMatrix move = Affine(1, 0, 0, 1, drawn.x, drawn.y);
        context->ConcatTransform(&move);
        originX -= drawn.x;
        originY -= drawn.y;
    }
    // The first three factors give the width of the whole document on the target, and dividing by
    // the view box turns it into a scale per unit: 200 / 100 * 100 / 50 = 4.
    const double sx = width / natural[0] * document[0] / box[2];
    const double sy = height / natural[1] * document[1] / box[3];
    // An empty target makes a stretched or fitted size 0 and is turned away here, so RenderAt gets
    // positive, finite scales only.
    if (!bPositive(sx) || !bPositive(sy)) {
        context->RestoreState();
        return 0;
    }
    // The translation sends the view box's corner to the origin: with a scale of 2, a box x of 10
    // and an origin of 100 it is 80, and 10 * 2 + 80 = 100.
    const CMatrix placement = Affine(sx, 0, 0, sy, originX - sx * box[0], originY - sy * box[1]);
    context->ConcatTransform(&placement);
    if (part != nullptr) {
        const CMatrix back = Affine(1, 0, 0, 1, -drawn.x, -drawn.y);
        context->ConcatTransform(&back);
    }
    if (params->nGetMirrorX() != 0) {
        const CMatrix mirror = Affine(-1, 0, 0, 1, drawn.x + natural[0], 0);
        context->ConcatTransform(&mirror);
    }
    if (params->nGetMirrorY() != 0) {
        const CMatrix mirror = Affine(1, 0, 0, -1, 0, drawn.y + natural[1]);
        context->ConcatTransform(&mirror);
    }
    const int32_t answer = RenderAt(context, sx, sy, clip);
    context->RestoreState();
    return answer;
}

int32_t CVectorPicture::RenderTiled(IDrawContext* context, const CDblRect& target,
                                    const CDblRect* clip, const double* naturalSize,
                                    const double* documentSize, const double* viewBox) {
    // A tile side below one pixel would never pass the target's edge.
    if (!(naturalSize[0] >= 1.0) || !(naturalSize[1] >= 1.0) || naturalSize[0] > 1e6 ||
        naturalSize[1] > 1e6)
        return 0;
    // The bitmap takes whole pixels, so a natural width of 10.7 gives a tile 10 wide; the check
    // above keeps both sides at 1 or more, so the loops below advance.
    const SIZE tileSize{static_cast<int32_t>(naturalSize[0]), static_cast<int32_t>(naturalSize[1])};
    CDrawServices services(pGetOwner());
    Held<IDrawContext> tile(
        services.pCreateBitmapContext(&tileSize, draw_bitmap_types::kGdiPlusArgb32, 0));
    if (!tile) return 0;
    // The document size cancels out, leaving the natural side over the view box side: 100 over 50
    // gives 2.
    const double sx = naturalSize[0] / documentSize[0] * documentSize[0] / viewBox[2];
    const double sy = naturalSize[1] / documentSize[1] * documentSize[1] / viewBox[3];
    tile->SaveState();
    const CMatrix placement = Affine(sx, 0, 0, sy, -sx * viewBox[0], -sy * viewBox[1]);
    tile->ConcatTransform(&placement);
    RenderAt(tile.get(), sx, sy, nullptr);
    tile->RestoreState();
    Held<IDrawSurface> surface(tile->pGetSurface());
    Held<CPicture> snapshot(surface ? surface->pSnapshotImage() : nullptr);
    // Nothing has been changed on the caller's context yet, so this return needs no restore.
    if (!snapshot) return 0;

    context->SaveState();
    const CIntRect destination = OuterPixels(target);
    context->ClipToRect(&destination, 0);
    if (clip != nullptr) {
        const CIntRect clipBox = OuterPixels(*clip);
        context->ClipToRect(&clipBox, 0);
    }
    // Tiles start at the target's corner: a width of 250 with tiles of 100 paints at 0, 100 and
    // 200, and the clip cuts the last one. Positions stay below the far edge, which OuterPixels
    // holds to 1e9, so the casts to int32_t fit.
    const int64_t right = int64_t{destination.x} + destination.width;
    const int64_t bottom = int64_t{destination.y} + destination.height;
    for (int64_t y = destination.y; y < bottom; y += tileSize.cy) {
        for (int64_t x = destination.x; x < right; x += tileSize.cx) {
            const CIntRect at(static_cast<int32_t>(x), static_cast<int32_t>(y), tileSize.cx,
                              tileSize.cy);
            context->PaintImageInRect(snapshot.get(), &at);
        }
    }
    context->RestoreState();
    return 1;
}
