/*
 * Owns a memory device context and its bitmap, made with the help of a briefly borrowed screen
 * device context, and draws through them. A snapshot detaches the bitmap, copies it into a picture
 * and attaches it again; between those steps drawing does not reach the bitmap.
 */
#include "draw/gdi/surface_gdi_bitmap.h"

#include "draw/gdi/surface_dc.h"
#include "draw/picture_factories.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

// The bits per pixel CMemoryDc is asked for: 0 makes a screen-compatible bitmap.
int32_t nBitsForType(HDC screen, int32_t type) {
    switch (type) {
        case 1:
            return 24;
        case 2:
            return 32;
        case 3:
            // The depth is the product of both values: 1 plane of 32 bits gives 32.
            return GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
        default:
            return 0;
    }
}

}  // namespace

CSurfaceGdiBitmap::CSurfaceGdiBitmap(CImageLibrary* owner, const SIZE* size, int32_t type)
    : CDrawSurface(owner), m_nType(type), m_bAlpha(type == 2) {
    if (size == nullptr || size->cx <= 0 || size->cy <= 0) return;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return;
    if (!m_bitmap.bCreate(screen, size->cx, size->cy, nBitsForType(screen, type), 0)) {
        // Gives up whatever a partly failed creation left behind, so later calls do not meet half
        // a bitmap.
        m_bitmap.Destroy();
    }
    ::ReleaseDC(nullptr, screen);
}

SIZE* CSurfaceGdiBitmap::GetPixelSize(SIZE* out) {
    if (out) *out = SIZE{m_bitmap.nWidth, m_bitmap.nHeight};
    return out;
}

bool CSurfaceGdiBitmap::bCanDrawImage(CPicture* picture) {
    return bGdiSurfaceCanDraw(picture);
}

void CSurfaceGdiBitmap::SetScale(double scale) {
    if (bApplyDcScale(m_bitmap.hDc, m_dScale, scale)) m_dScale = scale;
}

CPicture* CSurfaceGdiBitmap::pSnapshotImage() {
    // The bitmap is read while no device context holds it.
    HBITMAP bitmap = hDetachBitmap();
    // A null result means nothing was deselected, so there is nothing to reattach on this path.
    if (bitmap == nullptr) return nullptr;
    CPicture* picture = pNewPictureFromBitmap(pGetOwner(), bitmap, m_bAlpha);
    ReattachBitmap();
    return picture;
}

CPicture* CSurfaceGdiBitmap::pNewCompatibleImage() {
    return pNewLibraryPicture(pGetOwner());
}

HBITMAP CSurfaceGdiBitmap::hDetachBitmap() {
    if (m_bitmap.hDc == nullptr || m_bitmap.hBitmap == nullptr) return nullptr;
    // Selecting the previous bitmap back is how GDI releases ours; the handle returned still
    // belongs to this surface, and the caller must pair the call with ReattachBitmap.
    SelectObject(m_bitmap.hDc, m_bitmap.hOldBitmap);
    return m_bitmap.hBitmap;
}

void CSurfaceGdiBitmap::ReattachBitmap() {
    if (m_bitmap.hDc == nullptr || m_bitmap.hBitmap == nullptr) return;
    SelectObject(m_bitmap.hDc, m_bitmap.hBitmap);
}
