/*
 * Keeps an image's content in up to three linked forms: a picture, a context to draw on, and an
 * effects object working on the picture's pixels. Each is made on demand: EnsureContext paints the
 * picture into a new context, GetPicture snapshots the context, and pGetEffects and pLockPixels
 * build effects from the picture. m_bPictureStale marks a context newer than the picture,
 * m_bPixelsChanged a picture newer than the context. A pixel lock must end before its effects go,
 * and the effects before their picture. The pointers these methods return are borrowed and last
 * only until the content is replaced.
 */
#include "component/image_type/zep_image_type.h"

#include <algorithm>
#include <new>

#include "component/image_type/image_bitmap_context.h"
#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/model/draw_brush.h"
#include "draw/picture.h"
#include "foundation/drawing_errors.h"
#include "foundation/module_def.h"
#include "foundation/xerror.h"
#include "image/library/main_image_library.h"

IVMTypeObject* gpImageTypeId = nullptr;

CZEPImage::CZEPImage(IVMContext* owner)
    : m_pixelSink(this), m_secondEx(this), m_sourceLink(this), m_pOwner(owner) {
    // Starts as black with opacity 0, that is, transparent. The allocation can fail, and a
    // constructor cannot return that, so pCreate checks the member afterwards.
    m_pBackground = pNewPooledObject<CZEPCouleur>(EPooledType::kCouleur, uint8_t{0}, uint8_t{0},
                                                  uint8_t{0}, uint8_t{0});
}

CZEPImage::~CZEPImage() {
    // Has to come first: Clear still uses the background object, and it gives a held device
    // context back while the draw context exists.
    Clear();
    SetDrawAttributes(nullptr);
    if (m_pBackground != nullptr) m_pBackground->Release();
}

CZEPImage* CZEPImage::pCreate(IVMContext* owner) {
    auto* image = new (std::nothrow) CZEPImage(owner);
    if (image != nullptr && image->m_pBackground == nullptr) {
        image->DeletingDestructor(1);
        return nullptr;
    }
    return image;
}

// Bit 0 decides whether the memory is freed as well. Without it only the destructor runs and the
// storage stays with the caller.
int32_t CZEPImage::DeletingDestructor(uint32_t flags) {
    if ((flags & 1) != 0) {
        delete this;
    } else {
        this->~CZEPImage();
    }
    return 0;
}

// ---- Content ----

void CZEPImage::UnlockPixels() {
    if (!m_bPixelsLocked) return;
    m_bPixelsLocked = false;
    if (m_effects) m_effects->Unlock();
}

// Resets the size and the background too, so callers that want to keep them must save them first,
// as EnsureContext does. The scale survives; ResetValue is the one that sets it back to 1.0.
void CZEPImage::Clear() {
    UnlockPixels();
    m_effects.Reset();
    m_picture.Reset();
    m_bArgbSnapshot = false;
    if (m_hDC != nullptr) EndDrawing(0);  // the device context goes back before its context
    m_context.Reset();
    m_nWidth = -1;
    m_nHeight = -1;
    m_bPictureStale = false;
    m_bPixelsChanged = false;
    if (m_pBackground != nullptr) m_pBackground->Set(nullptr, nullptr, 0, 0);
}

void CZEPImage::ResetValue() {
    Clear();
    m_dScale = 1.0;
}

// Takes over the caller's reference without adding one. The context, its flags and m_dScale are
// left alone, so a caller replacing the whole content calls Clear first.
void CZEPImage::TakePicture(CPicture* picture) {
    // An effects object lives on its picture's pixels: it goes first.
    UnlockPixels();
    m_effects.Reset();
    m_picture.Reset(picture);
    m_bArgbSnapshot = false;
    m_nWidth = picture != nullptr ? picture->nGetWidth() : -1;
    m_nHeight = picture != nullptr ? picture->nGetHeight() : -1;
}

CPicture* CZEPImage::GetPicture() {
    UnlockPixels();
    // An image with only a requested size gets its context here, so that it can be read as a blank
    // picture.
    if (!m_picture && !m_context && m_nWidth > 0 && m_nHeight > 0) EnsureContext(nullptr);
    if (m_context && (!m_picture || m_bPictureStale)) {
        m_effects.Reset();
        m_picture.Reset();
        TCountedRef<IDrawSurface> surface(m_context->pGetSurface());
        if (surface) {
            const bool rendering = m_context->bIsRendering();
            // A drawing in progress is ended for the snapshot and resumed afterwards, so the
            // caller's drawing state is unchanged.
            if (rendering) m_context->EndRendering();
            m_picture.Reset(surface->pSnapshotImage());
            m_bArgbSnapshot = m_picture && surface->nGetBitsPerPixel() == 32;
            if (rendering) m_context->BeginRendering();
        }
        m_bPictureStale = false;
    }
    return m_picture.Get();
}

void CZEPImage::PaintIntoContext(CPicture* picture, int32_t width, int32_t height) {
    const CIntRect rect{0, 0, width, height};
    // Rendering is started and ended here only if it was not already running; a caller in the
    // middle of drawing stays in that state.
    const bool rendering = m_context->bIsRendering();
    if (!rendering) m_context->BeginRendering();
    m_context->PaintImageInRect(picture, &rect);
    if (!rendering) m_context->EndRendering();
}

// Builds a new context on each call, even if one exists, and carries the old content over. Without
// a complete size it returns false and changes nothing.
bool CZEPImage::EnsureContext(CXError* error) {
    if (m_nWidth < 0 || m_nHeight < 0) return false;
    const int32_t width = m_nWidth;
    const int32_t height = m_nHeight;
    uint32_t colour = 0;
    int32_t opacity = 0;
    if (m_pBackground != nullptr) m_pBackground->Get(nullptr, nullptr, &colour, &opacity);
    TCountedRef<CPicture> previous;
    // The test stops GetPicture from calling back into this method when the image has only a size.
    // The share keeps the picture alive through the Clear below.
    if (m_picture || m_context) previous = TCountedRef<CPicture>::Share(GetPicture());
    const bool argbSnapshot = m_bArgbSnapshot;

    Clear();
    m_nWidth = width;
    m_nHeight = height;
    if (m_pBackground != nullptr) m_pBackground->Set(nullptr, nullptr, colour, opacity);
    // By now the old content is gone: a size such as 0 by 50 leaves an image with that size and
    // nothing in it, and no error is set.
    if (int64_t{width} * int64_t{height} == 0) return false;

    m_bPictureStale = true;
    m_context.Reset(pNewImageBitmapContext(width, height, opacity == 255));
    if (!m_context) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorSurfaceNotMade, width, height);
        return false;
    }
    if (opacity != 0) {
        const ColourValue fill(colour & 0x00FFFFFF);
        CDrawBrush brush(&fill);
        brush.nAlpha = static_cast<uint8_t>(opacity);
        const CIntRect rect{0, 0, width, height};
        m_context->DrawRectFilled(&brush, nullptr, &rect);
    }
    if (previous) {
        // The rectangle is limited to the smaller size in each direction: a 300 by 200 picture in
        // a 200 by 250 context is painted into 200 by 200.
        PaintIntoContext(previous.Get(), std::min(width, previous->nGetWidth()),
                         std::min(height, previous->nGetHeight()));
        // A context that shows just the picture leaves it the image's picture until something
        // is drawn: reading pixels must not turn a loaded picture into a snapshot of another
        // depth and kind.
        if (opacity == 0 && previous->nGetWidth() == width && previous->nGetHeight() == height) {
            m_picture = std::move(previous);
            m_bArgbSnapshot = argbSnapshot;
            m_bPictureStale = false;
        }
    }
    TCountedRef<IDrawSurface> surface(m_context->pGetSurface());
    if (surface) surface->SetScale(m_dScale);
    return true;
}

IDrawContext* CZEPImage::GetDrawContext(CXError* error) {
    if (!m_context && !EnsureContext(error)) return nullptr;
    if (!m_context) return nullptr;
    UnlockPixels();
    // Pixel edits exist only in the picture. Without this step the next snapshot of the context
    // would lose them.
    if (m_bPixelsChanged && m_picture) {
        PaintIntoContext(m_picture.Get(), m_picture->nGetWidth(), m_picture->nGetHeight());
        m_bPixelsChanged = false;
    }
    return m_context.Get();
}

void CZEPImage::WidenPalettedPicture(CPicture* picture) {
    // Effects work on 24 and 32 bits: a picture of 1, 4 or 8 bits is first redrawn in 32 bits,
    // so that its palette's colours and alpha are what the effects read.
    if (picture->nGetBitsPerPixel(0) >= 24) return;
    const SIZE size{picture->nGetWidth(), picture->nGetHeight()};
    // Without a context of its own a passing one is drawn on: a plain rendering of a paletted
    // picture is 24 bits, which would lose the palette's alpha.
    TCountedRef<IDrawContext> passing;
    if (!m_context) passing.Reset(pNewImageBitmapContext(size.cx, size.cy, false));
    IDrawContext* context = m_context ? m_context.Get() : passing.Get();
    CPicture* converted = context != nullptr ? picture->pToBitmapPicture(context, &size, 2, 0)
                                             : picture->pRenderToBitmap(0);
    if (converted != nullptr) {
        // This replaces m_picture and can destroy the picture passed in, so callers must go on
        // with m_picture and not with their old pointer. If the conversion fails, the paletted
        // picture stays.
        TakePicture(converted);
        m_dScale = converted->dGetScale();
    }
}

CBitmapEffects* CZEPImage::pGetEffects() {
    // Called before the cached effects are looked at: it ends a pixel lock and drops effects that
    // belong to a stale picture.
    CPicture* picture = GetPicture();
    if (m_effects) return m_effects.Get();
    if (picture == nullptr) return nullptr;
    WidenPalettedPicture(picture);
    m_effects.Reset(m_picture->pCreateBitmapEffects(nullptr, 0, nullptr));
    return m_effects.Get();
}

CBitmapEffects* CZEPImage::pLockPixels() {
    // Makes a run of pixel accesses cheap: the lock stays on between calls until GetPicture,
    // GetDrawContext, TakePicture or Clear ends it.
    if (m_bPixelsLocked) return m_effects.Get();
    CPicture* picture = GetPicture();
    if (!m_effects) {
        if (picture == nullptr) return nullptr;
        WidenPalettedPicture(picture);
        m_effects.Reset(m_picture->pCreateBitmapEffects(nullptr, 0, nullptr));
        if (!m_effects) return nullptr;
    }
    // If locking fails the effects object stays cached, and the next call tries the lock again.
    if (m_effects->pLock() == nullptr) return nullptr;
    m_bPixelsLocked = true;
    return m_effects.Get();
}

void CZEPImage::CopyFrom(CZEPImage& source) {
    // Copying onto itself would otherwise clear the very content to be copied.
    if (&source == this) return;
    Clear();
    // The source can change as well: with only a requested size it gets its context here. Its
    // scale and background are not copied.
    if (!source.m_picture && !source.m_context) source.EnsureContext(nullptr);
    if (!source.m_picture && !source.m_context) return;
    CPicture* picture = source.GetPicture();  // ends the source's lock
    if (picture == nullptr) return;
    TakePicture(picture->pGetBitmap(0));
    if (m_picture) {
        m_nWidth = picture->nGetWidth();
        m_nHeight = picture->nGetHeight();
    }
}

bool CZEPImage::bSetPixels(const void* pixels, int32_t pixelType, int32_t width, int32_t height,
                           CXError* error) {
    // The old content is dropped before anything is checked, so a failed call leaves the image
    // empty.
    Clear();
    if (pixels == nullptr) return false;
    CDrawServices services(pMainImageLibrary());
    TCountedRef<CPicture> proxy(services.pNewImageProxy(m_context.Get(), 1, nullptr));
    if (!proxy) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorSurfaceNotMade, width, height);
        return false;
    }
    const SIZE size{width, height};
    if (!proxy->bSetPixels(pixels, pixelType, &size, -1, 0, error)) return false;
    TakePicture(proxy.pDetach());
    return true;
}
