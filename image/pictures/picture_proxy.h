// CPictureProxy: the picture the module loads images into when it does not know their format.
// It owns no pixels: a load tries the decoders in turn (the one the name's extension points to
// first), keeps the first picture that loads as its inner picture and forwards every operation
// to it. For surfaces that cannot draw the inner picture it keeps one converted copy per kind
// of surface. Copies made with pGetBitmap share the inner picture until one of them changes
// it.
//
// Decoders: icon frames (CLibraryFramePicture, only when GDI+ is preferred), the codec-backed
// and the GDI+ pictures (GDI+ second for now), the SVG picture (registered by the SVG layer)
// and the pictures of the runtime's PDF component (its object fetched through the module's
// source). The runtime answers no "FactoryPIC" factory, so its format makes no picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "draw/picture.h"

class IDrawSurface;

class CPictureProxy : public CPicture {
public:
    // Decoder types, in the order of the search.
    enum EDecoder : int32_t {
        kDecoderIconFrames = 0,
        kDecoderPreferred = 1,  // GDI+ when preferred, else codec-backed
        kDecoderSecond = 2,     // codec-backed when GDI+ is preferred, else GDI+
        kDecoderSvg = 3,
        kDecoderPdf = 4,
        kDecoderRuntimeFormat = 5,
        kDecoderNone = 6,
    };

    // With a count of 0: the creator adds the reference it keeps.
    explicit CPictureProxy(CImageLibrary* owner);

    // Creation options: GDI+ preferred, icon frames allowed, GDI+ metafiles accepted.
    void SetOptions(bool preferGdiplus, bool allowIconFrames, bool acceptGdiplusMetafiles);
    bool bPrefersGdiplus() const { return m_bPreferGdiplus != 0; }
    // Takes `picture` with one reference (null allowed); the previous one and every conversion
    // are released.
    void SetInner(CPicture* picture);
    CPicture* pGetInner() const { return m_pInner; }
    size_t nGetConversionCount() const { return m_conversions.size(); }

    // ---- Loads: each empties the proxy first, then searches.
    bool bLoadFromFile(LPCWSTR name, int32_t mode, CXError* error) override;
    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;
    bool bLoadFromContainer(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                            CXError* error) override;
    bool bLoadFromMemory(const STMemoryBytes* bytes, int32_t flag, CXError* error) override;
    bool bLoadFromResource(HINSTANCE module, LPCWSTR name, LPCWSTR type, CXError* error) override;
    bool bLoadFromLoader(IVMLoader* loader, LPCWSTR name, int32_t mode, CXError* error) override;
    bool bLoadFromDataSource(IVMLoader* loader, CXDataSource* source, CXError* error) override;
    // The inner picture becomes a raster picture of the pixels.
    bool bSetPixels(const void* pixels, int32_t pixelType, const SIZE* size, int32_t stride,
                    int32_t reserved, CXError* error) override;

    // ---- Forwarded to the forward target (answers without one in the comments).
    bool bSaveToFile(LPCWSTR name, const CImageDrawParams* options, CXError* error) override;
    bool bSaveToDataBlock(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                          CXError* error) override;
    bool bSaveToStream(CStreamHolder* stream, const CImageDrawParams* options,
                       CXError* error) override;
    bool bSaveRendered(CStreamHolder* stream, const CImageDrawParams* options, CDrawParams* params,
                       const SIZE* size, const CDblRect* clip) override;
    int32_t nGetWidth() override;                     // 0
    int32_t nGetHeight() override;                    // 0
    bool bIsAnimated() override;                      // false
    IImageFacade* pGetImageFacade() override;         // null
    bool bHasTransparency() override;                 // true
    bool bCoversArea(const CDblRect* area) override;  // true
    int32_t nGetPageCount() override;                 // 1
    int32_t nGetCurrentPage() override;               // 0
    bool bSelectPage(int32_t page) override;          // own copy first; false
    CImageAnimation* pGetAnimation() override;        // null
    void GetInfoText(CXString* text) override;        // empty
    int32_t nGetFrameCountX() override;               // 1
    int32_t nGetFrameCountY() override;               // 1
    void SetNamedValue(LPCWSTR name, const CVMValue* value) override;
    CPicture* pToBitmapPicture(IDrawContext* context, const SIZE* size, int32_t mode,
                               int32_t flags) override;  // null
    CBitmapEffects* pCreateBitmapEffects(const int32_t* options, int32_t count,
                                         void* reserved) override;  // own copy first; null
    bool GetPlacement(CDrawParams* params, CIntRect* part, const CIntRect* given) override;
    int32_t nGetSaveKind(int32_t a, int32_t b) override;  // 2
    bool bSaveToMemory(CMemBlock* block, const CImageDrawParams* options,
                       CXError* error) override;  // false
    LPCWSTR pGetFormatName() override;            // empty
    // Own copy first for a write lock; the target's drawable locks.
    IPixelLock* pLockPixels(int32_t rowOrder, int32_t access) override;
    bool bGetProperty(int32_t number, CVMValue* out) override;
    bool bSetProperty(int32_t number, const CVMValue* value, CXError* error) override;
    void pGetPropertyList(CXGrowArray* numbers) override;
    CPicture* pRenderToBitmap(int32_t flags) override;  // null
    // A new proxy sharing the forward target until one of the two changes it.
    CPicture* pGetBitmap(int32_t flags) override;
    GpImage* pGetGdiplusImage() override;
    bool bGetResolution(int32_t* x, int32_t* y) override;
    double dGetScale() override;  // 1.0
    void SetScale(double scale) override;
    CFrameList* pGetFrameList() override;
    CPicture* pGetWicPicture() override;
    CPicture* pGetDrawable() override { return this; }
    int32_t nGetBitsPerPixel(int32_t flags) override;  // 32
    // Drawn by the target's drawable, or by a copy the surface can draw.
    int32_t Draw(IDrawContext* context, CDrawParams* params, const CDblRect* target,
                 const CIntRect* part, const CDblRect* clip) override;
    void DrawInRect(IDrawContext* context, const CDblRect* rect, int32_t stretch) override;
    IPreparedBitmap* pCreatePreparedBitmap(IDrawContext* context, const CIntRect* part) override;
    bool bSetFromImageFacade(IImageFacade*) override { return false; }
    CPictureFrame* pNewFrame() override { return nullptr; }
    CPicture* pGetInnermost() override;

    // The picture operations go to (no reference added); a frame picture answers its current
    // frame's picture.
    virtual CPicture* pGetForwardTarget() { return m_pInner; }

protected:
    ~CPictureProxy() override;

private:
    // 2 loaded, 1 stop searching, 0 try the next decoder.
    using TryLoad = std::function<int32_t(CPicture* picture)>;

    // Tells the PDF component the search begins (0) and, when the guard ends, that it is over.
    class CSearchState;
    // Empties the proxy, then tries the preferred decoder and the others in order.
    bool bSearch(EDecoder preferred, const TryLoad& tryLoad, CXError* error);
    // A new picture of the decoder type with one reference, or null.
    CPicture* pNewDecoderPicture(EDecoder type);
    // Whether the GDI+ picture is tried before the codec-backed one.
    bool bGdiplusFirst() const;
    // Releases the inner picture and every conversion.
    void EndConversions();
    // Gives a shared inner picture way to a rendering of its own before a change.
    void MakeOwnCopy();
    // The picture to draw on the context's surface: the drawable, a cached conversion or a
    // new one; null when none can be made. No reference added.
    CPicture* pPictureForSurface(IDrawSurface* surface);

    CPicture* m_pInner = nullptr;
    // A picture the surfaces of one kind draw in place of `pSource` (a drawable of this proxy;
    // a frame picture has one per frame).
    struct STConversion {
        CPicture* pSource;
        std::unique_ptr<CPicture, PictureRelease> picture;
    };
    std::vector<STConversion> m_conversions;
    int32_t m_bPreferGdiplus = 0;
    int32_t m_bAllowIconFrames = 1;
    int32_t m_bAcceptGdiplusMetafiles = 1;
    bool m_bSharedInner = false;
};

// The decoder type a file name's extension points to ("SVG", "PDF", "qxpic", case ignored;
// none after a path separator), else kDecoderNone.
CPictureProxy::EDecoder nPreferredDecoder(LPCWSTR name);

// The SVG layer, above this one, makes the pictures of the SVG slot: an empty picture with one
// reference, or null. Registered while the process loads that layer.
using SvgPictureMaker = CPicture* (*)(CImageLibrary* owner);
void RegisterSvgPictureMaker(SvgPictureMaker maker);

// The runtime's "PDFUtils" object, held by the module for its life (no reference for the
// caller), or null. The module registers its source; without one there is no PDF picture.
class IPdfUtils;
using PdfUtilsSource = IPdfUtils* (*)();
void RegisterPdfUtilsSource(PdfUtilsSource source);
