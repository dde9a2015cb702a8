// CDrawContextGdi: the object, its surfaces, selections, transforms, saved states and pixels.
#include "draw/gdi/gdi_draw_context.h"

#include <cstring>

#include "draw/draw_font.h"
#include "draw/draw_surface.h"
#include "draw/gdi/context_dc.h"
#include "draw/gdi/gdi_brush.h"
#include "draw/gdi/gdi_pen.h"
#include "draw/gdi/surface_gdi_bitmap.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/draw_pen.h"
#include "draw/model/matrix.h"
#include "draw/model/straight_alpha.h"
#include "platform/win32/gdi.h"

CDrawContextGdi::CDrawContextGdi(CImageLibrary* owner) : CDrawContextBase(owner) {}

CDrawContextGdi::~CDrawContextGdi() {
    // Comes first, since undoing selections and saved levels needs the device context of a surface
    // that is still held.
    ReleaseDeviceState();
    if (m_pFont) m_pFont->Release();
    if (m_pSurface) m_pSurface->Release();
    if (m_pReferenceSurface) m_pReferenceSurface->Release();
    m_savedStates.RemoveAll();
}

void CDrawContextGdi::ReleaseDeviceState() {
    CContextDC dc(this);
    // Back to the state before the first saved level, so that no saved state of the device
    // context keeps an object this context deletes.
    int32_t first = 0;
    // The last id popped is the oldest, and restoring it drops the newer levels too: with ids 1, 2
    // and 3, first ends as 1.
    while (m_savedStates.bPop(&first)) {
    }
    if (first != 0 && dc.hGet() != nullptr) RestoreDC(dc.hGet(), first);
    m_penSelection.RestoreAll();
    m_brushSelection.RestoreAll();
    m_fontSelection.Restore();
}

bool CDrawContextGdi::bAttachSurface(IDrawSurface* surface) {
    if (surface == nullptr) return false;
    // Selections and saved levels belong to the device context of the surface they were made
    // on: undo them while that surface is still alive.
    ReleaseDeviceState();
    // Held first: attaching the surface already attached must not let it go.
    surface->AddRef();
    // From here the earlier surface is let go, so a new one without a DC side leaves the context
    // with no surface at all. While m_pBits is null, pixels go through GDI.
    if (m_pSurface) m_pSurface->Release();
    m_pSurface = nullptr;
    m_pDcSide = nullptr;
    m_pBits = nullptr;
    m_bPremultipliedBits = false;

    ISurfaceDc* side = surface->pGetDcSide();
    if (side == nullptr) {
        surface->Release();
        return false;
    }
    m_pSurface = surface;
    m_pDcSide = side;

    // Made after m_pDcSide is set, because CContextDC asks this context for that side.
    CContextDC dc(this);
    void* bits = side->pGetBits();
    // The bitmap is taken out of the device context just to be examined and is put back below
    // whether or not it qualifies for direct access.
    if (HBITMAP bitmap = side->hDetachBitmap()) {
        DIBSECTION section{};
        // GetObjectW fills a whole DIBSECTION for DIB sections alone; other bitmaps yield the
        // smaller BITMAP size and fail the test below.
        const int size = GetObjectW(bitmap, sizeof(section), &section);
        // Direct access only on 32-bit bottom-up DIB sections, whose rows we can address.
        if (bits != nullptr && size == static_cast<int>(sizeof(DIBSECTION)) &&
            section.dsBm.bmBitsPixel == 32 && section.dsBmih.biHeight > 0 &&
            section.dsBm.bmWidth > 0) {
            m_pBits = bits;
            m_nBitsWidth = section.dsBm.bmWidth;
            m_nBitsHeight = section.dsBm.bmHeight;
            m_nBitsStride = section.dsBm.bmWidthBytes;
            const auto* bitmapSurface = dynamic_cast<CSurfaceGdiBitmap*>(surface);
            m_bPremultipliedBits = bitmapSurface != nullptr && bitmapSurface->bGetAlphaFlag();
        }
        side->ReattachBitmap();
    }
    return true;
}

IDrawSurface* CDrawContextGdi::pGetSurface() {
    if (m_pDcSide == nullptr) return nullptr;
    IDrawSurface* surface = m_pDcSide->pGetSurface();
    // The caller receives a reference of its own and must release it.
    if (surface) surface->AddRef();
    return surface;
}

CDrawFont* CDrawContextGdi::pCreateFont() {
    return pNewGdiFont(pGetOwner());
}

void CDrawContextGdi::SetReferenceSurface(IDrawSurface* surface) {
    if (surface == nullptr) return;
    ISurfaceDc* side = surface->pGetDcSide();
    // Added before the release, so setting the same surface again does not destroy it. A null
    // surface is ignored and the earlier one stays.
    surface->AddRef();
    if (m_pReferenceSurface) m_pReferenceSurface->Release();
    m_pReferenceSurface = surface;
    m_pReferenceDcSide = side;
}

void CDrawContextGdi::SelectBrush(const CDrawBrush* brush) {
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    if (brush == nullptr) {
        m_brushSelection.Clear(dc.hGet(), nDepth());
        return;
    }
    // The depth ties the selection to the current saved level, so that RestoreState can undo it
    // together with that level.
    m_brushSelection.Select(dc.hGet(), hCreateGdiBrush(brush, dc.hGet()), nDepth());
}

void CDrawContextGdi::SelectPen(const CDrawPen* pen) {
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    if (pen == nullptr || pen->nEffectiveStyle() == CDrawPen::kNone) {
        m_penSelection.Clear(dc.hGet(), nDepth());
        return;
    }
    m_penSelection.Select(dc.hGet(), hCreateGdiPen(pen, dc.hGet()), nDepth());
}

void CDrawContextGdi::ConcatTransform(const CMatrix* matrix) {
    // A singular or non-finite matrix would leave nothing drawable after it.
    if (matrix == nullptr || !matrix->bIsInvertibleAffine()) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    // GDI refuses a world transform in the default GM_COMPATIBLE mode. The mode stays advanced
    // afterwards, which bCanAccessDirectly takes into account.
    SetGraphicsMode(dc.hGet(), GM_ADVANCED);
    // CMatrix keeps the translation in its third column, XFORM in its third row, so the indices
    // are swapped: eM12 takes At(1, 0) and eDx takes At(0, 2).
    const XFORM transform{
        static_cast<float>(matrix->At(0, 0)), static_cast<float>(matrix->At(1, 0)),
        static_cast<float>(matrix->At(0, 1)), static_cast<float>(matrix->At(1, 1)),
        static_cast<float>(matrix->At(0, 2)), static_cast<float>(matrix->At(1, 2))};
    // The new matrix acts before the existing one. With a world scale of 2, adding a shift of 5
    // sends x = 1 to 12, not to 7.
    ModifyWorldTransform(dc.hGet(), &transform, MWT_LEFTMULTIPLY);
}

bool CDrawContextGdi::bGetTransform(CMatrix* out) {
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return false;
    // A null out merely asks whether there is a device context.
    if (out == nullptr) return true;
    SetGraphicsMode(dc.hGet(), GM_ADVANCED);
    XFORM transform{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    GetWorldTransform(dc.hGet(), &transform);
    // A matrix of dimension 3 or 4 keeps its entries outside the six written below; another
    // dimension is replaced by the identity first.
    if (out->nDimension != 3 && out->nDimension != 4) out->Assign(*CMatrix::pIdentity());
    out->At(0, 0) = transform.eM11;
    out->At(0, 1) = transform.eM21;
    out->At(0, 2) = transform.eDx;
    out->At(1, 0) = transform.eM12;
    out->At(1, 1) = transform.eM22;
    out->At(1, 2) = transform.eDy;
    return true;
}

void CDrawContextGdi::SetViewOrigin(const POINT* origin) {
    if (origin == nullptr) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    // The point given becomes the logical origin: in pixel mapping, (10, 20) moves later drawing
    // 10 to the left and 20 up.
    SetWindowOrgEx(dc.hGet(), origin->x, origin->y, nullptr);
}

void CDrawContextGdi::SaveState() {
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    const int32_t id = SaveDC(dc.hGet());
    // A failed SaveDC pushes nothing, so RestoreState pops ids of levels that exist.
    if (id != 0) m_savedStates.pPush(&id);
}

void CDrawContextGdi::RestoreState() {
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    // Read before the pop, while it still is the depth under which the level's selections were
    // recorded.
    const int32_t depth = nDepth();
    int32_t id = 0;
    if (!m_savedStates.bPop(&id)) return;
    // Selections made inside the level go with it.
    m_penSelection.RestoreLevel(depth);
    m_brushSelection.RestoreLevel(depth);
    RestoreDC(dc.hGet(), id);
}

bool CDrawContextGdi::bCanAccessDirectly(HDC dc) const {
    if (m_pBits == nullptr) return false;
    // SetPixel and GetPixel honour the world transform, the origins, the mapping, the layout
    // and the clip: the direct route is only taken where none of them changes anything.
    XFORM transform{};
    if (GetGraphicsMode(dc) == GM_ADVANCED) {
        if (!GetWorldTransform(dc, &transform)) return false;
        if (transform.eM11 != 1.0f || transform.eM12 != 0.0f || transform.eM21 != 0.0f ||
            transform.eM22 != 1.0f || transform.eDx != 0.0f || transform.eDy != 0.0f) {
            return false;
        }
    }
    POINT window{};
    POINT viewport{};
    if (!GetWindowOrgEx(dc, &window) || !GetViewportOrgEx(dc, &viewport)) return false;
    if (window.x != 0 || window.y != 0 || viewport.x != 0 || viewport.y != 0) return false;
    if (GetMapMode(dc) != MM_TEXT) return false;
    const DWORD layout = GetLayout(dc);
    if (layout == GDI_ERROR || (layout & LAYOUT_RTL) != 0) return false;
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (clip == nullptr) return false;
    // 0 means no clip region. Both a region (1) and an error (-1) send the caller to the GDI
    // route; the region itself is just the required receiver.
    const int hasClip = GetClipRgn(dc, clip);
    DeleteObject(clip);
    if (hasClip != 0) return false;
    // GDI batches its drawing, so pending calls have to reach the bitmap before its memory is read
    // or written.
    GdiFlush();
    return true;
}

uint32_t* CDrawContextGdi::pDirectPixel(const POINT* point) const {
    if (point->x < 0 || point->x >= m_nBitsWidth || point->y < 0 || point->y >= m_nBitsHeight) {
        return nullptr;
    }
    // Rows are stored bottom-up: with 100 rows of 400 bytes, y = 0 starts at byte 39600 and y = 99
    // at byte 0.
    auto* row = static_cast<uint8_t*>(m_pBits) + static_cast<size_t>(m_nBitsHeight - point->y - 1) *
                                                     static_cast<size_t>(m_nBitsStride);
    return reinterpret_cast<uint32_t*>(row) + point->x;
}

void CDrawContextGdi::PlotPixel(const CDrawPen* pen, const POINT* point) {
    if (pen == nullptr || point == nullptr || pen->nEffectiveStyle() == CDrawPen::kNone) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    const ColourValue colour = pen->GetColour();
    // A value with an empty top byte is a plain COLORREF and is stored with red and blue
    // exchanged, 0x000000FF becoming 0x00FF0000. Larger values take the resolving route below. On
    // the direct route a point outside the bitmap plots nothing.
    if (colour.nValue < 0x01000000 && bCanAccessDirectly(dc.hGet())) {
        if (uint32_t* pixel = pDirectPixel(point)) {
            // B, G, R in memory order and alpha 0, as GDI leaves it.
            *pixel = GetBValue(colour.nValue) | (GetGValue(colour.nValue) << 8) |
                     (GetRValue(colour.nValue) << 16);
        }
        return;
    }
    const COLORREF resolved = ::nResolveColour(&colour);
    if (resolved == kResolvedNone) return;
    SetPixel(dc.hGet(), point->x, point->y, resolved);
}

bool CDrawContextGdi::bReadPixel(const POINT* point, PackedColour* out) {
    if (point == nullptr || out == nullptr) return false;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return false;
    if (bCanAccessDirectly(dc.hGet())) {
        const uint32_t* pixel = pDirectPixel(point);
        if (pixel == nullptr) return false;
        uint8_t bytes[4];
        std::memcpy(bytes, pixel, sizeof(bytes));
        // A colour blended with alpha is given back straight; what GDI drew (alpha 0) and
        // opaque pixels are read as they are.
        if (m_bPremultipliedBits) UnpremultiplyPixels(bytes, bytes, 1);
        *out = PackedColour{bytes[0], bytes[1], bytes[2], 255};
        return true;
    }
    const COLORREF value = GetPixel(dc.hGet(), point->x, point->y);
    // GDI answers CLR_INVALID for a point outside the clip region; out is then reset instead of
    // keeping its old value.
    if (value == CLR_INVALID) {
        *out = PackedColour{};
        return false;
    }
    *out = PackedColour{GetBValue(value), GetGValue(value), GetRValue(value), 255};
    return true;
}

COLORREF CDrawContextGdi::nResolveColour(const ColourValue* colour) {
    // The leading :: reaches the free function; without it the method would call itself.
    return ::nResolveColour(colour);
}

double CDrawContextGdi::dGetPixelsPerMillimetre(bool horizontal) {
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return 0.0;
    // Pixels divided by millimetres: 1920 pixels over 480 mm give 4.0. A missing device context or
    // a zero size answers 0.0.
    const int size = GetDeviceCaps(dc.hGet(), horizontal ? HORZSIZE : VERTSIZE);
    if (size == 0) return 0.0;
    return static_cast<double>(GetDeviceCaps(dc.hGet(), horizontal ? HORZRES : VERTRES)) / size;
}

CIntRect* CDrawContextGdi::GetPathBounds(CIntRect* out, const CDrawPath*, const CMatrix*) {
    if (out) *out = CIntRect();
    return out;
}
