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
#include "draw/memory_dc.h"
#include "draw/model/colour.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_params.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/dib_image.h"
#include "image/image_facade.h"
#include "image/pictures/library_picture.h"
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

// The device context of the context's surface for a scope, its state saved and restored.
class CSurfaceDcScope {
public:
    explicit CSurfaceDcScope(IDrawContext* context)
        : m_pSurface(context != nullptr ? context->pGetSurface() : nullptr) {
        m_pSide = m_pSurface != nullptr ? m_pSurface->pGetDcSide() : nullptr;
        m_hDc = m_pSide != nullptr ? m_pSide->hGetDC() : nullptr;
        if (m_hDc != nullptr) m_nSaved = SaveDC(m_hDc);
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

}  // namespace

void CLibraryPicture::PaintOnDc(HDC dc, std::span<const CIntRect> destinations,
                                const CIntRect& part, uint8_t opacity) {
    CDibImage* image = pGetDibImage();
    const CDibData* data = image != nullptr ? image->pGetDibData() : nullptr;
    if (data == nullptr || data->pGetHeader() == nullptr || data->pGetBits() == nullptr) return;
    if (destinations.empty() || part.bIsEmpty() || opacity == 0) return;
    const BITMAPINFO* info = data->pGetHeader();
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) return;
    const bool topFirst = header.biHeight < 0;
    const int32_t height = topFirst ? -header.biHeight : header.biHeight;
    const int64_t stride = nDibStride(header.biWidth, header.biBitCount, header.biPlanes);
    if (static_cast<uint64_t>(stride) * static_cast<uint64_t>(height) > data->nGetBitsBytes()) {
        return;
    }
    // The rows are read directly: a part beyond the image would read past them.
    if (part.x < 0 || part.y < 0 || int64_t{part.x} + part.width > header.biWidth ||
        int64_t{part.y} + part.height > height) {
        return;
    }
    // DIB source rectangles of bottom-up rows count from the lowest row.
    const int32_t sourceY = topFirst ? part.y : height - part.y - part.height;
    const bool perPixelAlpha = header.biBitCount == 32 && image->bHasAlphaChannel();

    if (!perPixelAlpha && opacity == 255) {
        const int previousMode = SetStretchBltMode(dc, COLORONCOLOR);
        for (const CIntRect& destination : destinations) {
            if (destination.bIsEmpty()) continue;
            StretchDIBits(dc, destination.x, destination.y, destination.width, destination.height,
                          part.x, sourceY, part.width, part.height, data->pGetBits(), info,
                          DIB_RGB_COLORS, SRCCOPY);
        }
        if (previousMode != 0) SetStretchBltMode(dc, previousMode);
        return;
    }

    // Blending goes through one top-down 32-bit copy of the part for every destination:
    // AlphaBlend takes premultiplied pixels, and a constant opacity applies to pixels of any
    // depth.
    CMemoryDc source;
    if (!source.bCreate(dc, part.width, part.height, 32, CMemoryDc::kTopDown32) ||
        source.pBits == nullptr) {
        return;
    }
    if (perPixelAlpha) {
        // Pixels are premultiplied once: decoded and snapped pixels already are.
        const bool premultiplied = data->bIsPremultiplied();
        auto* out = static_cast<uint8_t*>(source.pBits);
        for (int32_t row = 0; row < part.height; ++row) {
            const int32_t y = part.y + row;
            const int64_t dibRow = topFirst ? y : height - 1 - y;
            const uint8_t* in = data->pGetBits() + dibRow * stride + int64_t{part.x} * 4;
            if (premultiplied) {
                std::memcpy(out, in, static_cast<size_t>(part.width) * 4);
                out += static_cast<size_t>(part.width) * 4;
                continue;
            }
            for (int32_t x = 0; x < part.width; ++x, in += 4, out += 4) {
                const uint32_t alpha = in[3];
                for (int channel = 0; channel < 3; ++channel) {
                    out[channel] = static_cast<uint8_t>((in[channel] * alpha + 127) / 255);
                }
                out[3] = static_cast<uint8_t>(alpha);
            }
        }
    } else {
        SetDIBitsToDevice(source.hDc, 0, 0, static_cast<DWORD>(part.width),
                          static_cast<DWORD>(part.height), part.x, sourceY, 0,
                          static_cast<UINT>(height), data->pGetBits(), info, DIB_RGB_COLORS);
    }
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity,
                              static_cast<BYTE>(perPixelAlpha ? AC_SRC_ALPHA : 0)};
    for (const CIntRect& destination : destinations) {
        if (destination.bIsEmpty()) continue;
        AlphaBlend(dc, destination.x, destination.y, destination.width, destination.height,
                   source.hDc, 0, 0, part.width, part.height, blend);
    }
}

void CLibraryPicture::PaintOnContext(IDrawContext* context, std::span<const CIntRect> destinations,
                                     const CIntRect& part, const CIntRect* clip, uint8_t opacity) {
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
