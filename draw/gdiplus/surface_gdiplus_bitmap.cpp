/*
 * Draws offscreen with GDI+, on a bitmap of its own for types 4 and 5 and on the base class's
 * memory bitmap for the others; most overrides branch on that. For types 4 and 5, GDI gets at the
 * pixels through a device context borrowed from the graphics. While it is held the graphics is
 * busy, so it must be given back before the bitmap is copied, replaced or deleted. The holder
 * keeps the graphics and its last failure.
 */
#include "draw/gdiplus/surface_gdiplus_bitmap.h"

#include "draw/gdiplus/gdip_fill_region.h"
#include "draw/gdiplus/gdip_graphics.h"
#include "draw/gdiplus_picture_maker.h"
#include "draw/gdiplus_runtime.h"
#include "draw/picture.h"
#include "draw/picture_factories.h"
#include "platform/gdiplus/gdiplus_flat.h"

CSurfaceGdiPlusBitmap::CSurfaceGdiPlusBitmap(CImageLibrary* owner, const SIZE* size, int32_t type)
    : CSurfaceGdiBitmap(owner, size, type) {
    if (!bStartGdiplusOnce()) return;
    if (bIsGdiplusType()) {
        // A missing or empty size leaves the surface with neither bitmap nor graphics, which the
        // other methods allow for.
        if (size == nullptr || size->cx <= 0 || size->cy <= 0) return;
        m_pBitmap =
            pMakeBitmap(size->cx, size->cy, type == 4 ? PixelFormat32bppARGB : PixelFormat24bppRGB);
        MakeGraphicsOnBitmap();
    } else if (m_bitmap.hDc != nullptr) {
        GpGraphics* graphics = nullptr;
        const GpStatus status = GdipCreateFromHDC(m_bitmap.hDc, &graphics);
        AdoptGraphics(m_graphics, graphics, status);
    }
}

CSurfaceGdiPlusBitmap::~CSurfaceGdiPlusBitmap() {
    // The order matters: the device context belongs to the graphics, and the graphics draws on the
    // bitmap.
    GiveBackDc();
    DeleteGraphics(m_graphics);
    if (m_pBitmap != nullptr) GdipDisposeImage(m_pBitmap);
    // The memory bitmap goes with the base.
}

GpBitmap* CSurfaceGdiPlusBitmap::pMakeBitmap(int32_t width, int32_t height, PixelFormat format) {
    GpBitmap* bitmap = nullptr;
    const GpStatus status = GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bitmap);
    if (status != Ok || bitmap == nullptr) {
        // Some failures still hand out an object.
        if (bitmap != nullptr) GdipDisposeImage(bitmap);
        return nullptr;
    }
    // Matches the 96 that nGetDpi reports; otherwise GDI+ would give the bitmap the screen's
    // resolution.
    GdipBitmapSetResolution(bitmap, 96.0f, 96.0f);
    return bitmap;
}

void CSurfaceGdiPlusBitmap::MakeGraphicsOnBitmap() {
    if (m_pBitmap == nullptr) return;
    GpGraphics* graphics = nullptr;
    const GpStatus status = GdipGetImageGraphicsContext(m_pBitmap, &graphics);
    AdoptGraphics(m_graphics, graphics, status);
}

void CSurfaceGdiPlusBitmap::GiveBackDc() {
    if (m_hHeldDc == nullptr) return;
    // The device context can only be returned through the graphics that lent it, so this must run
    // before DeleteGraphics.
    if (m_graphics.hGraphics != nullptr) {
        bKeepStatus(m_graphics, GdipReleaseDC(pGraphicsOf(m_graphics), m_hHeldDc));
    }
    m_hHeldDc = nullptr;
}

CPicture* CSurfaceGdiPlusBitmap::pSnapshotImage() {
    if (!bIsGdiplusType()) return CSurfaceGdiBitmap::pSnapshotImage();
    if (m_pBitmap == nullptr) return nullptr;
    // What GDI drew on a held device context reaches the bitmap when it is given back.
    GiveBackDc();
    // A copy, so that later drawing on the surface leaves the picture as it is: type 5 as 24
    // bits, type 4 in its own 32-bit ARGB.
    return pNewGdiplusSnapshot(
        pGetOwner(), m_pBitmap,
        nGetType() == 5 ? EGdiplusCopyKind::kRgb24 : EGdiplusCopyKind::kOwnFormat, m_dScale);
}

CPicture* CSurfaceGdiPlusBitmap::pNewCompatibleImage() {
    return pNewGdiplusPicture(pGetOwner());
}

SIZE* CSurfaceGdiPlusBitmap::GetPixelSize(SIZE* out) {
    if (!bIsGdiplusType()) return CSurfaceGdiBitmap::GetPixelSize(out);
    if (out == nullptr) return out;
    UINT width = 0;
    UINT height = 0;
    // Without a bitmap both stay 0, and the answer is {0, 0}.
    if (m_pBitmap != nullptr) {
        GdipGetImageWidth(m_pBitmap, &width);
        GdipGetImageHeight(m_pBitmap, &height);
    }
    *out = SIZE{static_cast<LONG>(width), static_cast<LONG>(height)};
    return out;
}

bool CSurfaceGdiPlusBitmap::bCanDrawImage(CPicture* picture) {
    return picture != nullptr;
}

void CSurfaceGdiPlusBitmap::SetScale(double scale) {
    if (bApplyGraphicsScale(m_graphics, m_dScale, scale)) m_dScale = scale;
}

bool CSurfaceGdiPlusBitmap::bRecreateBitmap() {
    if (m_pBitmap == nullptr) return false;
    UINT width = 0;
    UINT height = 0;
    PixelFormat format = PixelFormat32bppARGB;
    GdipGetImageWidth(m_pBitmap, &width);
    GdipGetImageHeight(m_pBitmap, &height);
    GdipGetImagePixelFormat(m_pBitmap, &format);
    // Made before anything is torn down, so a failure leaves the surface as it was, with its
    // pixels.
    GpBitmap* replacement =
        pMakeBitmap(static_cast<int32_t>(width), static_cast<int32_t>(height), format);
    // The old bitmap stays when no new one can be made.
    if (replacement == nullptr) return false;
    GiveBackDc();
    DeleteGraphics(m_graphics);
    GdipDisposeImage(m_pBitmap);
    m_pBitmap = replacement;
    MakeGraphicsOnBitmap();
    // The new graphics keeps drawing at the surface's scale.
    const double scale = m_dScale;
    // The new graphics starts unscaled. SetScale skips a scale equal to the stored one, so with
    // 2.0 still stored the graphics would stay at 1; after the reset, 2.0 is seen as a change and
    // applied.
    m_dScale = 1.0;
    SetScale(scale);
    return true;
}

int32_t CSurfaceGdiPlusBitmap::nGetBitsPerPixel() {
    if (!bIsGdiplusType()) return CSurfaceGdiBitmap::nGetBitsPerPixel();
    PixelFormat format = 0;
    if (m_pBitmap == nullptr || GdipGetImagePixelFormat(m_pBitmap, &format) != Ok) return 32;
    // Bits 8 to 15 of a GDI+ pixel format hold its depth: 0x20 is 32 for ARGB, 0x18 is 24 for RGB.
    return (format >> 8) & 0xFF;
}

bool CSurfaceGdiPlusBitmap::bHasAlpha() {
    return bIsGdiplusType() ? true : CSurfaceGdiBitmap::bHasAlpha();
}

HBITMAP CSurfaceGdiPlusBitmap::hDetachBitmap() {
    // A GDI+ bitmap has no GDI bitmap handle to hand out, so types 4 and 5 answer null.
    return bIsGdiplusType() ? nullptr : CSurfaceGdiBitmap::hDetachBitmap();
}

void CSurfaceGdiPlusBitmap::ReattachBitmap() {
    if (!bIsGdiplusType()) CSurfaceGdiBitmap::ReattachBitmap();
}

void* CSurfaceGdiPlusBitmap::pGetBits() {
    return bIsGdiplusType() ? nullptr : CSurfaceGdiBitmap::pGetBits();
}

HDC CSurfaceGdiPlusBitmap::hGetDC() {
    if (!bIsGdiplusType()) return CSurfaceGdiBitmap::hGetDC();
    // GDI+ refuses a second GdipGetDC while the first is out, so repeated calls share one device
    // context. They are not counted: the first matching ReleaseDC ends it for all holders.
    if (m_hHeldDc != nullptr) return m_hHeldDc;
    if (m_graphics.hGraphics == nullptr) return nullptr;
    HDC dc = nullptr;
    if (bKeepStatus(m_graphics, GdipGetDC(pGraphicsOf(m_graphics), &dc))) m_hHeldDc = dc;
    return m_hHeldDc;
}

void CSurfaceGdiPlusBitmap::ReleaseDC(HDC dc) {
    if (!bIsGdiplusType()) return CSurfaceGdiBitmap::ReleaseDC(dc);
    // A device context other than the held one is ignored, so a late or repeated release does no
    // harm.
    if (dc != nullptr && dc == m_hHeldDc) GiveBackDc();
}

CGraphicsHolder* CSurfaceGdiPlusBitmap::pGetGraphics() {
    // Answers the graphics even while its device context is held; GDI+ calls on it then fail as
    // busy, which bIsDcHeld lets a caller find out beforehand.
    return m_graphics.hGraphics != nullptr ? &m_graphics : nullptr;
}

void CSurfaceGdiPlusBitmap::FillRegion(HRGN region, const CDrawBrush* brush) {
    FillGdipRegion(pGetGraphics(), region, brush);
}
