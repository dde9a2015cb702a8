// CImageLibrary: the module's image-library manager, where image sources (files, memory,
// streams, VM data blocks, other modules' readers, bitmaps) become image objects and images are
// saved again. Two exist while the image-library side is initialised, each embedded in an
// external-library object (image/library/external_image_libraries.h) that counts its users; the
// manager's own AddRef and Release count on that object.
//
// Other modules reach the manager only through its virtual operations, so their slot order is
// binding; the runtime's own image library ("MainIMG") offers the same table and serves as the
// fallback decoder of this one. Loaders answer null on failure and report error 610001 with
// the codec's report nested; a null error object is allowed everywhere. Not locked: each load
// works on streams of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "draw/model/draw_params.h"
#include "image/codec_factory.h"
#include "image/format_mask.h"
#include "image/image_facade.h"
#include "platform/win32/gdi_types.h"
#include "platform/win32/kernel.h"

QX_DECLARE_HANDLE(HENHMETAFILE);

class CDrawParams;
class CDrawParamsRef;
class CImage;
class CImageEffectFacade;
class CMemBlock;
class CStreamHolder;
class CXError;
class CXMemoryStream;
class CXString;
class IDataContainer;
class IDrawableSource;
class IImageEditor;
class IImageFacade;
class IImageProvider;
class IImageReader;
struct CImagePixelView;

// What the manager's reference counting counts on (its embedding object).
class IImageLibraryOwner {
public:
    virtual int32_t AddRefOwner() = 0;
    virtual int32_t ReleaseOwner() = 0;

protected:
    ~IImageLibraryOwner() = default;
};

// Message ids of the loaders' reports.
inline constexpr int32_t kMsgImageSourceName = 4684;    // names the path or stream
inline constexpr int32_t kMsgResourceNotLoaded = 1095;  // module, name, type
inline constexpr uint32_t kErrorImageNotLoaded = 610001;

class CImageLibrary : public IImageLibraryView {
public:
    CImageLibrary();
    // Not virtual: the manager lives inside its external-library object and is never deleted
    // through the table, whose slots belong to the operations below.
    ~CImageLibrary();
    CImageLibrary(const CImageLibrary&) = delete;
    CImageLibrary& operator=(const CImageLibrary&) = delete;

    // ---- Virtual operations, in slot order. "Itf" loaders answer the image's facade (the
    // facade keeps the image alive); the others answer the image with one reference.
    // Slots 0 to 8 are the view other modules see (vm/protocol/image_library_view.h).
    void Reserved0() override {}
    int32_t AddRef() override;   // 1: counted on the owner
    int32_t Release() override;  // 2: counted on the owner
    IImageFacade* pLoadFromStreamItf(CStreamHolder* stream, int32_t kind, CXError* error) override;
    IImageFacade* pLoadWithReaderItf(IImageReader* reader, LPCWSTR name1, LPCWSTR name2,
                                     CXError* error) override;
    IImageFacade* pLoadFromMemoryItf(LPCWSTR name, const void* data, uint32_t size,
                                     CXError* error) override;
    IImageFacade* pLoadFromFileItf(LPCWSTR path, CXError* error) override;
    IImageFacade* pLoadFromResourceItf(HMODULE module, LPCWSTR name, LPCWSTR type,
                                       CXError* error) override;
    // 8: new draw parameters with one reference.
    CDrawParamsRef* pNewDrawParameters() override;
    virtual void GetFilterTexts(CXString& text);
    virtual void GetExtensionList(CXString& text);
    virtual IImageFacade* pLoadFromDataBlockItf(IDataContainer* container, LPCWSTR name1,
                                                LPCWSTR name2, CXError* error);
    // 12: the instance cache is not built: null.
    virtual IImageFacade* pLoadFileCachedItf(LPCWSTR path, CDrawParams* params, CXError* error);
    virtual bool bSaveDibToFile(HGLOBAL dib, LPCWSTR path, int32_t codec, intptr_t options,
                                CXError* error);
    virtual bool bSaveBitmapToFile(HBITMAP bitmap, LPCWSTR path, int32_t codec, intptr_t options,
                                   CXError* error);
    virtual IImageFacade* pLoadResourceCachedItf(HMODULE module, LPCWSTR name, LPCWSTR type,
                                                 CDrawParams* params, CXError* error);
    virtual IImageFacade* pLoadWithReaderCachedItf(IImageReader* reader, LPCWSTR name1,
                                                   LPCWSTR name2, CDrawParams* params,
                                                   CXError* error);
    virtual bool bSaveDrawableToFileWhite(IImageFacade* drawable, LPCWSTR path, int32_t codec,
                                          intptr_t options, CXError* error);
    // 18: keeps the flag and the handle; always true.
    virtual bool SetPalette(int32_t flag, HPALETTE palette);
    virtual bool bSaveDibToStream(HGLOBAL dib, CStreamHolder* stream, int32_t codec,
                                  intptr_t options, CXError* error);
    virtual bool bSaveDrawableToStreamDefault(IImageFacade* drawable, CStreamHolder* stream,
                                              int32_t codec, intptr_t options, CXError* error);
    virtual bool bSaveDrawableToFile(IImageFacade* drawable, LPCWSTR path, int32_t codec,
                                     intptr_t options, CXError* error, COLORREF background);
    // 22: the bitmap as a 24-bit BMP image with the parameters.
    virtual IImageFacade* pImageFromBitmapAsBmp(HBITMAP bitmap, CDrawParams* params);
    // 23: sets (enable non-zero) or clears the SWF bit and keeps the provider word; 1.
    virtual int32_t SetSwfSupport(int32_t enable, intptr_t provider);
    virtual bool bSaveIcon(const void* records, int32_t count, CStreamHolder* stream,
                           intptr_t ignored);
    // 25: metafile images are not built: null.
    virtual IImageFacade* pNewEmfImage(HENHMETAFILE metafile);
    virtual bool bSaveDrawableToStream(IImageFacade* drawable, CStreamHolder* stream, int32_t codec,
                                       intptr_t options, CXError* error, COLORREF background);
    // 27 to 34: thumbnails, composition, effect lists and transitions are not built: false or
    // null, nothing changed.
    virtual bool pMakeThumbnail(IImageFacade* image, SIZE* size, int32_t mode, int32_t codec,
                                CXMemoryStream** stream, CXError* error);
    virtual IImageFacade* pComposeImages(CDrawParams* params, IImageFacade** images, int32_t count,
                                         int32_t vertical, const SIZE* area);
    virtual CImageEffectFacade* pCreateEffect(int32_t kind);
    virtual void AddEffect(int32_t list, CImageEffectFacade* effect);
    virtual void SetEffectPreset(int32_t list, int32_t reset);
    virtual void ClearEffects(int32_t list);
    virtual bool bApplyEffects(int32_t list, IImageFacade* image);
    virtual IImageFacade* pMakeTransition(CDrawParams* params, IImageEditor* first,
                                          IImageEditor* second, int32_t frameCount);
    // 35: the bitmap encoded with the codec into memory and decoded again (found by probing),
    // with the parameters; null on any failure.
    virtual IImageFacade* pImageFromBitmap(HBITMAP bitmap, CDrawParams* params, int32_t codec,
                                           intptr_t options);
    virtual bool bSaveBitmapToStream(HBITMAP bitmap, CStreamHolder* stream, int32_t codec,
                                     intptr_t options, CXError* error);
    virtual bool bSaveBitmapToDataBlock(HBITMAP bitmap, IDataContainer* container, LPCWSTR name1,
                                        LPCWSTR name2, CXError* error);
    virtual int32_t nGetPaletteFlag();  // 38
    // 39 to 42: information texts are not built: false, the text emptied.
    virtual bool bGetInfoFromNamedMemory(CXString& text, LPCWSTR name, const void* data,
                                         uint32_t size, CXError* error);
    virtual bool bGetInfoFromDataBlock(CXString& text, IDataContainer* container, LPCWSTR name1,
                                       LPCWSTR name2, CXError* error);
    virtual bool bGetInfoFromFile(CXString& text, LPCWSTR path, CXError* error);
    virtual bool bGetInfoOfDrawable(CXString& text, IDrawableSource* source, LPCWSTR name1,
                                    LPCWSTR name2, CXError* error);
    virtual bool bSaveDrawableToBuffer(IImageFacade* drawable, int32_t codec, intptr_t options,
                                       CMemBlock* out, CXError* error);
    virtual bool bSaveRowsAsPng(CStreamHolder* stream, int32_t codec, const uint8_t* bits,
                                int32_t width, int32_t height, bool alpha);
    // 45: answers the previous switch; a failed GDI+ start-up keeps the own codecs.
    virtual int32_t nSetUseGdiplusCodecs(int32_t flag);
    // 46: the pixels of a VM image object (an IZEPImage with a device context on them)
    // rotated in place about their centre, keeping the size; what the turn uncovers becomes
    // white. True without change for a multiple of 360; false for a null or pixel-less object
    // or a non-finite angle. `writeBack` is handed to the write-back.
    virtual bool bRotateImage(void* writeBack, void* vmImage, double angle);
    // 47, 48: providers belong to the cached loaders, not built: null.
    virtual IImageFacade* pLoadFromProviderItf(IImageProvider* provider, int32_t id,
                                               CDrawParams* params, CXError* error);
    virtual IImageFacade* pLoadFromProviderItfEx(IImageProvider* provider, LPCWSTR name,
                                                 CDrawParams* params, CXError* error);
    // 49: the stream (open for reading, any position) decoded by the type it is detected as;
    // when every codec fails, the runtime's image library is tried with the same arguments.
    virtual CImage* pLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error);
    // 50: the reader fills a block named by the two names; an empty block gives null without
    // a report. The block is decoded under name 2 (name 1 when name 2 is null).
    virtual CImage* pLoadWithReader(IImageReader* reader, LPCWSTR name1, LPCWSTR name2,
                                    CXError* error);
    // 51: a private copy of the bytes, decoded under the name (its extension counts); null
    // data gives null without a report.
    virtual CImage* pLoadFromMemory(LPCWSTR name, const void* data, uint32_t size, CXError* error);
    // 52: a file that exists (never created), kind 1; a failure adds message 4684 with the
    // path.
    virtual CImage* pLoadFromFile(LPCWSTR path, CXError* error);
    // 53: this platform has no module resources: null, level 2 and trace message 1095.
    virtual CImage* pLoadFromResource(HMODULE module, LPCWSTR name, LPCWSTR type, CXError* error);
    // 54: a new image object of the type (one reference, this manager as owner), or null.
    virtual CImage* pCreateCodec(int32_t typeId);
    virtual int32_t nTypeFromExtension(LPCWSTR extension);
    // 56: *holder (released first) becomes a holder open for reading on an existing file, or
    // null on failure, with the reason in `error`.
    virtual bool bOpenFileStream(LPCWSTR path, CStreamHolder** holder, CXError* error);
    virtual CImage* pLoadFromDataBlock(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                                       CXError* error);
    virtual int32_t nDetectType(CStreamHolder* stream, int32_t kind, CXError* error);
    virtual bool bMatchType(CStreamHolder* stream, int32_t kind, CXError* error, int32_t typeId);
    virtual bool bGetInfoOfDrawableImage(CXString& text, IImageReader* reader, LPCWSTR name1,
                                         LPCWSTR name2, CXError* error);
    virtual bool bGetInfoFromStream(CXString& text, CStreamHolder* stream, int32_t kind,
                                    CXError* error);
    virtual CImage* pLoadFileCached(LPCWSTR path, CDrawParams* params, CXError* error);
    virtual bool bGetInfoByType(CStreamHolder* stream, int32_t kind, CXError* error, int32_t typeId,
                                SIZE* size, int32_t* bits, CXString& text);
    virtual int32_t bGetInfo(CStreamHolder* stream, int32_t kind, CXError* error, SIZE* size,
                             int32_t* bits, CXString& text);
    // 65, 66: only the description, size and metadata are read; no fallback.
    virtual CImage* pLoadInfoFromNamedMemory(LPCWSTR name, const void* data, uint32_t size,
                                             CXError* error);
    virtual CImage* pLoadInfoFromFile(LPCWSTR path, CXError* error);
    virtual bool bSavePixelsAsPng(const CImagePixelView* pixels, CStreamHolder* stream,
                                  int32_t codec, intptr_t ignored, CXError* error);

    // ---- Not in the table.
    // The embedding object, set once by it.
    void SetOwner(IImageLibraryOwner* owner) { m_pOwner = owner; }

    // The enabled formats, the GDI+ codec switch and the SWF provider word are the codec
    // factory's, which decides with them.
    CFormatMask& rGetFormatMask() { return m_pCodecs->rGetFormatMask(); }
    int32_t nGetGdiplusCodecs() const { return m_pCodecs->bUsesGdiplusCodecs() ? 1 : 0; }
    void SetGdiplusCodecs(int32_t on) { nSetUseGdiplusCodecs(on); }
    intptr_t nGetSwfProvider() const { return m_pCodecs->nGetSwfProvider(); }

    // The runtime's image library, asked for once a decoding has failed; null until found.
    CImageLibrary* pGetFallback() const { return m_pFallback; }
    void SetFallback(CImageLibrary* fallback) { m_pFallback = fallback; }
    // Gives the fallback's reference back (at module stop) and forgets it.
    void ReleaseFallback();
    HPALETTE hGetPalette() const { return m_hPalette; }
    CRITICAL_SECTION* pGetCacheLock() { return &m_csCache; }
    CRITICAL_SECTION* pGetThumbnailLock() { return &m_csThumbnail; }

private:
    // The type of the stream, its codec and its decoding; null after 610001 with the local
    // report nested (or silently without an error object).
    CImage* pDecodeStream(CStreamHolder* stream, int32_t kind, CXError* error);
    // The stream decoded as `type` (0: chosen for the kind); null on failure, with only the
    // codec's own report and no fallback.
    CImage* pDecodeWithType(CStreamHolder* stream, int32_t type, int32_t kind, CXError* error);
    // The same with bLoadInfo; the stream's name, when it has one, is reported as 4684.
    CImage* pDecodeInfo(CStreamHolder* stream, int32_t kind, CXError* error);
    // Asks the VM's services for the runtime's image library unless one is held or the
    // runtime's kind excludes it.
    void PrepareFallback();

    IImageLibraryOwner* m_pOwner = nullptr;
    int32_t m_nPaletteFlag = 0;
    HPALETTE m_hPalette = nullptr;
    PALETTEENTRY m_aPalette[256] = {};
    std::unique_ptr<ICodecFactory> m_pCodecs;
    CRITICAL_SECTION m_csCache{};
    int32_t m_nEffectsConfigured = 0;
    CRITICAL_SECTION m_csThumbnail{};
    CImageLibrary* m_pFallback = nullptr;
};

// The image's facade for the caller, after which the image's own reference is dropped; null
// for a null image.
IImageFacade* pFacadeOf(CImage* image);
