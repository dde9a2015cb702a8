// CImage: the abstract root of every image of the image library (raster images and the codec
// classes built on them, GDI+ images, metafile images). Reference counted (made with one
// reference, for the creator); callers outside the image classes and the image library see an
// image only through its facade (IImageFacade). The virtual operations keep their slot order:
// other modules reach them through the facade. Used by one thread at a time; the counts are
// atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "image/image_animation.h"
#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"
#include "platform/win32/user_icons.h"

class CDrawParams;
class CExifSegment;
class CMetadataSegment;
class CMetadataSegmentList;
class CDrawParamsRef;
class CImageData;
class CImageFacade;
class CImageLibrary;
class CStreamHolder;
class CVMValue;
class CXError;
class CXString;
class IBackgroundPainter;
class IImageEditor;
class IImageFacade;
struct CImagePixelView;

// Transparency modes of images and draw parameters.
inline constexpr int32_t kTransparencyNone = 1;
inline constexpr int32_t kTransparencyKeyColour = 2;
inline constexpr int32_t kTransparencyTopLeft = 3;
inline constexpr int32_t kTransparencyColour = 4;
// The module's default key colour (magenta), a ColourValue.
inline constexpr uint32_t kDefaultKeyColour = 0xFF00FF;

class CImage {
public:
    explicit CImage(CImageLibrary* owner);
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // ---- Virtual operations, in slot order.
    virtual ~CImage();                                        // 0
    virtual void Reserved1() {}                               // 1
    virtual IImageFacade* pGetInterface();                    // 2: the facade, one reference added
    virtual int32_t AddRef();                                 // 3
    virtual int32_t Release();                                // 4: at 0 the image is deleted
    virtual IImageFacade* CreateInterface();                  // 5
    virtual void SetDrawParametersFrom(CDrawParams* object);  // 6
    virtual void SetDrawParameters(CDrawParamsRef* params);   // 7
    virtual void SetSourceRect(const RECT* rect) = 0;         // 8
    virtual bool bSetDisplayRect(const RECT* rect) = 0;       // 9: true when it changed
    virtual void GetSize(SIZE* size) = 0;                     // 10: the whole bitmap
    virtual int32_t nGetFrameWidth();                         // 11
    virtual int32_t nGetFrameHeight();                        // 12
    virtual void SetCurrentFrame(int32_t index);              // 13: 1-based
    virtual void Draw(HDC dc) = 0;                            // 14
    virtual void DrawForDevice(HDC dc) = 0;                   // 15
    virtual void DrawForDeviceEx(HDC dc, IBackgroundPainter* painter) = 0;                  // 16
    virtual HBITMAP hGetBitmap() = 0;                                                       // 17
    virtual bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) = 0;  // 18
    virtual CDrawParamsRef* pGetDrawParameters();                   // 19: no reference added
    virtual void GetInfoText(CXString& text) = 0;                   // 20
    virtual int32_t nGetFormatNameId() = 0;                         // 21
    virtual HICON hGetIcon() { return nullptr; }                    // 22
    virtual int32_t Reserved23() { return 0; }                      // 23
    virtual bool bPlacementDependsOnSize();                         // 24
    virtual CImageData* pNewDibData() = 0;                          // 25
    virtual bool bNeedsBackground();                                // 26
    virtual bool bGetResolution(int32_t* dpiX, int32_t* dpiY) = 0;  // 27
    virtual int32_t nGetPageCount() { return 1; }                   // 28
    virtual int32_t nGetCurrentPage() { return 0; }                 // 29
    virtual bool bSelectPage(int32_t) { return false; }             // 30
    virtual bool bIsTransparent() = 0;                              // 31
    virtual int32_t nGetTypeId() = 0;                               // 32
    virtual void SetBlend(int32_t mode, int32_t alpha) = 0;         // 33
    virtual int32_t nGetBitsPerPixel() = 0;                         // 34
    // 35 to 38: EXIF metadata; images without metadata answer nothing.
    virtual bool bGetTag(int32_t tag, CVMValue* value);
    virtual LPCWSTR pGetTagList();
    virtual bool bLoadInfo(CStreamHolder* stream, int32_t kind, CXError* error);
    virtual bool bSetTag(int32_t tag, const CVMValue* value, CXError* error);
    // 39, 40: only the JPEG codec saves; the others report 250006.
    virtual bool bSaveFromDib(void* source, void* options, void* extra, CXError* error);
    virtual bool bSaveWithMetadata(void* target, void* options, CXError* error);
    virtual void SetNoIntermediateBitmap() = 0;                                     // 41
    virtual void Reserved42(intptr_t, intptr_t) {}                                  // 42
    virtual void SetBlendEx(int32_t mode, int32_t parameter, int32_t ignored) = 0;  // 43
    virtual IImageEditor* pCreateEditor();                                          // 44
    virtual bool bHasAlphaChannel() = 0;                                            // 45
    virtual void DrawFlippedWithGdiplus(HDC dc, int32_t x, int32_t y);              // 46
    virtual void Reserved47() {}
    virtual void Reserved48() {}
    virtual void Reserved49() {}
    virtual bool bGetPixelBuffer(CImagePixelView* view) = 0;  // 50
    virtual void Reserved51() {}
    virtual void Reserved52() {}
    virtual void Reserved53() {}
    virtual void Reserved54() {}
    virtual void GetBlend(int32_t* mode, int32_t* parameter) = 0;                  // 55
    virtual const RGBQUAD* pGetPalette() = 0;                                      // 56
    virtual CImage* pRenderToNewImage(const SIZE* size, uint32_t background) = 0;  // 57
    virtual IImageFacade* pCloneInterface();                                       // 58
    virtual IImageFacade* pDuplicateInterface();                                   // 59
    virtual bool bSaveToStream(CStreamHolder*) { return false; }                   // 60
    virtual CImage* pClone() = 0;                                                  // 61
    virtual CImage* pDuplicate() = 0;                                              // 62

    // ---- Shared, not virtual.
    // Frame source rectangle of the current frame, from the frame grid and the draw
    // parameters; recomputed before every draw.
    void ComputeFrameRect();
    // Moves the display rectangle's origin by the alignment flags of the draw parameters.
    void AlignDisplayRect(int32_t width, int32_t height);
    // The effective transparency: the draw parameters', unless they say the image's own.
    int32_t nGetTransparencyMode() const;
    void nGetTransparentColor(uint32_t* colour) const;
    // Releases the held data block and keeps `data` with a reference added (null allowed).
    void AttachData(CImageData* data);
    void DetachData();
    // Replaces the data block by a new one holding copies of the header and the rows (for
    // codecs that decode into buffers of their own); rows the header describes beyond the
    // bits given are zero. False when no copy could be made.
    bool bSetDibData(const BITMAPINFO* header, uint32_t headerBytes, const uint8_t* bits,
                     uint32_t bitsBytes, const uint8_t* maskStart, uint16_t bitCount,
                     bool ignoreMask);

    // ---- Metadata segments (the COM and APPn segments of a JPEG file, EXIF among them).
    CMetadataSegmentList* pGetMetadataSegments() const { return m_pSegments.get(); }
    CMetadataSegmentList& rEnsureMetadataSegmentList();
    // The list takes a reference; an APP1 segment must be a CExifSegment.
    void AddMetadataSegment(CMetadataSegment* segment);
    CMetadataSegment* pFindMetadataSegment(int32_t marker) const;
    void FreeMetadataSegments();
    // Hands the list out and puts a working copy in its place (payloads shared until edited);
    // PopMetadataCopy drops the copy and puts the kept list back.
    std::unique_ptr<CMetadataSegmentList> PushMetadataCopy();
    void PopMetadataCopy(std::unique_ptr<CMetadataSegmentList> kept);
    // The EXIF segment, made (an empty little-endian structure) when there is none.
    CExifSegment* pEnsureExifSegment();
    // The JPEG bytes as the EXIF thumbnail in IFD1; false (nothing changed) when the structure
    // is unsound or cannot take it.
    bool bSetExifThumbnail(const uint8_t* jpeg, uint32_t size);
    bool bExifHasThumbnail() const;

    // ---- Fields other image classes and the facade read and write.
    CImageData* pGetData() const { return m_pData; }
    CImageLibrary* pGetOwner() const { return m_pOwner; }
    const RECT& rGetDisplayRect() const { return m_displayRect; }
    const RECT& rGetSourceRect() const { return m_sourceRect; }
    const RECT& rGetFrameSourceRect() const { return m_frameSourceRect; }
    void SetFrameSourceRect(const RECT& rect) { m_frameSourceRect = rect; }
    const RECT& rGetClipRect() const { return m_clipRect; }
    void SetClipRect(const RECT& rect) { m_clipRect = rect; }
    void SetCornerRadii(int32_t x, int32_t y) {
        m_nCornerRadiusX = x;
        m_nCornerRadiusY = y;
    }
    int32_t nGetCornerRadiusX() const { return m_nCornerRadiusX; }
    int32_t nGetCornerRadiusY() const { return m_nCornerRadiusY; }
    int32_t nGetFrameCountX() const { return m_nFrameCountX; }
    int32_t nGetFrameCountY() const { return m_nFrameCountY; }
    void SetFrameCounts(int32_t x, int32_t y) {
        m_nFrameCountX = x > 0 ? x : 1;
        m_nFrameCountY = y > 0 ? y : 1;
    }
    int32_t nGetOwnTransparencyMode() const { return m_nTransparencyMode; }
    uint32_t nGetOwnTransparentColour() const { return m_nTransparentColour; }
    // Mode as given; the colour is kept when it is the "not given" sentinel.
    void SetTransparency(int32_t mode, uint32_t colour);
    int32_t nSetEnabled(int32_t value);
    int32_t nGetUserValue() const { return m_nUserValue; }
    void SetUserValue(int32_t value) { m_nUserValue = value; }
    int32_t nGetRefCount() const { return m_nRefCount.load(std::memory_order_acquire); }

    // ---- The embedded animation driven by the image's own window timer.
    CImageAnimation& rGetAnimation() { return m_animation; }
    uint32_t nStartAnimation(HWND window, uint32_t timerId);
    // False unless the id is the running timer's; the timer is set again while frames remain.
    bool bOnAnimationTimer(uint32_t timerId);
    bool bNextFrame(HWND window);
    void StopAnimation();
    void SetupAnimation(int32_t duration, int32_t loop, int32_t twoWays, int32_t reverse);

protected:
    void StoreSourceRect(const RECT& rect) { m_sourceRect = rect; }
    void StoreDisplayRect(const RECT& rect) { m_displayRect = rect; }
    // The shared part of a clone: owner fields the clone of every class copies.
    void CopyCloneFields(CImage& clone) const;

private:
    std::atomic<int32_t> m_nRefCount{1};
    CImageFacade* m_pFacade = nullptr;
    CDrawParamsRef* m_pDrawParams = nullptr;
    RECT m_displayRect = {0, 0, 0, 0};
    RECT m_sourceRect = {0, 0, 0, 0};
    RECT m_frameSourceRect = {0, 0, 0, 0};
    int32_t m_nFrameCountX = 1;
    int32_t m_nFrameCountY = 1;
    int32_t m_nTransparencyMode = kTransparencyNone;
    uint32_t m_nTransparentColour = kDefaultKeyColour;
    uint32_t m_nAnimationTimer = 0;
    HWND m_hAnimationWindow = nullptr;
    CImageAnimation m_animation;
    RECT m_clipRect = {0, 0, 0, 0};
    void* m_pInstanceCache = nullptr;
    void* m_pInstanceCacheKey = nullptr;
    CImageData* m_pData = nullptr;
    int32_t m_nOffscreenComposition = 1;
    CImageLibrary* m_pOwner;
    int32_t m_nCornerRadiusX = -1;
    int32_t m_nCornerRadiusY = -1;
    int32_t m_nUserValue = 0;
    std::unique_ptr<CMetadataSegmentList> m_pSegments;
};
