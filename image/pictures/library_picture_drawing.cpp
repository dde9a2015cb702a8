// Drawing of CLibraryPicture on the device context of the drawing context's surface with GDI:
// opaque raster images by the image's own drawing by display mode (transparency keys, masks,
// frames, mirroring); images with alpha and draws with an opacity by copying and blending the
// picture part (PaintOnDc), placed by the picture root.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "draw/draw_context.h"
#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_graphics.h"
#include "draw/gdiplus/gdip_handles.h"
#include "draw/gdiplus/surface_gdiplus_bitmap.h"
#include "draw/memory_dc.h"
#include "draw/model/colour.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_params.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/dib_image.h"
#include "image/image_facade.h"
#include "image/pictures/library_picture.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/gdi.h"
#include "platform/win32/msimg32.h"

namespace {

// Truncated to whole pixels, as the image library's display rectangles are.
CIntRect Truncated(const CDblRect& rect) {
    const auto clamp = [](double v) {
        return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
    };
    return CIntRect(clamp(rect.x), clamp(rect.y), clamp(rect.width), clamp(rect.height));
}

// The clip of a GDI+ bitmap surface's graphics in device pixels; null without one or when
// nothing is clipped.
HRGN hGraphicsClip(IDrawSurface* surface) {
    ISurfaceGdiPlus* side = surface != nullptr ? surface->pGetGdiPlusSide() : nullptr;
    const auto* bitmap = dynamic_cast<CSurfaceGdiPlusBitmap*>(side);
    if (bitmap == nullptr || !side->bIsBitmapTarget() || bitmap->bIsDcHeld()) return nullptr;
    CGraphicsHolder* holder = side->pGetGraphics();
    if (holder == nullptr) return nullptr;
    GpGraphics* graphics = pGraphicsOf(*holder);
    GpRegion* region = nullptr;
    if (GdipCreateRegion(&region) != Ok) return nullptr;
    HRGN clip = nullptr;
    BOOL infinite = TRUE;
    if (GdipGetClip(graphics, region) == Ok &&
        GdipIsInfiniteRegion(region, graphics, &infinite) == Ok && !infinite) {
        GdipGetRegionHRgn(region, graphics, &clip);
    }
    GdipDeleteRegion(region);
    return clip;
}

// The device context of the context's surface for a scope, its state saved and restored.
class CSurfaceDcScope {
public:
    explicit CSurfaceDcScope(IDrawContext* context)
        : m_pSurface(context != nullptr ? context->pGetSurface() : nullptr) {
        m_pSide = m_pSurface != nullptr ? m_pSurface->pGetDcSide() : nullptr;
        // The device context of a GDI+ bitmap starts unclipped: it gets the graphics' clip,
        // read while the graphics is not yet busy.
        HRGN clip = hGraphicsClip(m_pSurface);
        m_hDc = m_pSide != nullptr ? m_pSide->hGetDC() : nullptr;
        if (m_hDc != nullptr) m_nSaved = SaveDC(m_hDc);
        if (m_hDc != nullptr && clip != nullptr) SelectClipRgn(m_hDc, clip);
        if (clip != nullptr) DeleteObject(clip);
    }
    ~CSurfaceDcScope() {
        if (m_hDc != nullptr) {
            if (m_nSaved != 0) RestoreDC(m_hDc, m_nSaved);
            m_pSide->ReleaseDC(m_hDc);
        }
        if (m_pSurface != nullptr) m_pSurface->Release();
    }
    CSurfaceDcScope(const CSurfaceDcScope&) = delete;
    CSurfaceDcScope& operator=(const CSurfaceDcScope&) = delete;

    HDC hGet() const { return m_hDc; }

private:
    IDrawSurface* m_pSurface;
    ISurfaceDc* m_pSide = nullptr;
    HDC m_hDc = nullptr;
    int m_nSaved = 0;
};

// Draws the picture's raster image through the image's own drawing by display mode (colour
// keys, masks, frames of a strip, mirroring, alignment); false when the draw is not one that
// drawing makes: another image class, per-pixel alpha or a constant opacity (blended by
// PaintOnDc), or a mode the image does not know.
bool bDrawByImageMode(IImageFacade* facade, CDibImage* image, IDrawContext* context,
                      const CDrawParams& params, double pictureScale, const CIntRect& display,
                      const CIntRect* part, const CDblRect* clip) {
    if (facade == nullptr || image == nullptr) return false;
    if (params.nGetEffectiveOpacity() != 255 || image->bHasAlphaChannel()) return false;
    const uint32_t word = params.nGetDisplayFlags();
    const uint32_t mode = word & CDrawParams::kModeMask;
    if (word != 0 && word != 100 && !((mode >= 1 && mode <= 10) || mode == 23)) return false;
    CSurfaceDcScope dc(context);
    if (dc.hGet() == nullptr) return false;
    CDrawParamsRef* copy = new (std::nothrow) CDrawParamsRef(params);
    if (copy == nullptr) return false;
    if (copy->nGetTransparencyMode() == 5)
        copy->SetTransparencyMode(CDrawParams::kTransparencyImage);
    if (pictureScale > 0 && std::fabs(pictureScale - 1.0) > 0.0001) {
        copy->bSetScale(1.0 / pictureScale, 1.0 / pictureScale);
    }
    // What this draw changes on the image is put back after it.
    CDrawParamsRef* previous = facade->pGetDrawParameters();
    const RECT source = image->rGetSourceRect();
    const int32_t enabled = facade->nSetEnabled(0);
    if (part != nullptr) {
        const RECT partRect = CornersOf(*part);
        facade->SetSourceRect(&partRect);
    }
    const RECT displayRect = CornersOf(display);
    facade->bSetDisplayRect(&displayRect);
    if (clip != nullptr) {
        const RECT clipRect = CornersOf(Truncated(*clip));
        facade->SetClipRect(&clipRect);
    }
    image->SetDrawParameters(copy);
    copy->Release();
    facade->Draw(dc.hGet());
    image->SetDrawParameters(previous);
    if (previous != nullptr) previous->Release();
    facade->nSetEnabled(enabled);
    if (part != nullptr) facade->SetSourceRect(&source);
    return true;
}

// The raster rows of a picture part, checked against the image's pixels.
struct CPartRows {
    const CDibData* data = nullptr;
    const BITMAPINFO* info = nullptr;
    bool topFirst = false;
    int32_t height = 0;
    int64_t stride = 0;
    int32_t sourceY = 0;  // the part's first row as DIB source rectangles count it
    bool perPixelAlpha = false;
};

// False when the image has no raster pixels or the part is empty or reaches beyond them.
bool bGetPartRows(CDibImage* image, const CIntRect& part, CPartRows* out) {
    const CDibData* data = image != nullptr ? image->pGetDibData() : nullptr;
    if (data == nullptr || data->pGetHeader() == nullptr || data->pGetBits() == nullptr)
        return false;
    if (part.bIsEmpty()) return false;
    const BITMAPINFO* info = data->pGetHeader();
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) return false;
    const bool topFirst = header.biHeight < 0;
    const int32_t height = topFirst ? -header.biHeight : header.biHeight;
    const int64_t stride = nDibStride(header.biWidth, header.biBitCount, header.biPlanes);
    if (static_cast<uint64_t>(stride) * static_cast<uint64_t>(height) > data->nGetBitsBytes()) {
        return false;
    }
    // The rows are read directly: a part beyond the image would read past them.
    if (part.x < 0 || part.y < 0 || int64_t{part.x} + part.width > header.biWidth ||
        int64_t{part.y} + part.height > height) {
        return false;
    }
    out->data = data;
    out->info = info;
    out->topFirst = topFirst;
    out->height = height;
    out->stride = stride;
    // DIB source rectangles of bottom-up rows count from the lowest row.
    out->sourceY = topFirst ? part.y : height - part.y - part.height;
    out->perPixelAlpha = header.biBitCount == 32 && image->bHasAlphaChannel();
    return true;
}

// The part as top-down premultiplied 32-bit pixels on a new memory DC. Pixels of images
// without alpha are converted by GDI, which leaves their alpha byte at 0.
bool bCopyPartPremultiplied(const CPartRows& rows, HDC reference, const CIntRect& part,
                            CMemoryDc* out) {
    if (!out->bCreate(reference, part.width, part.height, 32, CMemoryDc::kTopDown32) ||
        out->pBits == nullptr) {
        return false;
    }
    if (!rows.perPixelAlpha) {
        SetDIBitsToDevice(out->hDc, 0, 0, static_cast<DWORD>(part.width),
                          static_cast<DWORD>(part.height), part.x, rows.sourceY, 0,
                          static_cast<UINT>(rows.height), rows.data->pGetBits(), rows.info,
                          DIB_RGB_COLORS);
        return true;
    }
    // Pixels are premultiplied once: decoded and snapped pixels already are.
    const bool premultiplied = rows.data->bIsPremultiplied();
    auto* to = static_cast<uint8_t*>(out->pBits);
    for (int32_t row = 0; row < part.height; ++row) {
        const int32_t y = part.y + row;
        const int64_t dibRow = rows.topFirst ? y : rows.height - 1 - y;
        const uint8_t* in = rows.data->pGetBits() + dibRow * rows.stride + int64_t{part.x} * 4;
        if (premultiplied) {
            std::memcpy(to, in, static_cast<size_t>(part.width) * 4);
            to += static_cast<size_t>(part.width) * 4;
            continue;
        }
        for (int32_t x = 0; x < part.width; ++x, in += 4, to += 4) {
            const uint32_t alpha = in[3];
            for (int channel = 0; channel < 3; ++channel) {
                to[channel] = static_cast<uint8_t>((in[channel] * alpha + 127) / 255);
            }
            to[3] = static_cast<uint8_t>(alpha);
        }
    }
    return true;
}

// The GDI+ side of the context's surface when it draws on a GDI+ bitmap GDI+ may draw on now.
CGraphicsHolder* pGdiPlusBitmapGraphics(IDrawContext* context) {
    if (context == nullptr) return nullptr;
    IDrawSurface* surface = context->pGetSurface();
    if (surface == nullptr) return nullptr;
    ISurfaceGdiPlus* side = surface->pGetGdiPlusSide();
    const auto* bitmap = dynamic_cast<CSurfaceGdiPlusBitmap*>(side);
    CGraphicsHolder* holder = bitmap != nullptr && side->bIsBitmapTarget() && !bitmap->bIsDcHeld()
                                  ? side->pGetGraphics()
                                  : nullptr;
    surface->Release();
    return holder != nullptr && holder->hGraphics != nullptr ? holder : nullptr;
}

// On a GDI+ bitmap the part is drawn by GDI+, which keeps the pixels' alpha and follows the
// graphics' clip and transform (GDI on the bitmap's device context would do neither). False
// when the surface is no such bitmap, for the device-context path.
bool bPaintOnGdiPlusBitmap(IDrawContext* context, CDibImage* image,
                           std::span<const CIntRect> destinations, const CIntRect& part,
                           const CIntRect* clip, uint8_t opacity) {
    CGraphicsHolder* holder = pGdiPlusBitmapGraphics(context);
    if (holder == nullptr) return false;
    CPartRows rows;
    if (!bGetPartRows(image, part, &rows) || destinations.empty() || opacity == 0) return true;
    CMemoryDc pixels;
    if (!bCopyPartPremultiplied(rows, nullptr, part, &pixels)) return true;
    if (!rows.perPixelAlpha) {
        auto* word = static_cast<uint32_t*>(pixels.pBits);
        for (int64_t i = 0, n = int64_t{part.width} * part.height; i < n; ++i)
            word[i] |= 0xFF000000u;
    }
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(part.width, part.height, part.width * 4, PixelFormat32bppPARGB,
                                  static_cast<BYTE*>(pixels.pBits), &bitmap) != Ok) {
        return true;
    }
    GpGraphics* graphics = pGraphicsOf(*holder);
    GraphicsState state = 0;
    GdipSaveGraphics(graphics, &state);
    if (clip != nullptr) {
        GdipSetClipRectI(graphics, clip->x, clip->y, clip->width, clip->height,
                         CombineModeIntersect);
    }
    // Stretched by nearest pixel, as the device-context path stretches.
    GdipSetInterpolationMode(graphics, InterpolationModeNearestNeighbor);
    GdipSetPixelOffsetMode(graphics, PixelOffsetModeHalf);
    const CGdipOpacityAttributes attributes(opacity);
    for (const CIntRect& destination : destinations) {
        if (destination.bIsEmpty()) continue;
        bKeepStatus(*holder,
                    GdipDrawImageRectRectI(graphics, reinterpret_cast<GpImage*>(bitmap),
                                           destination.x, destination.y, destination.width,
                                           destination.height, 0, 0, part.width, part.height,
                                           UnitPixel, attributes.hGet(), nullptr, nullptr));
    }
    GdipRestoreGraphics(graphics, state);
    GdipDisposeImage(reinterpret_cast<GpImage*>(bitmap));
    return true;
}

}  // namespace

void CLibraryPicture::PaintOnDc(HDC dc, std::span<const CIntRect> destinations,
                                const CIntRect& part, uint8_t opacity) {
    CPartRows rows;
    if (!bGetPartRows(pGetDibImage(), part, &rows)) return;
    if (destinations.empty() || opacity == 0) return;

    if (!rows.perPixelAlpha && opacity == 255) {
        const int previousMode = SetStretchBltMode(dc, COLORONCOLOR);
        for (const CIntRect& destination : destinations) {
            if (destination.bIsEmpty()) continue;
            StretchDIBits(dc, destination.x, destination.y, destination.width, destination.height,
                          part.x, rows.sourceY, part.width, part.height, rows.data->pGetBits(),
                          rows.info, DIB_RGB_COLORS, SRCCOPY);
        }
        if (previousMode != 0) SetStretchBltMode(dc, previousMode);
        return;
    }

    // Blending goes through one top-down 32-bit copy of the part for every destination:
    // AlphaBlend takes premultiplied pixels, and a constant opacity applies to pixels of any
    // depth.
    CMemoryDc source;
    if (!bCopyPartPremultiplied(rows, dc, part, &source)) return;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity,
                              static_cast<BYTE>(rows.perPixelAlpha ? AC_SRC_ALPHA : 0)};
    for (const CIntRect& destination : destinations) {
        if (destination.bIsEmpty()) continue;
        AlphaBlend(dc, destination.x, destination.y, destination.width, destination.height,
                   source.hDc, 0, 0, part.width, part.height, blend);
    }
}

void CLibraryPicture::PaintOnContext(IDrawContext* context, std::span<const CIntRect> destinations,
                                     const CIntRect& part, const CIntRect* clip, uint8_t opacity) {
    if (bPaintOnGdiPlusBitmap(context, pGetDibImage(), destinations, part, clip, opacity)) return;
    CSurfaceDcScope dc(context);
    if (dc.hGet() == nullptr) return;
    if (clip != nullptr) {
        const RECT corners = CornersOf(*clip);
        IntersectClipRect(dc.hGet(), corners.left, corners.top, corners.right, corners.bottom);
    }
    PaintOnDc(dc.hGet(), destinations, part, opacity);
}

void CLibraryPicture::PaintTiles(IDrawContext* context, const CDrawParams& params,
                                 const CDblRect& box, const CIntRect& part, const CIntRect& clip) {
    const uint32_t flags = params.nGetDisplayFlags();
    const double scale = dGetScale();
    const double unit = (flags & CDrawParams::kIgnoreScale) || scale == 0.0 ? 1.0 : 1.0 / scale;
    const double tileWidth = part.width * unit;
    const double tileHeight = part.height * unit;
    if (!(tileWidth >= 1.0 && tileHeight >= 1.0) || box.width <= 0 || box.height <= 0) return;
    const int64_t limitColumns = params.nGetTileColumns();
    const int64_t limitRows = params.nGetTileRows();
    const auto count = [](double length, double tile, int64_t limit) {
        const auto tiles = static_cast<int64_t>(std::ceil(length / tile));
        return limit > 0 ? std::min(tiles, limit) : tiles;
    };
    const int64_t columns = count(box.width, tileWidth, limitColumns);
    const int64_t rows = count(box.height, tileHeight, limitRows);
    // The alignment flags place the block of whole tiles; that shifts the phase of the grid.
    double startX = box.x;
    double startY = box.y;
    const double freeWidth = box.width - static_cast<double>(columns) * tileWidth;
    const double freeHeight = box.height - static_cast<double>(rows) * tileHeight;
    if (flags & CDrawParams::kCentreHorizontally) {
        startX += freeWidth / 2;
    } else if (flags & CDrawParams::kAlignRight) {
        startX += freeWidth;
    }
    if (flags & CDrawParams::kCentreVertically) {
        startY += freeHeight / 2;
    } else if (flags & CDrawParams::kAlignBottom) {
        startY += freeHeight;
    }
    if (startX > box.x) startX -= std::ceil((startX - box.x) / tileWidth) * tileWidth;
    if (startY > box.y) startY -= std::ceil((startY - box.y) / tileHeight) * tileHeight;
    const double right = box.x + box.width;
    const double bottom = box.y + box.height;
    const auto edge = [](double v) {
        return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
    };
    std::vector<CIntRect> tiles;
    for (int64_t column = 0; limitColumns <= 0 || column < limitColumns; ++column) {
        const double x = startX + static_cast<double>(column) * tileWidth;
        if (x >= right) break;
        for (int64_t row = 0; limitRows <= 0 || row < limitRows; ++row) {
            const double y = startY + static_cast<double>(row) * tileHeight;
            if (y >= bottom) break;
            const int32_t left = edge(x);
            const int32_t top = edge(y);
            tiles.emplace_back(left, top, edge(x + tileWidth) - left, edge(y + tileHeight) - top);
        }
    }
    PaintOnContext(context, tiles, part, &clip, params.nGetEffectiveOpacity());
}

int32_t CLibraryPicture::Draw(IDrawContext* context, CDrawParams* params, const CDblRect* target,
                              const CIntRect* part, const CDblRect* clip) {
    if (context == nullptr || target == nullptr || m_pFacade == nullptr) return 0;
    CDrawParams defaults;
    if (params == nullptr) params = &defaults;
    if (params->nGetTransparencyMode() == 5) {
        const ColourValue white(0xFFFFFF);
        const CDrawBrush brush(&white);
        CIntRect box;
        box.SetRounded(target);
        context->DrawRectFilled(&brush, nullptr, &box);
    }
    CIntRect drawn;
    GetPlacement(params, &drawn, part);
    CDblRect box = *target;
    if (params->nGetDisplayFlags() & CDrawParams::kKeepSquare) {
        const double side = std::min(box.width, box.height);
        box = CDblRect{box.x + (box.width - side) / 2, box.y + (box.height - side) / 2, side, side};
    }
    if (bDrawByImageMode(m_pFacade, pGetDibImage(), context, *params, dGetScale(), Truncated(box),
                         part, clip)) {
        return 1;
    }
    // What lies outside the target (and the clip) is not drawn.
    CDblRect limit = box;
    if (clip != nullptr) box.Intersect(&limit, *clip);
    const CIntRect limitInt = Truncated(limit);
    if ((params->nGetDisplayFlags() & CDrawParams::kModeMask) == CDrawParams::kModeTiled) {
        PaintTiles(context, *params, box, drawn, limitInt);
        return 1;
    }
    const SIZE natural{drawn.width, drawn.height};
    CDblRect placed;
    GetPlacementRect(&placed, params, &box, &drawn, &natural);
    const CIntRect placedInt = Truncated(placed);
    PaintOnContext(context, {&placedInt, 1}, drawn, &limitInt, params->nGetEffectiveOpacity());
    return 1;
}

void CLibraryPicture::DrawInRect(IDrawContext* context, const CDblRect* rect, int32_t stretch) {
    if (context == nullptr || m_pFacade == nullptr) return;
    CIntRect whole;
    GetPlacement(nullptr, &whole, nullptr);
    const CIntRect target = rect != nullptr ? Truncated(*rect) : whole;
    if (stretch) {
        PaintOnContext(context, {&target, 1}, whole, nullptr, 255);
        return;
    }
    const CIntRect destination(target.x, target.y, whole.width, whole.height);
    PaintOnContext(context, {&destination, 1}, whole, rect != nullptr ? &target : nullptr, 255);
}
