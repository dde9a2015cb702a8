// IImageFacade: the public interface of an image (75 operations, in slot order), the only
// view of images that the drawing layer, the image-library exports and other modules have.
// CImageFacade forwards to its image: it has no count of its own (AddRef and Release are the
// image's), and the image destroys it.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"
#include "vm/protocol/image_library_view.h"

// Icon handles (user32); the same declaration as the stand-in's handles, so repeating it is
// harmless.
QX_DECLARE_HANDLE(HICON);

// The declarations below use these types only through pointers and references, so including this
// header does not pull in the image classes.
class CDrawParams;
class CDrawParamsRef;
class CImage;
class CImageAnimation;
class CStreamHolder;
class CVMValue;
class CXError;
class CXSerialBuffer;
class CXString;
class IBackgroundPainter;
class IImageEditor;
struct CImagePixelView;

// Slots 1 to 20 are the view other modules see (vm/protocol/image_library_view.h).
class IImageFacade : public IImageFacadeView {
public:
    // The order of declaration fixes the table positions. An operation moved or inserted here
    // shifts the ones after it, and a caller built against the old order would then reach the
    // wrong one.
    virtual HICON hGetIcon() = 0;                                   // 21
    virtual int32_t Reserved22() = 0;                               // 22
    // Sets a plain rectangle and resets the corner radii to -1. Use slot 33 to set a clip with
    // rounded corners.
    virtual void SetClipRect(const RECT* rect) = 0;                 // 23
    virtual bool bIsAnimationAtEnd() = 0;                           // 24
    virtual int32_t nSetEnabled(int32_t value) = 0;                 // 25
    virtual void DrawDisabled(HDC dc) = 0;                          // 26
    virtual bool bIsAnimated() = 0;                                 // 27
    // Here and in slot 29 a null rect makes the call do nothing.
    virtual void GetDisplayRect(RECT* rect) = 0;                    // 28
    virtual void GetClipRect(RECT* rect) = 0;                       // 29
    virtual bool bGetResolution(int32_t* dpiX, int32_t* dpiY) = 0;  // 30
    // 31: the result belongs to another image with its own count, so releasing it does not affect
    // this image. It is null when no image was rendered.
    virtual IImageFacade* pRenderToNewImageInterface(const SIZE* size, uint32_t background) = 0;
    // A result of 0 means that no identity is known; treat it as unequal to others, not as a
    // match.
    virtual uint64_t nGetDataId() = 0;                                                      // 32
    // With a null rect only the radii change.
    virtual void SetClipRoundRect(const RECT* rect, int32_t radiusX, int32_t radiusY) = 0;  // 33
    // Each output may be null, so a caller can ask for the radii without the rectangle.
    virtual void GetClipRoundRect(RECT* rect, int32_t* radiusX, int32_t* radiusY) = 0;      // 34
    virtual void SetTransparency(int32_t mode, uint32_t colour) = 0;                        // 35
    virtual int32_t nGetTypeId() = 0;                                                       // 36
    virtual bool bGetDisplayRectForMode(RECT* rect) = 0;                                    // 37
    virtual void SetBlend(int32_t mode, int32_t alpha) = 0;                                 // 38
    virtual IImageFacade* pConvertBitDepth(int32_t bitsPerPixel, uint32_t background) = 0;  // 39
    virtual int32_t nGetBitsPerPixel() = 0;                                                 // 40
    virtual void SetupAnimation(int32_t duration, int32_t loop, int32_t twoWays,
                                int32_t reverse) = 0;                              // 41
    // The tag is an EXIF tag number or the separate number for the thumbnail file. Without an EXIF
    // segment the call returns false, even for the width and height tags.
    virtual bool bGetTag(int32_t tag, CVMValue* value) = 0;                        // 42
    // The text is owned by the image and cached with its metadata; it is empty without an EXIF
    // segment. Copy it before writing a tag or a thumbnail, because both drop the cache.
    virtual LPCWSTR pGetTagList() = 0;                                             // 43
    // True does not prove that something was written: tags that hold EXIF pointers are accepted
    // and left alone. False does not prove that error was filled: this happens only for the
    // thumbnail's number and for numbers outside 0 to 65535.
    virtual bool bSetTag(int32_t tag, const CVMValue* value, CXError* error) = 0;  // 44
    // 45: the three untyped pointers go to the image unchanged, so their meaning is settled there.
    virtual bool bSaveFromDib(void* source, void* options, void* extra, CXError* error) = 0;
    virtual bool bSaveWithMetadata(void* target, void* options, CXError* error) = 0;  // 46
    virtual void SetBlendEx(int32_t mode, int32_t parameter, int32_t ignored) = 0;    // 47
    virtual CXSerialBuffer* pWriteDisplayState() = 0;                                 // 48
    virtual void ReadDisplayState(CXSerialBuffer* buffer) = 0;                        // 49
    virtual IImageEditor* pCreateEditor() = 0;                                        // 50
    virtual int32_t nGetPageCount() = 0;                                              // 51
    virtual int32_t nGetCurrentPage() = 0;                                            // 52
    virtual bool bSelectPage(int32_t index) = 0;                                      // 53
    virtual IImageFacade* pCloneInterface() = 0;                                      // 54
    virtual bool bHasAlphaChannel() = 0;                                              // 55
    virtual bool bGetPixelBuffer(CImagePixelView* view) = 0;                          // 56
    // Points into the image and adds no count. The caller must not delete it and has to hold the
    // image for as long as it uses the pointer.
    virtual CImageAnimation* pGetAnimation() = 0;                                     // 57
    virtual bool bNeedsBackground() = 0;                                              // 58
    // Note the order, height first; the compiler cannot tell the two apart.
    virtual bool bCoversArea(int32_t height, int32_t width) = 0;                      // 59
    virtual int32_t nGetFrameCountX() = 0;                                            // 60
    virtual int32_t nGetFrameCountY() = 0;                                            // 61
    virtual bool bPlacementDependsOnSize() = 0;                                       // 62
    virtual void DrawGreyed(HDC dc) = 0;                                              // 63
    virtual int32_t nGetTransparencyMode() = 0;                                       // 64
    virtual void GetFrameSourceRect(RECT* rect) = 0;                                  // 65
    virtual bool bIsTransparent() = 0;                                                // 66
    virtual void SetNoIntermediateBitmap() = 0;                                       // 67
    virtual void DrawFlippedWithGdiplus(HDC dc, int32_t x, int32_t y) = 0;            // 68
    // Works on the same count as Release, so one reference must be given up through one of the two
    // slots, not through both.
    virtual int32_t Release2() = 0;                                                   // 69
    virtual void DrawForDeviceEx(HDC dc, IBackgroundPainter* painter) = 0;            // 70
    virtual void GetBlend(int32_t* mode, int32_t* parameter) = 0;                     // 71
    virtual IImageFacade* pDuplicateInterface() = 0;                                  // 72
    virtual const RGBQUAD* pGetPalette() = 0;                                         // 73
    virtual void SetUserValue(int32_t value) = 0;                                     // 74

protected:
    // Protected, so code that holds an IImageFacade pointer cannot delete it directly and has to
    // go through Release or Destroy.
    virtual ~IImageFacade() = default;  // 75: deleting destructor, reached through Destroy
};

// The facade of one image. Made by the image on first request and kept until its end.
class CImageFacade final : public IImageFacade {
public:
    // Stores the pointer without adding a count. The image keeps its facade until its own end, so
    // a count held here would keep the image alive for ever. The image must not be null, since the
    // forwarding methods use it untested.
    explicit CImageFacade(CImage* image) : m_pImage(image) {}

    void Destroy() override;
    int32_t AddRef() override;
    int32_t Release() override;
    // The pointer comes without a count of its own; a caller that keeps it beyond its hold on the
    // facade has to add one.
    CImage* pGetImage() override { return m_pImage; }
    void SetDrawParametersFrom(CDrawParams* object) override;
    void SetSourceRect(const RECT* rect) override;
    bool bSetDisplayRect(const RECT* rect) override;
    SIZE* GetSize(SIZE* size) override;
    int32_t nGetFrameWidth() override;
    int32_t nGetFrameHeight() override;
    void SetCurrentFrame(int32_t index) override;
    void Draw(HDC dc) override;
    void DrawForDevice(HDC dc) override;
    HBITMAP hGetBitmap() override;
    // Adds a count to the object when there is one, so each successful call needs a matching
    // release.
    CDrawParamsRef* pGetDrawParameters() override;
    CXString& GetInfoText(CXString& text) override;
    // The disabled and greyed renderings and the display state record are not part
    // of the image library yet: their slots answer neutrally.
    bool bNextFrame(HWND window) override;
    // Returns the full value from the image's nStartAnimation, which is why the type is uint32_t
    // and not bool.
    uint32_t bStartAnimation(HWND window, uint32_t timerId) override;
    bool bOnAnimationTimer(uint32_t timerId) override;
    void StopAnimation() override;
    HICON hGetIcon() override;
    int32_t Reserved22() override;
    void SetClipRect(const RECT* rect) override;
    bool bIsAnimationAtEnd() override;
    int32_t nSetEnabled(int32_t value) override;
    void DrawDisabled(HDC) override {}
    bool bIsAnimated() override;
    void GetDisplayRect(RECT* rect) override;
    void GetClipRect(RECT* rect) override;
    bool bGetResolution(int32_t* dpiX, int32_t* dpiY) override;
    IImageFacade* pRenderToNewImageInterface(const SIZE* size, uint32_t background) override;
    uint64_t nGetDataId() override;
    void SetClipRoundRect(const RECT* rect, int32_t radiusX, int32_t radiusY) override;
    void GetClipRoundRect(RECT* rect, int32_t* radiusX, int32_t* radiusY) override;
    void SetTransparency(int32_t mode, uint32_t colour) override;
    int32_t nGetTypeId() override;
    bool bGetDisplayRectForMode(RECT* rect) override;
    void SetBlend(int32_t mode, int32_t alpha) override;
    IImageFacade* pConvertBitDepth(int32_t, uint32_t) override { return nullptr; }
    int32_t nGetBitsPerPixel() override;
    void SetupAnimation(int32_t duration, int32_t loop, int32_t twoWays, int32_t reverse) override;
    bool bGetTag(int32_t tag, CVMValue* value) override;
    LPCWSTR pGetTagList() override;
    bool bSetTag(int32_t tag, const CVMValue* value, CXError* error) override;
    bool bSaveFromDib(void* source, void* options, void* extra, CXError* error) override;
    bool bSaveWithMetadata(void* target, void* options, CXError* error) override;
    void SetBlendEx(int32_t mode, int32_t parameter, int32_t ignored) override;
    CXSerialBuffer* pWriteDisplayState() override { return nullptr; }
    void ReadDisplayState(CXSerialBuffer*) override {}
    IImageEditor* pCreateEditor() override;
    int32_t nGetPageCount() override;
    int32_t nGetCurrentPage() override;
    bool bSelectPage(int32_t index) override;
    IImageFacade* pCloneInterface() override;
    bool bHasAlphaChannel() override;
    bool bGetPixelBuffer(CImagePixelView* view) override;
    // The embedded animation; it lives as long as the image.
    CImageAnimation* pGetAnimation() override;
    bool bNeedsBackground() override;
    bool bCoversArea(int32_t height, int32_t width) override;
    int32_t nGetFrameCountX() override;
    int32_t nGetFrameCountY() override;
    bool bPlacementDependsOnSize() override;
    void DrawGreyed(HDC) override {}
    int32_t nGetTransparencyMode() override;
    // Makes the image compute the rectangle first, so this getter can change the image's state.
    void GetFrameSourceRect(RECT* rect) override;
    bool bIsTransparent() override;
    void SetNoIntermediateBitmap() override;
    void DrawFlippedWithGdiplus(HDC dc, int32_t x, int32_t y) override;
    // Goes through Release, so it can end the image and this facade in the same way.
    int32_t Release2() override { return Release(); }
    void DrawForDeviceEx(HDC dc, IBackgroundPainter* painter) override;
    void GetBlend(int32_t* mode, int32_t* parameter) override;
    IImageFacade* pDuplicateInterface() override;
    const RGBQUAD* pGetPalette() override;
    void SetUserValue(int32_t value) override;

private:
    // Private, so a facade can neither live on the stack nor be deleted from outside; Destroy is
    // the way to end it.
    ~CImageFacade() override = default;

    // Not owned and not counted. It is set by the constructor and no method here changes it, so
    // one facade serves one image for its whole life.
    CImage* m_pImage;
};
