/*
 * Adapts a caller's device context to the surface interface. Size and colour depth are read
 * together on first demand and kept, with -1 meaning not read yet; replacing the device context
 * sets them back to -1, so the next query asks the new one.
 */
#include "draw/gdi/surface_dc.h"

#include <cmath>
#include <string_view>

#include "draw/picture.h"
#include "draw/picture_factories.h"
#include "platform/win32/gdi.h"

bool bApplyDcScale(HDC dc, double current, double scale) {
    // Scales closer than 1e-5 count as equal: going from 1.0 to 1.000001 leaves the transform
    // alone and returns false, so the surface keeps its recorded scale.
    if (dc == nullptr || std::fabs(current - scale) < 1e-5) return false;
    const float s = static_cast<float>(scale);
    const XFORM transform{s, 0.0f, 0.0f, s, 0.0f, 0.0f};
    // A world transform needs the advanced graphics mode.
    SetGraphicsMode(dc, GM_ADVANCED);
    SetWorldTransform(dc, &transform);
    return true;
}

CSurfaceDc::CSurfaceDc(CImageLibrary* owner, HDC dc) : CDrawSurface(owner), m_hDc(dc) {}

void CSurfaceDc::ReadDeviceCaps() {
    if (m_hDc == nullptr || m_nWidth != -1) return;
    m_nWidth = GetDeviceCaps(m_hDc, HORZRES);
    m_nHeight = GetDeviceCaps(m_hDc, VERTRES);
    m_nBitsPerPixel = GetDeviceCaps(m_hDc, BITSPIXEL);
}

SIZE* CSurfaceDc::GetPixelSize(SIZE* out) {
    ReadDeviceCaps();
    // The width is still -1 only when there was no device context to ask, so the base class
    // answers.
    if (m_nWidth == -1) return CDrawSurface::GetPixelSize(out);
    if (out) *out = SIZE{m_nWidth, m_nHeight};
    return out;
}

int32_t CSurfaceDc::nGetBitsPerPixel() {
    ReadDeviceCaps();
    return m_nBitsPerPixel;
}

bool bGdiSurfaceCanDraw(CPicture* picture) {
    if (picture == nullptr) return false;
    if (picture->pGetImageFacade() != nullptr) return true;
    const LPCWSTR format = picture->pGetFormatName();
    // Without a facade only this exact, case-sensitive format name passes.
    return format != nullptr && std::u16string_view(format) == u"SVG";
}

bool CSurfaceDc::bCanDrawImage(CPicture* picture) {
    return bGdiSurfaceCanDraw(picture);
}

void CSurfaceDc::SetScale(double scale) {
    if (bApplyDcScale(m_hDc, m_dScale, scale)) m_dScale = scale;
}

CPicture* CSurfaceDc::pNewCompatibleImage() {
    return pNewLibraryPicture(pGetOwner());
}

int32_t CSurfaceDc::nGetDpi() {
    return m_hDc != nullptr ? GetDeviceCaps(m_hDc, LOGPIXELSY) : 96;
}

void CSurfaceDc::SetDc(HDC dc, bool) {
    m_hDc = dc;
    // What was read belongs to the previous device context.
    m_nWidth = m_nHeight = m_nBitsPerPixel = -1;
}
