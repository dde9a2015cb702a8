// CLibraryPicture: the drawing-layer picture over an image of the module's image library. It
// holds the image's facade (one reference) and maps the picture operations onto it; it draws
// through GDI on the device context of the drawing context's surface.
//
// For now its images come from raw pixels (bSetPixels), device bitmaps (AttachBitmap), other
// images' facades and files and streams the codec factory decodes; drawing copies the pixels with
// GDI (alpha-blended for 32-bit pixels with alpha) until drawing by display mode reaches the image
// library.
#pragma once

#include <cstdint>
#include <span>

#include "draw/picture.h"

class CDibImage;

class CLibraryPicture : public CPicture {
public:
    // With a count of 0: the creator adds the reference it keeps.
    explicit CLibraryPicture(CImageLibrary* owner);

    // Loads go through the owner library (the main library for a picture without owner, the
    // codecs directly outside the library's initialised period); a failure leaves the picture
    // empty with the library's report. A loaded image draws with its own transparency.
    bool bLoadFromFile(LPCWSTR name, int32_t mode, CXError* error) override;
    // BMP (format 0) and PNG (format 1) of the image's own pixels; other formats through the
    // image library's drawable savers, which answer false where no writer exists. Without
    // options: PNG keeping the image's alpha. The file form writes PNG for format 1 and BMP
    // for every other format, and replaces the file only once it is complete.
    bool bSaveToFile(LPCWSTR name, const CImageDrawParams* options, CXError* error) override;
    bool bSaveToStream(CStreamHolder* stream, const CImageDrawParams* options,
                       CXError* error) override;
    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;
    // The resource of that integer id (its low 16 bits) and type, through the library.
    bool bLoadFromResource(HINSTANCE module, LPCWSTR id, LPCWSTR type, CXError* error) override;
    int32_t nGetWidth() override;
    int32_t nGetHeight() override;
    IImageFacade* pGetImageFacade() override { return m_pFacade; }
    bool bHasTransparency() override;
    bool bCoversArea(const CDblRect* area) override;
    int32_t nGetPageCount() override;
    int32_t nGetCurrentPage() override;
    bool bSelectPage(int32_t page) override;
    void GetInfoText(CXString* text) override;
    int32_t nGetFrameCountX() override;
    int32_t nGetFrameCountY() override;
    // A raster copy at the image's own size: 24 bits for mode 1 (and mode 0 below 32 bits),
    // else 32 bits. The context and size are not needed for raster images.
    CPicture* pToBitmapPicture(IDrawContext* context, const SIZE* size, int32_t mode,
                               int32_t flags) override;
    // None below 24 bits per pixel or without pixels.
    CBitmapEffects* pCreateBitmapEffects(const int32_t* options, int32_t count,
                                         void* reserved) override;
    bool GetPlacement(CDrawParams* params, CIntRect* part, const CIntRect* given) override;
    int32_t nGetSaveKind(int32_t lossless, int32_t keepAlpha) override;
    LPCWSTR pGetFormatName() override;
    // Row order 1 top row first, 2 bottom row first, others as stored; access bit 0 writes.
    // The lock works on the image's own rows.
    IPixelLock* pLockPixels(int32_t rowOrder, int32_t access) override;
    bool bGetProperty(int32_t number, CVMValue* out) override;
    bool bSetProperty(int32_t number, const CVMValue* value, CXError* error) override;
    void pGetPropertyList(CXGrowArray* numbers) override;
    // The physical size in thousandths of a millimetre, from the image's resolution.
    bool bGetResolution(int32_t* x, int32_t* y) override;
    // Rows top first; see pNewDibImageFromPixels for the pixel types and refusals.
    bool bSetPixels(const void* pixels, int32_t pixelType, const SIZE* size, int32_t stride,
                    int32_t reserved, CXError* error) override;
    CPicture* pGetBitmap(int32_t flags) override;
    CPicture* pRenderToBitmap(int32_t flags) override;
    int32_t nGetBitsPerPixel(int32_t flags) override;
    int32_t Draw(IDrawContext* context, CDrawParams* params, const CDblRect* target,
                 const CIntRect* part, const CDblRect* clip) override;
    void DrawInRect(IDrawContext* context, const CDblRect* rect, int32_t stretch) override;
    // Keeps the facade (one reference added); null keeps nothing. Always true.
    bool bSetFromImageFacade(IImageFacade* image) override;
    CPicture* pGetInnermost() override { return nullptr; }

    // The picture takes an image of the bitmap's pixels: 32 bits with alpha when keepAlpha,
    // else 24 bits. The bitmap stays the caller's and must not be selected in a device context.
    void AttachBitmap(HBITMAP bitmap, bool keepAlpha);
    // Answers the previous flag.
    int32_t SetUseGdiplusCodecs(int32_t flag);
    bool bCameFromBitmap() const { return m_bFromBitmap != 0; }
    // Premultiplied rows (PNG images) made straight once, the image's bitmap made again from
    // them: for whoever reads or edits the pixels or the bitmap's bits as straight colours.
    void MakePixelsStraight();

protected:
    ~CLibraryPicture() override;

private:
    // Releases the held facade and keeps the image's (the image's own reference is handed
    // over to the picture).
    void TakeImage(CDibImage* image);
    void ReleaseFacade();
    // One page of a frame list's save: ICO collects an icon record per page and writes the
    // icon on the last; other formats write the first page only.
    bool bSaveFramePage(CStreamHolder* stream, const CImageDrawParams& options, CXError* error);
    // The library that loads for this picture, or null.
    CImageLibrary* pLoadingLibrary() const;
    // After a library load: true when a facade came, which then gets new draw parameters.
    bool bTakeLoadedFacade(CImageLibrary* library);
    // The image behind the facade when it is a raster image, else null.
    CDibImage* pGetDibImage() const;
    // Copies the picture part into each destination on the device context, stretched, blended
    // by the pixels' alpha (32-bit images with alpha) and the opacity; nothing without raster
    // pixels.
    void PaintOnDc(HDC dc, std::span<const CIntRect> destinations, const CIntRect& part,
                   uint8_t opacity);
    // The same on the device context of the context's surface, clipped to `clip` when given.
    void PaintOnContext(IDrawContext* context, std::span<const CIntRect> destinations,
                        const CIntRect& part, const CIntRect* clip, uint8_t opacity);
    // Tiles the picture part over `box` (display mode 4), clipped to `clip`: tiles of the
    // part's size in target units, aligned by the mode word, at most the tile limits.
    void PaintTiles(IDrawContext* context, const CDrawParams& params, const CDblRect& box,
                    const CIntRect& part, const CIntRect& clip);

    IImageFacade* m_pFacade = nullptr;
    int32_t m_bFromBitmap = 0;
    int32_t m_bUseGdiplusCodecs = 0;
    int32_t m_nUserValue = 0;
};
