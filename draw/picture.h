// CPicture: a picture of the drawing layer, what the drawing contexts draw and the Image value
// holds: a raster picture over an image of the image library, a GDI+ or WIC picture, a frame
// picture, the picture proxy or a vector picture. One set of virtual operations, in slot order
// (other modules reach them by slot); the defaults of the root answer "cannot" (false, null,
// 0), except where a line says otherwise, and each picture class replaces what it offers.
//
// Reference counted with an atomic count. A picture answered "new" carries one reference that
// belongs to the caller. Used by one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>

#include "draw/model/rects.h"
#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

class CBitmapEffects;
class CDrawParams;
class CFrameList;
class CImageAnimation;
class CImageDrawParams;
class CImageLibrary;
class CMemBlock;
class CPictureFrame;
class CStreamHolder;
class CVMValue;
class CXDataSource;
class CXError;
class CXGrowArray;
class CXString;
class IDataContainer;
class IDrawContext;
class IImageFacade;
class IPixelLock;
class IPreparedBitmap;
class IVMLoader;
struct GpImage;

// {data, byte count}: a block of bytes handed to bLoadFromMemory.
struct STMemoryBytes {
    const void* pData;
    size_t nSize;
};

class CPicture {
public:
    explicit CPicture(CImageLibrary* owner) : m_pOwner(owner) {}
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    // ---- Virtual operations, in slot order.
    virtual int32_t AddRef();   // 0: the new count
    virtual int32_t Release();  // 1: the new count; at 0 the picture deletes itself
    virtual bool bSaveToFile(LPCWSTR name, const CImageDrawParams* options, CXError* error);  // 2
    // 3: the picture, in the format nGetSaveKind (1, 1) names, as the whole block of the
    // container named by the two names.
    virtual bool bSaveToDataBlock(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                                  CXError* error);
    // 4: the picture in the options' format (0 BMP, 1 PNG, 3 JPEG, 4 GIF, 5 ICO, 6 TIFF).
    virtual bool bSaveToStream(CStreamHolder* stream, const CImageDrawParams* options,
                               CXError* error);
    virtual bool bSaveRendered(CStreamHolder* stream, const CImageDrawParams* options,
                               CDrawParams* params, const SIZE* size, const CDblRect* clip);  // 5
    virtual bool bLoadFromFile(LPCWSTR name, int32_t mode, CXError* error);                   // 6
    virtual bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error);        // 7
    virtual bool bLoadFromContainer(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                                    CXError* error);  // 8
    virtual int32_t nGetWidth() { return 0; }         // 9: all frames of a strip together
    virtual int32_t nGetHeight() { return 0; }        // 10
    virtual bool bIsAnimated() { return false; }      // 11
    // 12: the image-library image the picture is built on (no reference added), or null.
    virtual IImageFacade* pGetImageFacade() { return nullptr; }
    virtual bool bHasTransparency() { return false; }                           // 13
    virtual bool bCoversArea(const CDblRect* /*area*/) { return false; }        // 14
    virtual int32_t nGetPageCount() { return 1; }                               // 15
    virtual int32_t nGetCurrentPage() { return 0; }                             // 16
    virtual bool bSelectPage(int32_t /*page*/) { return false; }                // 17
    virtual CImageAnimation* pGetAnimation() { return nullptr; }                // 18
    virtual void GetInfoText(CXString* /*text*/) {}                             // 19
    virtual int32_t nGetFrameCountX() { return 1; }                             // 20
    virtual int32_t nGetFrameCountY() { return 1; }                             // 21
    virtual void SetNamedValue(LPCWSTR /*name*/, const CVMValue* /*value*/) {}  // 22
    // 23: a new raster picture of this one drawn at `size` on `context` (mode 1 24-bit,
    // 2 32-bit), or null.
    virtual CPicture* pToBitmapPicture(IDrawContext* context, const SIZE* size, int32_t mode,
                                       int32_t flags);
    // 24: a new effects object on the picture's own pixels, or null (fewer than 24 bits per
    // pixel, or no pixels).
    virtual CBitmapEffects* pCreateBitmapEffects(const int32_t* options, int32_t count,
                                                 void* reserved);
    // 25: the part drawn (`part`); true when it is not the whole picture.
    virtual bool GetPlacement(CDrawParams* params, CIntRect* part, const CIntRect* given);
    virtual int32_t nGetSaveKind(int32_t a, int32_t b);  // 26: the format to write again in
    // 27: the picture written into `block` in the options' format.
    virtual bool bSaveToMemory(CMemBlock* block, const CImageDrawParams* options, CXError* error);
    virtual bool bLoadFromMemory(const STMemoryBytes* bytes, int32_t flag, CXError* error);  // 28
    virtual LPCWSTR pGetFormatName() { return u""; }  // 29: a short name ("PNG", "BMP", ...)
    virtual void Reserved30() {}
    virtual void Reserved31() {}
    virtual bool bLoadFromResource(HINSTANCE /*module*/, LPCWSTR /*name*/, LPCWSTR /*type*/,
                                   CXError* /*error*/) {
        return false;
    }  // 32
    // 33: a lock on the pixels (mode 0 stored order, 1 or 2 the flip rules of the pixel-lock
    // base), or null when the picture refuses.
    virtual IPixelLock* pLockPixels(int32_t /*mode*/, int32_t /*write*/) { return nullptr; }
    virtual bool bGetProperty(int32_t number, CVMValue* out);                          // 34
    virtual bool bSetProperty(int32_t number, const CVMValue* value, CXError* error);  // 35
    // 36: appends the numbers of the picture's values (int32 entries) to `numbers`.
    virtual void pGetPropertyList(CXGrowArray* /*numbers*/) {}
    virtual void Reserved37() {}
    virtual CPicture* pRenderToBitmap(int32_t flags);  // 38: a new 32-bit raster picture
    virtual CPicture* pGetBitmap(int32_t flags);       // 39: a new raster copy
    virtual CDblRect* GetPlacementRect(CDblRect* out, CDrawParams* params, const CDblRect* target,
                                       const CIntRect* part,
                                       const SIZE* natural);  // 40
    virtual void Reserved41() {}
    virtual GpImage* pGetGdiplusImage() { return nullptr; }                           // 42
    virtual bool bGetResolution(int32_t* /*x*/, int32_t* /*y*/) { return false; }     // 43
    virtual bool bSaveAllFrames(CStreamHolder*, const CImageDrawParams*, CXError*) {  // 44
        return false;
    }
    virtual bool bLoadFromLoader(IVMLoader* loader, LPCWSTR name, int32_t mode,
                                 CXError* error);  // 45
    virtual bool bLoadFromDataSource(IVMLoader* loader, CXDataSource* source,
                                     CXError* error);  // 46
    virtual void Reserved47() {}
    virtual double dGetScale() { return m_dScale; }            // 48
    virtual void SetScale(double scale) { m_dScale = scale; }  // 49
    virtual CFrameList* pGetFrameList() { return nullptr; }    // 50: a reference added
    // 51: the WIC picture itself (the inner one's for a proxy), else null. A picture that
    // answers non-null is copied, not kept, by the Image value.
    virtual CPicture* pGetWicPicture() { return nullptr; }
    // 52: the picture takes a copy of `pixels` ({width, height}; top row first; stride -1:
    // rows padded to 4 bytes).
    virtual bool bSetPixels(const void* pixels, int32_t pixelType, const SIZE* size, int32_t stride,
                            int32_t reserved, CXError* error);
    virtual void Reserved53() {}
    virtual void Reserved54() {}
    virtual CPicture* pGetDrawable() { return this; }                  // 55
    virtual int32_t nGetBitsPerPixel(int32_t /*flags*/) { return 0; }  // 56
    virtual CDblRect* GetDestinationRect(CDblRect* out, CDrawParams* params, const SIZE* target,
                                         const CDblRect* rect);  // 57
    virtual CDblRect* GetSourceRect(CDblRect* out, CDrawParams* params, const SIZE* target,
                                    const CDblRect* part);  // 58
    virtual void Reserved59() {}
    // 60: draws the picture on the context; answers the context's state restore.
    virtual int32_t Draw(IDrawContext* context, CDrawParams* params, const CDblRect* target,
                         const CIntRect* part, const CDblRect* clip);
    // 61: 0 natural size at the rectangle's corner, clipped to it (at (0, 0) without one);
    // 1 stretched into it.
    virtual void DrawInRect(IDrawContext* context, const CDblRect* rect, int32_t stretch);
    // 62: the prepared bitmap of a part of the picture, or null.
    virtual IPreparedBitmap* pCreatePreparedBitmap(IDrawContext* /*context*/,
                                                   const CIntRect* /*part*/) {
        return nullptr;
    }
    virtual bool bSetFromImageFacade(IImageFacade* /*image*/) { return false; }  // 63
    virtual CPictureFrame* pNewFrame() { return nullptr; }                       // 64
    virtual CPicture* pGetInnermost() { return this; }                           // 65

    CImageLibrary* pGetOwner() const { return m_pOwner; }

protected:
    virtual ~CPicture() = default;

    // GetPlacement over a picture of width x height whose image has a frame grid of its own
    // (framesX x framesY; at least 2 in either replaces the draw parameters' grid).
    bool bPlaceInGrid(CDrawParams* params, CIntRect* part, const CIntRect* given, int32_t width,
                      int32_t height, int32_t framesX, int32_t framesY);

private:
    // Steps of Draw between the state save and restore: the prepared bitmap of `drawn` placed,
    // tiled or drawn once.
    void DrawPrepared(IDrawContext* context, CDrawParams* params, const CDblRect* target,
                      const CIntRect* drawn);

    std::atomic<int32_t> m_nReferences{0};
    CImageLibrary* m_pOwner;
    double m_dScale = 1.0;
};

// The display mode of the flags' low 16 bits as pictures place themselves (the high bits kept):
// the "natural unless too large" modes become natural or fit by `fits` (the target holds the
// picture part at the picture's scale), the other composite modes their plain mode.
uint32_t nMapPictureDisplayMode(uint32_t flags, bool fits);

// Releases a picture reference at the end of a scope.
struct PictureRelease {
    void operator()(CPicture* picture) const {
        if (picture != nullptr) picture->Release();
    }
};
