// CDrawContextGdiPlus: the object, its surface and fall-back, the fall-back rule, transforms,
// saved states, selections, clipping, and what it hands to GDI.
#include "draw/gdiplus/gdip_draw_context.h"

#include <cmath>
#include <string>
#include <vector>

#include "draw/draw_surface.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdiplus/gdip_graphics.h"
#include "draw/gdiplus/gdip_handles.h"
#include "draw/gdiplus/gdiplus_session.h"
#include "draw/gdiplus/surface_gdiplus_bitmap.h"
#include "draw/gdiplus_runtime.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_path.h"
#include "draw/model/draw_pen.h"
#include "draw/model/matrix.h"
#include "draw/model/path_list.h"
#include "foundation/message_texts.h"
#include "foundation/module_def.h"
#include "foundation/xstring.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/gdi.h"

namespace {

constexpr int32_t kSvgFormatMessage = 25908;

// Turns the clip mode of the ClipTo methods into the GDI+ one: 0 and 2 narrow the current clip, 1
// cuts the shape out of it, and any other value replaces it.
CombineMode nClipModeToCombineMode(int32_t mode) {
    if (mode == 0 || mode == 2) return CombineModeIntersect;
    if (mode == 1) return CombineModeExclude;
    return CombineModeReplace;
}

}  // namespace

// The start result is kept because SetClipPath and ClipToPathList test it before they use GDI+.
CDrawContextGdiPlus::CDrawContextGdiPlus(CImageLibrary* owner)
    : CDrawContextBase(owner), m_bGdiplusStarted(bStartGdiplusOnce()) {}

// Gives back the references held on the fall-back and the surface. m_pSide was taken without a
// reference, so it is not released here.
CDrawContextGdiPlus::~CDrawContextGdiPlus() {
    if (m_pFallback) m_pFallback->Release();
    if (m_pSurface) m_pSurface->Release();
    m_savedStates.RemoveAll();
}

bool CDrawContextGdiPlus::bAttachSurface(IDrawSurface* surface) {
    if (surface == nullptr) return false;
    if (m_pSurface) m_pSurface->Release();
    m_pSurface = nullptr;
    m_pSide = surface->pGetGdiPlusSide();
    if (m_pSide == nullptr) return false;
    // Counted only once the surface has proved to have a GDI+ side; a refused surface gets no
    // reference and leaves the context without one.
    surface->AddRef();
    m_pSurface = surface;
    // Moves an existing fall-back to the new surface; one made later gets the surface in
    // pGetFallback.
    if (m_pFallback) m_pFallback->bAttachSurface(surface);
    CaptureDcMapping();
    return true;
}

// The result carries a reference that the caller must release, as CGdiAlphaMarks::Begin does.
IDrawSurface* CDrawContextGdiPlus::pGetSurface() {
    if (m_pSide == nullptr) return nullptr;
    IDrawSurface* surface = m_pSide->pGetSurface();
    if (surface) surface->AddRef();
    return surface;
}

// A holder without a graphics handle is reported as null, so callers need only one test before
// they pass it to pGraphicsOf.
CGraphicsHolder* CDrawContextGdiPlus::pGetGraphics() {
    if (m_pSide == nullptr) return nullptr;
    CGraphicsHolder* holder = m_pSide->pGetGraphics();
    return holder != nullptr && holder->hGraphics != nullptr ? holder : nullptr;
}

// Made on first use and kept until the destructor. The pointer is lent: callers must not release
// it.
CDrawContextGdi* CDrawContextGdiPlus::pGetFallback() {
    if (m_pFallback == nullptr) {
        m_pFallback = new CDrawContextGdi(pGetOwner());
        if (m_pSurface) m_pFallback->bAttachSurface(m_pSurface);
    }
    return m_pFallback;
}

bool CDrawContextGdiPlus::bIsBitmapTarget() const {
    return m_pSide != nullptr && m_pSide->bIsBitmapTarget();
}

// The cast gives null for a missing side and for a side of another type, so both answer false.
bool CDrawContextGdiPlus::bGdiHoldsBitmapDc() const {
    const auto* bitmap = dynamic_cast<const CSurfaceGdiPlusBitmap*>(m_pSide);
    return bitmap != nullptr && bitmap->bIsDcHeld();
}

// Looks at the two off-diagonal elements of the world transform. Scaling and moving leave them at
// 0, while a quarter turn makes them 1 and -1; the threshold absorbs float rounding.
bool CDrawContextGdiPlus::bHasRotationOrShear() {
    CGraphicsHolder* holder = pGetGraphics();
    if (holder == nullptr) return false;
    GpMatrix* matrix = nullptr;
    if (GdipCreateMatrix(&matrix) != Ok) return false;
    // Starts as the identity, so a transform that cannot be read counts as having no rotation.
    REAL e[6] = {1, 0, 0, 1, 0, 0};
    if (GdipGetWorldTransform(pGraphicsOf(*holder), matrix) == Ok) GdipGetMatrixElements(matrix, e);
    GdipDeleteMatrix(matrix);
    constexpr REAL kEpsilon = 0.000001f;
    return std::fabs(e[1]) >= kEpsilon || std::fabs(e[2]) >= kEpsilon;
}

// Decides whether a shape needs GDI+; the first test that matches wins. A scaled surface, a
// rotation or shear, and an anti-aliased pen ask for it whatever the session allows, while the
// dash, alpha and surface kind tests also need the session's permission.
bool CDrawContextGdiPlus::bUseGdiPlus(const CDrawBrush* brush, const CDrawPen* pen,
                                      bool thickLine) {
    const bool session = bGdiPlusAllowedInSession();
    // A scale of 1.25 differs from 1 by 0.25 and chooses GDI+; the tolerance lets rounding noise
    // around 1.0 pass.
    if (m_pSurface != nullptr && std::fabs(m_pSurface->dGetScale() - 1.0) > 0.0001) return true;
    if (bHasRotationOrShear()) return true;
    if (pen != nullptr) {
        const int32_t style = pen->nEffectiveStyle();
        // A dashed pen of width 3 on a thick line matches here; at width 1 it goes on to the tests
        // below.
        if (thickLine && pen->dGetWidth() > 1 && style != CDrawPen::kSolid &&
            style != CDrawPen::kNone && session)
            return true;
        if (style == CDrawPen::kCustomDashes && session) return true;
        if (pen->nGetAlpha() != 255 && session) return true;
        if (pen->nGetAntiAlias() != 0) return true;
    }
    if (brush != nullptr && brush->nGetAlpha() != 255 && session) return true;
    if (m_pSide == nullptr) return false;
    const int32_t kind = m_pSide->nGetKind();
    // With nothing special about the pen or brush, the kind of surface decides: these three use
    // GDI+ if the session allows it, the others GDI.
    if (kind == 4 || kind == 5 || kind == 2) return session;
    return false;
}

bool CDrawContextGdiPlus::bHandToFallback(const CDrawBrush* brush, const CDrawPen* pen,
                                          bool thickLine) {
    // While GDI holds the bitmap's device context (a raster operation set on it), the
    // graphics cannot draw: GDI does, with that raster operation.
    if (bGdiHoldsBitmapDc()) return true;
    // With the switch off, GDI+ draws and bUseGdiPlus is not asked at all.
    return m_bFallbackSwitch && !bUseGdiPlus(brush, pen, thickLine);
}

// Remembers the device context's mapping for SyncFallbackDc to put back. It has to run again after
// each change made through the fall-back, or the old mapping would be restored; without a device
// context the earlier values stay.
void CDrawContextGdiPlus::CaptureDcMapping() {
    if (m_pSurface == nullptr) return;
    ISurfaceDc* dcSide = m_pSurface->pGetDcSide();
    if (dcSide == nullptr) return;
    HDC dc = dcSide->hGetDC();
    if (dc == nullptr) return;
    m_nMapMode = GetMapMode(dc);
    GetViewportOrgEx(dc, &m_viewportOrigin);
    GetViewportExtEx(dc, &m_viewportExtent);
    GetWindowExtEx(dc, &m_windowExtent);
    GetWindowOrgEx(dc, &m_windowOrigin);
    // The stand-in has no right-to-left layouts.
    m_bMirrored = false;
    dcSide->ReleaseDC(dc);
}

// Puts the captured mapping back on the device context behind the graphics. GDI+ refuses to use
// the graphics between GdipGetDC and GdipReleaseDC, so nothing may be drawn in between.
void CDrawContextGdiPlus::SyncFallbackDc(bool force) {
    if (m_pSide == nullptr || m_pSide->bIsBitmapTarget()) return;
    CGraphicsHolder* holder = pGetGraphics();
    if (holder == nullptr) return;
    HDC dc = nullptr;
    if (GdipGetDC(pGraphicsOf(*holder), &dc) != Ok || dc == nullptr) return;
    // Without force, a map mode that differs from the captured one is what triggers the rewrite.
    if (force || GetMapMode(dc) != m_nMapMode) {
        // The mode goes first because setting it can reset the extents. The window extent goes
        // before the viewport extent because the isotropic mode fits the viewport to the window
        // extent already set.
        SetMapMode(dc, m_nMapMode);
        SetWindowExtEx(dc, m_windowExtent.cx, m_windowExtent.cy, nullptr);
        SetViewportExtEx(dc, m_viewportExtent.cx, m_viewportExtent.cy, nullptr);
        SetWindowOrgEx(dc, m_windowOrigin.x, m_windowOrigin.y, nullptr);
        SetViewportOrgEx(dc, m_viewportOrigin.x, m_viewportOrigin.y, nullptr);
    }
    GdipReleaseDC(pGraphicsOf(*holder), dc);
}

CDrawFont* CDrawContextGdiPlus::pCreateFont() {
    return pGetFallback()->pCreateFont();
}

void CDrawContextGdiPlus::SetReferenceSurface(IDrawSurface* surface) {
    pGetFallback()->SetReferenceSurface(surface);
}

// ---- Transforms and saved states

void CDrawContextGdiPlus::ConcatTransform(const CMatrix* matrix) {
    // A singular or non-finite matrix would leave nothing drawable after it.
    if (matrix == nullptr || !matrix->bIsInvertibleAffine()) return;
    // The graphics takes the device context's mapping when it is made: made after the
    // fall-back's transform, it would apply that transform as well as its own.
    CGraphicsHolder* holder = pGetGraphics();
    if (!bIsBitmapTarget()) {
        pGetFallback()->ConcatTransform(matrix);
        // Read again so that SyncFallbackDc restores the transformed mapping and not the one
        // before it.
        CaptureDcMapping();
    }
    if (holder == nullptr) return;
    CGdipMatrixHandle m(*matrix);
    if (m.hGet()) {
        // Prepending applies the new matrix to points before the existing transform: with a scale
        // of 2 in place, adding a move by 10 takes x = 5 to 15 and then to 30.
        bKeepStatus(*holder,
                    GdipMultiplyWorldTransform(pGraphicsOf(*holder), m.hGet(), MatrixOrderPrepend));
    }
}

bool CDrawContextGdiPlus::bGetTransform(CMatrix* out) {
    // Only the graphics' world transform is read; the device context's mapping is not part of the
    // answer.
    CGraphicsHolder* holder = pGetGraphics();
    if (holder == nullptr || out == nullptr) return false;
    CGdipMatrixHandle m;
    if (m.hGet() == nullptr) return false;
    bKeepStatus(*holder, GdipGetWorldTransform(pGraphicsOf(*holder), m.hGet()));
    m.CopyTo(out);
    return true;
}

void CDrawContextGdiPlus::SetViewOrigin(const POINT* origin) {
    if (origin == nullptr) return;
    // The graphics takes the device context's mapping when it is made: made now, it does not
    // take the origin the fall-back is about to set.
    CGraphicsHolder* holder = pGetGraphics();
    if (!bIsBitmapTarget()) {
        pGetFallback()->SetViewOrigin(origin);
        CaptureDcMapping();
    }
    if (holder == nullptr) return;
    // The GDI fall-back shows the point at the top-left corner; the world transform moves
    // content the same way.
    CMatrix translation;
    // Negated so that the origin lands in the corner: with origin (10, 20), content at (10, 20) is
    // drawn at (0, 0).
    translation.SetTranslation(-origin->x, -origin->y);
    CGdipMatrixHandle m(translation);
    // Replaces the world transform instead of multiplying it, so anything ConcatTransform had put
    // on the graphics before is dropped.
    if (m.hGet()) bKeepStatus(*holder, GdipSetWorldTransform(pGraphicsOf(*holder), m.hGet()));
}

// Saves the state twice on a device context target, once in the fall-back and once in the
// graphics, because each keeps its own clip and transform. RestoreState undoes both.
void CDrawContextGdiPlus::SaveState() {
    if (!bIsBitmapTarget()) pGetFallback()->SaveState();
    CGraphicsHolder* holder = pGetGraphics();
    if (holder == nullptr) return;
    GraphicsState token = 0;
    // The token is kept only when the save succeeded, so the stack holds no token that GDI+ did
    // not give out.
    if (bKeepStatus(*holder, GdipSaveGraphics(pGraphicsOf(*holder), &token)))
        m_savedStates.pPush(&token);
}

void CDrawContextGdiPlus::RestoreState() {
    GraphicsState token = 0;
    // With an empty stack the graphics is left alone. Tokens come back last in, first out, as
    // nested saves need.
    if (m_savedStates.bPop(&token)) {
        if (CGraphicsHolder* holder = pGetGraphics())
            bKeepStatus(*holder, GdipRestoreGraphics(pGraphicsOf(*holder), token));
    }
    if (!bIsBitmapTarget()) {
        pGetFallback()->RestoreState();
        // The restore may have brought back an older mapping on the device context, so the
        // captured copy is refreshed.
        CaptureDcMapping();
    }
}

// ---- Selections

void CDrawContextGdiPlus::SelectBrush(const CDrawBrush* brush) {
    // The selection is kept by the fall-back for what GDI draws; on a bitmap target the call does
    // nothing. Pens and fonts follow the same rule.
    if (!bIsBitmapTarget()) pGetFallback()->SelectBrush(brush);
}

void CDrawContextGdiPlus::SelectPen(const CDrawPen* pen) {
    if (!bIsBitmapTarget()) pGetFallback()->SelectPen(pen);
}

void CDrawContextGdiPlus::SelectFont(CDrawFont* font) {
    if (!bIsBitmapTarget()) pGetFallback()->SelectFont(font);
}

// ---- Clipping

void CDrawContextGdiPlus::SetClipPath(GpPath* path, int32_t mode) {
    // The rectangle, polygon, ellipse and path clips end here, as does the temporary clip of
    // BlitSurface. The path remains the caller's and may be deleted after the call.
    if (!m_bGdiplusStarted || path == nullptr) return;
    CGraphicsHolder* holder = pGetGraphics();
    if (holder == nullptr) return;
    bKeepStatus(*holder, GdipSetClipPath(pGraphicsOf(*holder), path, nClipModeToCombineMode(mode)));
}

void CDrawContextGdiPlus::ClipToRect(const CIntRect* rect, int32_t mode) {
    if (rect == nullptr) return;
    // GDI and GDI+ keep separate clips, so a device context target gets both; otherwise shapes
    // handed to the fall-back would be cut differently from those GDI+ draws.
    if (!bIsBitmapTarget()) pGetFallback()->ClipToRect(rect, mode);
    CGdipPathHandle path;
    if (path.hGet() == nullptr) return;
    GdipAddPathRectangleI(path.hGet(), m_bMirrored ? rect->x - 1 : rect->x, rect->y, rect->width,
                          rect->height);
    SetClipPath(path.hGet(), mode);
}

void CDrawContextGdiPlus::ClipToPolygon(const POINT* points, int32_t count, int32_t mode) {
    pGetFallback()->ClipToPolygon(points, count, mode);
    if (points == nullptr || count <= 0) return;
    CGdipPathHandle path;
    if (path.hGet() == nullptr) return;
    // GDI+ has its own point type, hence the copy. The path stores the points itself, so the
    // vector is needed only for the next call.
    const std::vector<GpPoint> copy = CopyPoints(points, count);
    GdipAddPathPolygonI(path.hGet(), copy.data(), count);
    SetClipPath(path.hGet(), mode);
}

void CDrawContextGdiPlus::ClipToEllipse(const CIntRect* box, int32_t mode) {
    pGetFallback()->ClipToEllipse(box, mode);
    if (box == nullptr) return;
    CGdipPathHandle path;
    if (path.hGet() == nullptr) return;
    // The GDI+ ellipse is two units smaller each way than the box: 100 by 50 becomes 98 by 48. The
    // fall-back gets the box unchanged.
    GdipAddPathEllipseI(path.hGet(), box->x, box->y, box->width - 2, box->height - 2);
    SetClipPath(path.hGet(), mode);
}

void CDrawContextGdiPlus::ClipToRoundRectXY(const CIntRect* rect, int32_t cornerWidth,
                                            int32_t cornerHeight, int32_t mode) {
    if (rect == nullptr) return;
    CDrawPath path;
    path.AddRoundRect(rect, cornerWidth, cornerHeight);
    // Going through ClipToPath gives GDI and GDI+ the same outline, built once.
    ClipToPath(&path, mode);
}

void CDrawContextGdiPlus::ClipToPath(const CDrawPath* path, int32_t mode) {
    if (path == nullptr) return;
    if (!bIsBitmapTarget()) pGetFallback()->ClipToPath(path, mode);
    CGdipPathHandle gdipPath;
    if (gdipPath.hGet() == nullptr) return;
    // A fresh GDI+ path is filled from the module's path for this call only; the handle object
    // frees it on return.
    BuildGdipPath(path, gdipPath.hGet());
    SetClipPath(gdipPath.hGet(), mode);
}

void CDrawContextGdiPlus::ClipToPathList(const CPathList* list) {
    if (list == nullptr) return;
    if (!bIsBitmapTarget()) pGetFallback()->ClipToPathList(list);
    if (!m_bGdiplusStarted) return;
    CGraphicsHolder* holder = pGetGraphics();
    if (holder == nullptr) return;
    // A union of regions, not one combined path: each outline keeps its own fill mode and
    // overlapping outlines do not cancel out under the alternate rule.
    GpRegion* all = nullptr;
    if (GdipCreateRegion(&all) != Ok) return;
    // A new region is infinite, and a union with it would still cover everything, so it has to be
    // emptied first.
    GdipSetEmpty(all);
    for (int32_t i = 0; i < list->nGetCount(); ++i) {
        CDrawPath* path = nullptr;
        CMatrix* matrix = nullptr;
        list->GetItem(i, &path, &matrix);
        CGdipPathHandle one;
        // An item without a path is skipped. If no item adds anything, the region stays empty and
        // the intersection below leaves nothing visible in the graphics.
        if (path == nullptr || one.hGet() == nullptr) continue;
        BuildGdipPath(path, one.hGet());
        // A matrix of dimension 0 counts as none. The transform changes only this item's GDI+
        // copy, so the list keeps its original path.
        if (matrix != nullptr && matrix->nDimension != 0 && !matrix->bIsIdentity()) {
            CGdipMatrixHandle m(*matrix);
            if (m.hGet()) GdipTransformPath(one.hGet(), m.hGet());
        }
        GdipCombineRegionPath(all, one.hGet(), CombineModeUnion);
    }
    // Lists have no mode: they can only narrow the clip already there.
    bKeepStatus(*holder, GdipSetClipRegion(pGraphicsOf(*holder), all, CombineModeIntersect));
    GdipDeleteRegion(all);
}

// ---- Device facts

COLORREF CDrawContextGdiPlus::nResolveColour(const ColourValue* colour) {
    // The :: picks the free function; without it the method would call itself without end.
    return ::nResolveColour(colour);
}

double CDrawContextGdiPlus::dGetPixelsPerMillimetre(bool horizontal) {
    // A GDI+ bitmap is no device with a size.
    if (bIsBitmapTarget()) return 0.0;
    return pGetFallback()->dGetPixelsPerMillimetre(horizontal);
}

void CDrawContextGdiPlus::BlitSurface(IDrawSurface* source, const CDblRect* sourceRect,
                                      const CDblRect* destination, const CBlitParams* options) {
    ISurfaceGdiPlus* sourceSide = source != nullptr ? source->pGetGdiPlusSide() : nullptr;
    const bool blend =
        options != nullptr && (options->nFlags & CBlitParams::kBlendConstantAlpha) != 0;
    // GDI+ is used here only for a constant-alpha blend from a GDI+ bitmap; every other copy goes
    // to the fall-back with its arguments unchanged.
    if (sourceSide == nullptr || !sourceSide->bIsBitmapTarget() || !blend)
        return pGetFallback()->BlitSurface(source, sourceRect, destination, options);
    auto* bitmapSurface = dynamic_cast<CSurfaceGdiPlusBitmap*>(source);
    GpBitmap* bitmap = bitmapSurface != nullptr ? bitmapSurface->pGetGdiplusBitmap() : nullptr;
    CGraphicsHolder* holder = pGetGraphics();
    if (bitmap == nullptr || holder == nullptr || sourceRect == nullptr || destination == nullptr)
        return;
    const CGdipOpacityAttributes attributes(options->nAlpha);
    const CDblRect& r = *sourceRect;
    const CDblRect& d = *destination;
    // The source rectangle and the top-left corner are fixed; the two cases below differ only in
    // the size drawn.
    auto draw = [&](double width, double height) {
        bKeepStatus(*holder,
                    GdipDrawImageRectRect(pGraphicsOf(*holder), reinterpret_cast<GpImage*>(bitmap),
                                          static_cast<REAL>(d.x), static_cast<REAL>(d.y),
                                          static_cast<REAL>(width), static_cast<REAL>(height),
                                          static_cast<REAL>(r.x), static_cast<REAL>(r.y),
                                          static_cast<REAL>(r.width), static_cast<REAL>(r.height),
                                          UnitPixel, attributes.hGet(), nullptr, nullptr));
    };
    // Equal sizes need no clip, so they share the direct path with stretching. Without the stretch
    // flag, a 200 by 50 source for a 100 by 100 destination is drawn at 200 by 50 and cut to 100
    // by 50.
    if ((options->nFlags & CBlitParams::kStretch) != 0 ||
        (r.width == d.width && r.height == d.height)) {
        draw(d.width, d.height);
        SyncFallbackDc(false);
    } else {
        // At natural size, clipped to the destination.
        SaveState();
        CGdipPathHandle clip;
        if (clip.hGet()) {
            GdipAddPathRectangle(clip.hGet(), static_cast<REAL>(d.x), static_cast<REAL>(d.y),
                                 static_cast<REAL>(d.width), static_cast<REAL>(d.height));
            // Mode 0 intersects, so the caller's own clip still applies during the draw.
            SetClipPath(clip.hGet(), 0);
        }
        draw(r.width, r.height);
        // Takes the temporary clip off again; without it, later drawing would stay confined to
        // this destination.
        RestoreState();
    }
}

// Pictures draw themselves on this context (GDI+ on GDI+ bitmaps, the device context
// otherwise); the device context's mapping is put back after them.
void CDrawContextGdiPlus::PaintImageInRect(CPicture* picture, const CIntRect* rect) {
    CDrawContextBase::PaintImageInRect(picture, rect);
    SyncFallbackDc(false);
}

void CDrawContextGdiPlus::PaintImageInRectEx(CPicture* picture, const CDblRect* rect) {
    CDrawContextBase::PaintImageInRectEx(picture, rect);
    SyncFallbackDc(false);
}

void CDrawContextGdiPlus::PaintImageClipped(CPicture* picture, CDrawParams* params,
                                            const CIntRect* source, const CDblRect* destination,
                                            const CDblRect* clip) {
    CDrawContextBase::PaintImageClipped(picture, params, source, destination, clip);
    SyncFallbackDc(false);
}

void CDrawContextGdiPlus::PaintImagePart(CPicture* picture, CDrawParams* params,
                                         const CIntRect* source, const CDblRect* destination) {
    CDrawContextBase::PaintImagePart(picture, params, source, destination);
    SyncFallbackDc(false);
}

void CDrawContextGdiPlus::PaintImage(CPicture* picture, CDrawParams* params,
                                     const CDblRect* destination) {
    CDrawContextBase::PaintImage(picture, params, destination);
    SyncFallbackDc(false);
}

void CDrawContextGdiPlus::GetImageFormatList(CXString* out) {
    if (out == nullptr) return;
    // The fall-back's formats come first, because the SVG line is appended to what it leaves in
    // the string.
    pGetFallback()->GetImageFormatList(out);
    // SVG documents are drawn as pictures on GDI+ contexts: their line ends the list.
    CXString svg;
    bGetMessageFrom(gModuleDef, nullptr, kSvgFormatMessage, svg);
    std::u16string line;
    for (const WCHAR* p = svg.pGetText(); p != nullptr && *p != 0; ++p) {
        // Line breaks inside the message are dropped so that it adds a single line: "A\r\nB"
        // becomes "AB". A null text gives an empty line.
        if (*p != u'\r' && *p != u'\n') line.push_back(*p);
    }
    out->AppendStrings(2, u"\r\n", line.c_str());
}

void CDrawContextGdiPlus::GetImageExtensionList(CXString* out) {
    if (out == nullptr) return;
    // Runs before the append so that the SVG extension comes last, closed by its own tab.
    pGetFallback()->GetImageExtensionList(out);
    // SVG documents are drawn as pictures on GDI+ contexts.
    out->nAppendString(CXString(u".svg\t"));
}
