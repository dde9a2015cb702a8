// CGdiplusPicture: a picture holding its pixels as one GDI+ image, loaded from files, streams
// and memory by GDI+'s own decoders. It reads and writes the image's property items (EXIF, GPS)
// as language values and reports the image's pages, size, depth and format.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "draw/gdiplus_picture_maker.h"
#include "draw/picture.h"
#include "platform/gdiplus/gdiplus_types.h"

class CGdiplusAnimation;
struct STMultiFrameSave;

class CGdiplusPicture final : public CPicture {
public:
    explicit CGdiplusPicture(CImageLibrary* owner) : CPicture(owner) {}
    ~CGdiplusPicture() override;

    // Through the encoder of the options' format (found by MIME type); GIF above 8 bits
    // through the image library's writer, the file replaced whole.
    bool bSaveToFile(LPCWSTR name, const CImageDrawParams* options, CXError* error) override;
    // By the options' format, or one page of a frame list (the first opens the file, the last
    // closes it). GIF above 8 bits, JPEG with the library flag and BMP at 1, 4 or 8 bits
    // go through the image library's writers; JPEG with the grey flag is written in grey.
    bool bSaveToStream(CStreamHolder* stream, const CImageDrawParams* options,
                       CXError* error) override;
    // Files and streams GDI+ refuses load through a codec-backed picture (see
    // bTakeFromLibraryPicture).
    bool bLoadFromFile(LPCWSTR name, int32_t mode, CXError* error) override;
    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;
    bool bLoadFromContainer(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                            CXError* error) override;
    bool bLoadFromMemory(const STMemoryBytes* bytes, int32_t flag, CXError* error) override;
    // Bitmap resources through GDI+, else through a codec-backed picture; other types, and
    // bitmaps both refuse, from the resource's bytes.
    bool bLoadFromResource(HINSTANCE module, LPCWSTR id, LPCWSTR type, CXError* error) override;
    // The image saved as PNG by a codec-backed picture and loaded back.
    bool bSetFromImageFacade(IImageFacade* image) override;
    int32_t nGetWidth() override;
    int32_t nGetHeight() override;
    bool bIsAnimated() override { return false; }
    // True without an image; else only for an alpha flag with an alpha pixel format.
    bool bHasTransparency() override;
    // The frames of every dimension together; 0 without an image or dimensions.
    int32_t nGetPageCount() override;
    int32_t nGetCurrentPage() override { return 0; }
    bool bSelectPage(int32_t page) override;
    // The frame player of a multi-frame image, made once per loaded image; owned by the
    // picture (valid until the next load). Null for one frame or fewer.
    CImageAnimation* pGetAnimation() override;
    // Null when `options` holds code 2 and the picture has fewer than 24 bits per pixel.
    CBitmapEffects* pCreateBitmapEffects(const int32_t* options, int32_t count,
                                         void* reserved) override;
    int32_t nGetSaveKind(int32_t, int32_t) override { return m_pImage != nullptr ? 1 : 2; }
    LPCWSTR pGetFormatName() override;
    bool bGetProperty(int32_t number, CVMValue* out) override;
    // False when GDI+ refuses the item.
    bool bSetProperty(int32_t number, const CVMValue* value, CXError* error) override;
    void pGetPropertyList(CXGrowArray* numbers) override;
    GpImage* pGetGdiplusImage() override;
    // The physical size in thousandths of a millimetre.
    bool bGetResolution(int32_t* x, int32_t* y) override;
    int32_t nGetBitsPerPixel(int32_t flags) override;
    CPicture* pGetInnermost() override { return this; }
    // The picture takes a copy of the rows (top row first). Types: 0 B, G, R, A; 1 B, G, R;
    // 2 B, G, R, X; 3 R, G, B, X; 4 8-bit indices; 5 1-bit indices (a stride is needed); 6
    // premultiplied B, G, R, A; others as 0. A stride below 1 means rows of whole pixels. False
    // for a missing or too small stride, sizes that do not fit, or when GDI+ refuses.
    bool bSetPixels(const void* pixels, int32_t pixelType, const SIZE* size, int32_t stride,
                    int32_t reserved, CXError* error) override;
    // The whole bitmap locked in its own format, rows in the asked order (1 top row first, 2
    // bottom row first, others as GDI+ keeps them); access bit 0 asks for writing. Null for a
    // metafile, without an image, or when GDI+ refuses.
    IPixelLock* pLockPixels(int32_t rowOrder, int32_t access) override;
    // The part (the whole image without one) ready for the root's drawing; null without an
    // image or for an empty part.
    // Straight onto the context's GDI+ graphics: no colour key, as a surface's content.
    void DrawInRect(IDrawContext* context, const CDblRect* rect, int32_t highQuality) override;
    IPreparedBitmap* pCreatePreparedBitmap(IDrawContext* context, const CIntRect* part) override;
    // Keeps a 32-bit bitmap with its alpha channel. False for other depths, sizes that do not
    // fit, and small bitmaps (16 or less across or down) whose alpha is 0 everywhere.
    bool bLoadFromAlphaBitmap(HBITMAP bitmap);
    // A new picture of this one at `size` (mode 1 24 bits, 2 32 bits with alpha, else the
    // picture's depth): deep pictures loaded from files, and TIFF pages, are copied whole into
    // a new GDI+ picture behind a proxy; the others are rendered at `size` on a new bitmap
    // (null without a context, for empty sizes and above 100,000,000 pixels).
    CPicture* pToBitmapPicture(IDrawContext* context, const SIZE* size, int32_t mode,
                               int32_t flags) override;

    // The tab-separated files as the pages of one output file in the format: the first is
    // loaded into this picture, the others added after it. False, with no output file left,
    // when any file does not load or GDI+ refuses a page.
    bool bSaveFilesAsPages(LPCWSTR names, LPCWSTR output, int32_t format, CXError* error);

    // Holds a copy of `bitmap` (which stays the caller's) in the kind's format; false when GDI+
    // refuses the copy.
    bool bSetGdiplusBitmap(GpBitmap* bitmap, EGdiplusCopyKind kind);
    // A bitmap of the image's pixels with every metadata tag of the image as a property.
    // Error 610006 with the byte size when GDI+ runs out of memory.
    bool bLoadFromImageFacade(IImageFacade* image, CXError* error);

    // Every property item of this picture onto `target`: raw when its innermost picture is a
    // GDI+ picture, else value by value through its bSetProperty.
    void CopyPropertiesTo(CPicture* target, CXError* error);
    // Shows the frame of the time dimension (the animation's frames).
    bool bSelectTimeFrame(uint32_t frame);

    // Forgets the image, the cached size and the animation; every load starts with it.
    void Reset();
    // Holds the image (the picture takes it).
    // Off where the caller tries the codec-backed picture itself: a source is then read once
    // by each decoder, which a pipe or a device name allows only once.
    void SetLibraryFallback(bool enabled) { m_bLibraryFallback = enabled; }
    void SetImage(GpImage* image);
    Status nGetLastStatus() const { return m_nLastStatus; }

private:
    Status nKeep(Status status) {
        if (status != Ok) m_nLastStatus = status;
        return status;
    }
    void ComputeSize();
    // After GDI+ refused: `library` (a loaded codec-backed picture) gives this picture its
    // image, PSD documents as PNG bytes, others as a copy of their bitmap.
    bool bTakeFromLibraryPicture(CPicture* library);
    // One save to the stream; a first page of a multi-page save carries the multi-frame flag.
    // The save's record (the encoded image and the stream) goes to `record`.
    bool bSaveOnce(CStreamHolder* stream, const CImageDrawParams* options, bool firstPage,
                   std::unique_ptr<STMultiFrameSave>* record, CXError* error);
    bool bSavePage(CStreamHolder* stream, const CImageDrawParams& options, CXError* error);
    // Through a 32-bit copy, the transparent colour underlaid, and the library's writers.
    bool bSaveThroughLibrary(CStreamHolder* stream, const CImageDrawParams* options,
                             CXError* error);

    GpImage* m_pImage = nullptr;
    bool m_bHoldsSourceBytes = false;    // loaded from bytes kept in memory
    bool m_bLibraryFallback = true;      // a refused file or stream goes to the library
    std::vector<uint8_t> m_pixelMemory;  // the rows a bitmap made by bSetPixels points into
    Status m_nLastStatus = Ok;
    int32_t m_nWidth = -1;
    int32_t m_nHeight = -1;
    struct CAnimationDeleter {
        void operator()(CGdiplusAnimation* animation) const;
    };
    std::unique_ptr<CGdiplusAnimation, CAnimationDeleter> m_pAnimation;
    bool m_bAnimationTried = false;
};
