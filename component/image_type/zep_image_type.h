// CZEPImage: the language's Image value and, through IZEPImage, a drawing destination. At any
// moment it holds a picture (loaded, set from pixels, or snapped from its drawing surface), a
// drawing context on an offscreen bitmap made on demand for the requested size and background,
// or both; while pixels are read or written one bitmap-effects object works on the picture.
//
// Three flags keep picture and context in step: picture-stale (the context was drawn on, the
// picture must be snapped again), pixels-changed (the effects object changed the picture, which
// must be painted into the context before the next drawing) and pixels-locked (the effects
// object's pixels are locked for a run of reads and writes). Reading the picture ends a lock and
// snaps a stale context; drawing ends a lock and paints a changed picture first.
//
// Used by one thread at a time; only the reference count is atomic.
#pragma once

#include <cstdint>

#include "component/image_type/counted_ref.h"
#include "component/image_type/image_data_source_link.h"
#include "component/image_type/image_second_ex.h"
#include "component/image_type/pixel_colour_sink.h"
#include "vm/couleur_type.h"
#include "vm/protocol/vm_indexed.h"
#include "vm/protocol/zep_image_host.h"
#include "vm/protocol/zep_image_pixels.h"
#include "vm/zep_image.h"
#include "vm/zep_object.h"

class CBitmapEffects;
class CPicture;
class CVMValue;
class CXDataSource;
class IDrawContext;
class IVMContext;

// The id the VM gave the Image type (null until it registers it).
extern IVMTypeObject* gpImageTypeId;

// The Image's own interface as the object model sees it: IZEPImagePixels, and after its slots
// the two operations the shared bodies of the object model expect of a type's interface.
class CImagePixelsInterface : public IZEPImagePixels {
public:
    virtual IVMObject* pGetVMObject() = 0;
    virtual IVMObjectEx* pGetMainEx() = 0;

protected:
    ~CImagePixelsInterface() = default;
};

class CZEPImage final : public TZEPObject<CZEPImage, CImagePixelsInterface>,
                        public IZEPImage,
                        public IZEPImageHost,
                        public IVMIndexed {
public:
    // Load flags of bLoad.
    static constexpr uint32_t kLoadMayRedraw = 0x1;  // a picture without pixels may be redrawn
    static constexpr uint32_t kLoadKeepFirst = 0x2;  // the first successful load is kept

    // Empty; `owner` is the call context of the function that made the image (or null).
    explicit CZEPImage(IVMContext* owner);
    ~CZEPImage();

    // A new empty image with one reference, or null when there is no memory.
    static CZEPImage* pCreate(IVMContext* owner);
    static IVMTypeObject* pTypeId() { return gpImageTypeId; }

    // ---- Content ----
    // Drops effects object, picture and context: requested size -1, flags cleared, background
    // transparent black.
    void Clear();
    // The current picture, snapped from the context when stale (no reference added), or null.
    CPicture* GetPicture();
    // Makes a context of the requested size (both must be set) with the background, and paints
    // the current picture into it. False when no context could be made (610011 into `error`).
    bool EnsureContext(CXError* error);
    // The context, made when there is none, with a changed picture painted into it first; no
    // reference added. Null when none could be made.
    IDrawContext* GetDrawContext(CXError* error);
    // The effects object on the current picture, made when there is none; its pixels unlocked.
    CBitmapEffects* pGetEffects();
    // The effects object with its pixels locked, or null (no picture, or the picture refuses).
    CBitmapEffects* pLockPixels();

    // Reset of the type descriptor: empty, scale 1.0.
    void ResetValue();
    // Keeps a bitmap copy of the source's picture with its size; the scale is not copied.
    void CopyFrom(CZEPImage& source);
    void CopyValue(CZEPImage& source) { CopyFrom(source); }
    using TZEPObject::CopyFrom;

    // Takes width x height pixels of `pixelType` through a new picture proxy.
    bool bSetPixels(const void* pixels, int32_t pixelType, int32_t width, int32_t height,
                    CXError* error);
    // A new image (one reference) holding the part {x, y, width, height} times the scale; an
    // empty one with the reason in `error` when the part cannot be copied.
    CZEPImage* pCropCopy(CXError* error, int32_t x, int32_t y, int32_t width, int32_t height);
    void DrawBorder(CXError* error, uint32_t colour, int32_t width, bool flag);
    void PaintNearColour(CXError* error, uint32_t colour, double percentage);
    void DrawShadow(CXError* error, uint32_t colour, bool flag, double opacityPercentage);
    // Loads the image from a VM value (file name, image data, buffer or data-source record).
    bool bLoad(IVMContext* owner, const CVMValue& source, uint32_t flags, int32_t width,
               int32_t height, CXError* error);

    // ---- Properties ----
    bool bHasContent();
    // The picture's height or width; -1 with 610002 without one.
    int32_t nGetPictureHeight(CXError* error);
    int32_t nGetPictureWidth(CXError* error);
    // The requested size; a context is made once both are set.
    void SetRequestedHeight(int32_t height, CXError* error);
    void SetRequestedWidth(int32_t width, CXError* error);
    // -1 with 610002 without picture.
    int32_t nGetBitsPerPixel(CXError* error);
    // 0 with 610002 without picture.
    bool bHasAlpha(CXError* error);
    // A new data-source record (one reference) whose source is this image.
    CXDataSource* pNewDataSource();
    // Loads from a data-source record (property 0x8E's setter).
    void LoadFromDataSource(CXDataSource* source, CXError* error);
    CZEPCouleur* pGetBackgroundAddRef();
    double dGetImageScale() const { return m_dScale; }
    // Non-finite or non-positive scales are refused.
    void SetImageScale(double scale);

    // ---- Interfaces with a reference added ----
    IZEPImagePixels* pGetPixelsAddRef();
    IVMIndexed* pGetIndexedAddRef();
    IZEPImage* pGetDestinationAddRef();
    IVMObjectEx* pGetSecondEx() { return &m_secondEx; }

    // ---- The pixel-colour sink ----
    void OnPixelColourChanged(int32_t x, int32_t y, uint32_t colour, int32_t opacity);

    // ---- Primary interface ----
    int32_t DeletingDestructor(uint32_t flags) override;
    int32_t nGetObjectSize() override { return static_cast<int32_t>(sizeof(CZEPImage)); }

    // ---- Shared by every interface ----
    int32_t AddRef() override { return nAddRefObject(); }
    int32_t Release() override { return nReleaseObject(); }
    void* pGetMain() override {
        AddRef();
        return pGetObjectPointer();
    }
    void* pGetTypeInterface() override { return nullptr; }

    // ---- IVMObjectEx slot 41 ----
    IZEPImage* pGetDestination() override { return pGetDestinationAddRef(); }

    // ---- IZEPImage ----
    void Destroy(int32_t flags) override { DeletingDestructor(static_cast<uint32_t>(flags)); }
    IDrawContext* pGetDrawContextDefault(uint32_t flags, int32_t bitsPerPixel) override {
        return pGetDrawContext(flags, bitsPerPixel, nullptr);
    }
    CBitmapEffects* pGetBitmapEffects() override;
    void SetPicture(CPicture* picture) override;
    void Invalidate(const void* rect, BOOL erase) override;
    int32_t nGetWidth() override;
    int32_t nGetHeight() override;
    IDrawAttributes* pGetDrawAttributes() override { return m_pDrawAttributes; }
    void SetDrawAttributes(IDrawAttributes* attributes) override;
    HDC hGetDC(uint32_t flags, int32_t bitsPerPixel) override;
    void EndDrawing(int32_t flag) override;
    BOOL bIsBitmap() override { return TRUE; }
    BOOL bKeepsAlpha() override;
    CPicture* pGetPicture(int32_t request, int32_t bitsPerPixel, uint32_t background) override;
    BOOL bGetBackgroundColour(uint32_t* colour, int32_t* opacity) override;
    BOOL bSaveToBuffer(CXBlob* out) override;
    double dGetScale() override;
    IZEPImageHost* pGetHost() override;
    CPicture* pGetSourcePicture() override;
    IDrawContext* pGetDrawContext(uint32_t flags, int32_t bitsPerPixel, CXError* error) override;

    // ---- IZEPImagePixels ----
    int32_t nGetPixelWidth(STPropertyContext* context, CXError* error) override;
    int32_t nGetPixelHeight(STPropertyContext* context, CXError* error) override;
    IVMObjectEx* pGetPixelColour(int32_t x, int32_t y, intptr_t reserved, CXError* error) override;
    int32_t nGetPixelChannel(int32_t x, int32_t y, int32_t channel, IVMValueSlot* value,
                             intptr_t reserved, CXError* error) override;
    int32_t nSetPixelChannel(int32_t x, int32_t y, int32_t channel, IVMValueSlot* value,
                             intptr_t reserved, CXError* error) override;

    // ---- IZEPImageHost ----
    void Refresh() override;
    int32_t bGetSize(SIZE* size) override;
    void SetHost(IZEPDisplayHost* host) override;
    IDrawContext* pGetHostDrawContext() override;
    void GetTypeName(CXString* out) override;

    // ---- IVMIndexed ----
    int32_t nHasValue(const STVMValueRecord* number, uint8_t* has) override;
    int32_t nGetValue(const STVMValueRecord* number, IVMValueSlot* out, intptr_t reserved,
                      CXError* error) override;
    IVMEnumerator* pEnumerate(intptr_t reserved, CXError* error) override;
    int32_t nSetValue(const STVMValueRecord* number, const STVMValueRecord* value,
                      intptr_t reserved, CXError* error) override;
    // The value of `number` into `out`; 0 or 0x80000001 with the reason in error.
    int32_t nGetValueByNumber(int32_t number, IVMValueSlot* out, CXError* error);
    int32_t nSetValueByNumber(int32_t number, const STVMValueRecord* value, CXError* error);

private:
    // Requested sizes other than these refuse a context: -1 (none) and 0 .. INT32_MAX.
    static bool bIsRequestableSize(int32_t size) { return size >= -1; }
    void SetRequestedSize(int32_t width, int32_t height, CXError* error);
    // Ends the effects object's lock when it is locked.
    void UnlockPixels();
    // Takes `picture` (a reference the caller hands over) as the image's picture with its size
    // and scale.
    void TakePicture(CPicture* picture);
    // Paints the picture into the context at {0, 0, width, height}.
    void PaintIntoContext(CPicture* picture, int32_t width, int32_t height);
    // A picture below 24 bits redrawn in 32 bits as the image's picture; others stay.
    void WidenPalettedPicture(CPicture* picture);
    // Common part of the three pixel effects: the effects object or 610002.
    CBitmapEffects* pEffectsOrError(CXError* error);
    // Checks (x, y) against the current picture; 0 or an out-of-range answer.
    int32_t nCheckPixel(int32_t x, int32_t y);
    // One load attempt (mode 1 or 0).
    bool bLoadAttempt(IVMContext* owner, const CVMValue& source, int32_t mode, uint32_t* flags,
                      int32_t width, int32_t height, CXError* error);
    // A loaded picture becomes the image's picture (steps after a successful load).
    bool bAdoptLoaded(TCountedRef<CPicture>& loaded, uint32_t flags, int32_t width, int32_t height,
                      CXError* error);

    CImagePixelSink m_pixelSink;
    CImageSecondEx m_secondEx;
    CImageDataSourceLink m_sourceLink;
    TCountedRef<IDrawContext> m_context;
    TCountedRef<CPicture> m_picture;
    TCountedRef<CBitmapEffects> m_effects;
    bool m_bPixelsLocked = false;
    bool m_bPictureStale = false;
    bool m_bPixelsChanged = false;
    // The picture is a snapshot of the image's own 32-bit bitmap: an ARGB drawing, which keeps
    // its alpha although the snapshot is an image-library picture.
    bool m_bArgbSnapshot = false;
    int32_t m_nWidth = -1;
    int32_t m_nHeight = -1;
    CZEPCouleur* m_pBackground = nullptr;  // one reference
    IDrawAttributes* m_pDrawAttributes = nullptr;
    IZEPDisplayHost* m_pHost = nullptr;
    IVMContext* m_pOwner = nullptr;
    HDC m_hDC = nullptr;
    double m_dScale = 1.0;
};

// The image behind an IVMObject; null for null or, once the type is registered, for an object
// of another type.
CZEPImage* pImageOf(IVMObject* object);
// The image behind the object a property or member stub receives.
inline CZEPImage* pImageOfObject(CZEPObject* object) {
    return static_cast<CZEPImage*>(object);
}
