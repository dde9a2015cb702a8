// The Image as a drawing destination (IZEPImage) and as seen by a display host (IZEPImageHost).
#include <cstring>

#include "component/draw_attributes.h"
#include "component/image_type/zep_image_type.h"
#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/draw_surface.h"
#include "draw/gdiplus/surface_gdiplus_bitmap.h"
#include "draw/model/image_draw_params.h"
#include "draw/picture.h"
#include "foundation/mem_block.h"
#include "foundation/vm_links.h"
#include "foundation/xblob.h"
#include "foundation/xstring.h"

namespace {

// VM options under which destinations are drawn at twice their size.
constexpr int32_t kDoubleScaleOptions = 0x9000;

}  // namespace

// The reference is added to the image itself, so whoever holds the destination keeps the whole
// image alive until releasing it.
IZEPImage* CZEPImage::pGetDestinationAddRef() {
    AddRef();
    return static_cast<IZEPImage*>(this);
}

// pGetEffects returns the pointer m_effects holds; this adds a reference for the caller to
// release. Null means there is no picture, or none whose pixels can be worked on.
CBitmapEffects* CZEPImage::pGetBitmapEffects() {
    CBitmapEffects* effects = pGetEffects();
    if (effects != nullptr) effects->AddRef();
    return effects;
}

void CZEPImage::SetPicture(CPicture* picture) {
    // Held across the drop: the caller may hand the image its own picture.
    TCountedRef<CPicture> given = TCountedRef<CPicture>::Share(picture);
    // Clear also resets the size to -1 by -1 and the background to transparent, so a null picture
    // leaves an empty image.
    Clear();
    if (!given) return;
    if (given->pGetWicPicture() != nullptr) {
        // Such pictures are bound to their device: a copy of the pixels is kept instead.
        TCountedRef<CBitmapEffects> effects(given->pCreateBitmapEffects(nullptr, 0, nullptr));
        // When no effects object can be made, nothing is taken and the image stays empty after the
        // Clear above.
        if (effects) TakePicture(effects->pCopy(0));
        return;
    }
    // TakePicture adds no reference of its own, so the one held by given is handed over to it.
    TakePicture(given.pDetach());
}

// Only a mark: the next GetPicture takes a new snapshot of the whole context, whatever the
// rectangle. Without a context there is nothing to snapshot and the held picture stays.
void CZEPImage::Invalidate(const void* /*rect*/, BOOL /*erase*/) {
    m_bPictureStale = true;
}

int32_t CZEPImage::nGetWidth() {
    // Keeps GetPicture from building a context just because a size was requested: such an image
    // reports 0 here. The -1 below means a context exists but gave no snapshot.
    if (!m_picture && !m_context) return 0;
    CPicture* picture = GetPicture();
    return picture != nullptr ? picture->nGetWidth() : -1;
}

int32_t CZEPImage::nGetHeight() {
    if (!m_picture && !m_context) return 0;
    CPicture* picture = GetPicture();
    return picture != nullptr ? picture->nGetHeight() : -1;
}

void CZEPImage::SetDrawAttributes(IDrawAttributes* attributes) {
    // The new object is referenced before the old one is released, so setting the same object
    // again cannot destroy it in between. The destructor passes null to let go of the last one.
    if (attributes != nullptr) attributes->AddRef();
    IDrawAttributes* const previous = m_pDrawAttributes;
    m_pDrawAttributes = attributes;
    if (previous != nullptr) previous->Release();
}

HDC CZEPImage::hGetDC(uint32_t flags, int32_t bitsPerPixel) {
    // Bit 0x10 must be set to get a device context at all; it is taken out before the other flags
    // go to the draw context, so 0x11 is passed on as 0x01.
    if ((flags & 0x10) == 0) return nullptr;
    TCountedRef<IDrawContext> context(pGetDrawContextDefault(flags & ~0x10u, bitsPerPixel));
    if (!context) return nullptr;
    TCountedRef<IDrawSurface> surface(context->pGetSurface());
    if (!surface) return nullptr;
    ISurfaceDc* side = surface->pGetDcSide();
    if (side == nullptr) return nullptr;
    // A GDI+ bitmap's device context goes back to the bitmap after each GDI drawing on it, so
    // the one kept may be gone.
    const auto* bitmap = dynamic_cast<const CSurfaceGdiPlusBitmap*>(side);
    if (bitmap != nullptr && bitmap->hGetHeldDc() != m_hDC) m_hDC = nullptr;
    // The handle is kept in m_hDC, so repeated calls return the same one until EndDrawing, or a
    // Clear that calls it, gives it back.
    if (m_hDC == nullptr) m_hDC = side->hGetDC();
    return m_hDC;
}

void CZEPImage::EndDrawing(int32_t /*flag*/) {
    if (!m_context) return;
    TCountedRef<IDrawSurface> surface(m_context->pGetSurface());
    m_context->EndRendering();
    if (m_hDC != nullptr) {
        ISurfaceDc* side = surface ? surface->pGetDcSide() : nullptr;
        const auto* bitmap = dynamic_cast<const CSurfaceGdiPlusBitmap*>(side);
        // A handle the GDI+ bitmap no longer holds has already gone back, so it is forgotten and
        // not released a second time. For other surfaces the cast gives null and the handle is
        // released here.
        const bool gone = bitmap != nullptr && bitmap->hGetHeldDc() != m_hDC;
        if (side != nullptr && !gone) side->ReleaseDC(m_hDC);
        m_hDC = nullptr;
    }
}

BOOL CZEPImage::bKeepsAlpha() {
    // FALSE only for a held picture that has an image facade and is not a 32-bit snapshot of the
    // context.
    return !m_picture || m_bArgbSnapshot || m_picture->pGetImageFacade() == nullptr ? TRUE : FALSE;
}

// The arguments have no influence: the picture comes back as it is held, in its own depth, with a
// reference for the caller to release.
CPicture* CZEPImage::pGetPicture(int32_t /*request*/, int32_t /*bitsPerPixel*/,
                                 uint32_t /*background*/) {
    return pGetSourcePicture();
}

CPicture* CZEPImage::pGetSourcePicture() {
    CPicture* picture = GetPicture();
    if (picture != nullptr) picture->AddRef();
    return picture;
}

BOOL CZEPImage::bGetBackgroundColour(uint32_t* colour, int32_t* opacity) {
    uint32_t word = 0;
    int32_t alpha = 0;
    // Without a background object the answer is colour 0 with opacity 0, still reported as
    // success. Either output pointer may be null.
    if (m_pBackground != nullptr) m_pBackground->Get(nullptr, nullptr, &word, &alpha);
    if (colour != nullptr) *colour = word;
    if (opacity != nullptr) *opacity = alpha;
    return TRUE;
}

BOOL CZEPImage::bSaveToBuffer(CXBlob* out) {
    if (out == nullptr) return FALSE;
    TCountedRef<CPicture> picture(pGetPicture(0, 0, 0));
    if (!picture) return FALSE;
    CImageDrawParams options;
    options.nKind = picture->nGetSaveKind(1, 1);
    CMemBlock block;
    if (!picture->bSaveToMemory(&block, &options, nullptr)) return FALSE;
    // nAssign answers 0 on success, hence the comparison. The data-source link fills its records
    // through this method.
    return out->nAssign(block.pGetData(), block.nGetSize()) == 0 ? TRUE : FALSE;
}

double CZEPImage::dGetScale() {
    // Either bit is enough, 0x8000 or 0x1000. The answer is independent of m_dScale, the scale of
    // the image's own content.
    return (gnVMOptionFlags & kDoubleScaleOptions) != 0 ? 2.0 : 1.0;
}

IZEPImageHost* CZEPImage::pGetHost() {
    AddRef();
    return static_cast<IZEPImageHost*>(this);
}

IDrawContext* CZEPImage::pGetDrawContext(uint32_t /*flags*/, int32_t /*bitsPerPixel*/,
                                         CXError* error) {
    // The context may be created here from the requested size; the flags and the depth are
    // ignored. Null comes back when no size is set or the bitmap cannot be made.
    IDrawContext* context = GetDrawContext(error);
    if (context != nullptr) context->AddRef();
    return context;
}

// ---- IZEPImageHost ----

void CZEPImage::Refresh() {
    // Holds the image across the host's callback, which may release the last other reference
    // before Invalidate has run.
    AddRef();
    if (m_pHost != nullptr) m_pHost->OnImageChanged(m_pOwner, 0);
    Invalidate(nullptr, FALSE);
    Release();
}

int32_t CZEPImage::bGetSize(SIZE* size) {
    if (size != nullptr) {
        size->cx = nGetWidth();
        size->cy = nGetHeight();
    }
    return 1;
}

void CZEPImage::SetHost(IZEPDisplayHost* host) {
    // Only the step from no host to a host starts over; exchanging one host for another, or taking
    // it away with null, keeps the content.
    if (host != nullptr && m_pHost == nullptr) {
        // A displayed image starts over on an opaque white background.
        const int32_t width = m_nWidth;
        const int32_t height = m_nHeight;
        Clear();
        // Clear has set the size to -1 by -1. Putting it back lets the next GetPicture or
        // GetDrawContext build a context of the requested size, which EnsureContext then fills
        // with the white set below.
        m_nWidth = width;
        m_nHeight = height;
        if (m_pBackground != nullptr) m_pBackground->Set(nullptr, nullptr, 0xFFFFFF, 255);
    }
    m_pHost = host;
}

IDrawContext* CZEPImage::pGetHostDrawContext() {
    return pGetDrawContext(0, 0, nullptr);
}

void CZEPImage::GetTypeName(CXString* out) {
    if (out != nullptr) *out = u"Image";
}

// ---- The second IVMObjectEx ----

int32_t CImageSecondEx::AddRef() {
    // There is no count of its own: references through this second interface and through the image
    // add up in one place, so either keeps both alive.
    return m_pImage->AddRef();
}

int32_t CImageSecondEx::Release() {
    return m_pImage->Release();
}

void* CImageSecondEx::pGetMain() {
    return m_pImage->pGetMain();
}

IVMObject* CImageSecondEx::pGetVMObjectAddRef() {
    return m_pImage->pGetVMObjectAddRef();
}

int32_t CImageSecondEx::bIsSameObject(IVMObjectEx* other) {
    return m_pImage->bIsSameObject(other);
}

IZEPImage* CImageSecondEx::pGetDestination() {
    // The destination arrives with a reference added, which the caller has to release.
    return m_pImage->pGetDestinationAddRef();
}

intptr_t CImageSecondEx::ExSlot42() {
    return reinterpret_cast<intptr_t>(m_pImage->pGetIndexedAddRef());
}
