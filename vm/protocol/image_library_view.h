// What another module of the runtime sees of the image library that pQueryProxy (1) hands out:
// the leading slots of the manager, of the images it loads (their facades) and of draw
// parameters, as the runtime's image controls call them. The module's own classes derive
// from these views and continue their tables, so the slot order here is theirs.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"
#include "vm/protocol/vm_services.h"

class CDrawParams;
class CDrawParamsRef;
class CImage;
class CStreamHolder;
class CXError;
class CXString;
class IImageReader;

// Draw parameters: how an image is placed and which frame of its strip shows.
class IDrawParamsView {
public:
    virtual void Reserved0() {}
    virtual int32_t AddRef() = 0;           // 1
    virtual int32_t Release() = 0;          // 2
    virtual CDrawParams* pGetParams() = 0;  // 3: the parameters behind the view

protected:
    ~IDrawParamsView() = default;
};

// An image of the library (its facade): slots 1 to 20.
class IImageFacadeView {
public:
    virtual void Destroy() = 0;                                           // 1
    virtual int32_t AddRef() = 0;                                         // 2
    virtual int32_t Release() = 0;                                        // 3
    virtual CImage* pGetImage() = 0;                                      // 4
    virtual void SetDrawParametersFrom(CDrawParams* object) = 0;          // 5
    virtual void SetSourceRect(const RECT* rect) = 0;                     // 6
    virtual bool bSetDisplayRect(const RECT* rect) = 0;                   // 7
    virtual SIZE* GetSize(SIZE* size) = 0;                                // 8: the whole strip
    virtual int32_t nGetFrameWidth() = 0;                                 // 9
    virtual int32_t nGetFrameHeight() = 0;                                // 10
    virtual void SetCurrentFrame(int32_t index) = 0;                      // 11
    virtual void Draw(HDC dc) = 0;                                        // 12
    virtual void DrawForDevice(HDC dc) = 0;                               // 13
    virtual HBITMAP hGetBitmap() = 0;                                     // 14
    virtual CDrawParamsRef* pGetDrawParameters() = 0;                     // 15: one reference added
    virtual CXString& GetInfoText(CXString& text) = 0;                    // 16
    virtual bool bNextFrame(HWND window) = 0;                             // 17
    virtual uint32_t bStartAnimation(HWND window, uint32_t timerId) = 0;  // 18: the timer or 0
    // 19: false unless the id is the image's running timer; then the next frame and the timer
    // set again for it (none after the last frame).
    virtual bool bOnAnimationTimer(uint32_t timerId) = 0;
    virtual void StopAnimation() = 0;  // 20

protected:
    ~IImageFacadeView() = default;
};

// The manager: slots 0 to 8. Loaders answer a facade that keeps its image alive, or null.
class IImageLibraryView {
public:
    virtual void Reserved0() {}
    virtual int32_t AddRef() = 0;   // 1
    virtual int32_t Release() = 0;  // 2
    virtual IImageFacadeView* pLoadFromStreamItf(CStreamHolder* stream, int32_t kind,
                                                 CXError* error) = 0;  // 3
    virtual IImageFacadeView* pLoadWithReaderItf(IImageReader* reader, LPCWSTR name1, LPCWSTR name2,
                                                 CXError* error) = 0;  // 4
    // 5: the name only tells the format.
    virtual IImageFacadeView* pLoadFromMemoryItf(LPCWSTR name, const void* data, uint32_t size,
                                                 CXError* error) = 0;
    virtual IImageFacadeView* pLoadFromFileItf(LPCWSTR path, CXError* error) = 0;  // 6
    virtual IImageFacadeView* pLoadFromResourceItf(HMODULE module, LPCWSTR name, LPCWSTR type,
                                                   CXError* error) = 0;  // 7
    virtual IDrawParamsView* pNewDrawParameters() = 0;                   // 8: one reference

protected:
    ~IImageLibraryView() = default;
};

// The proxy of code 1: slot 7 gives the manager with one more reference.
class IImageLibraryProxyView : public IComposanteProxy {
public:
    virtual IImageLibraryView* pGetImageLibrary() = 0;

protected:
    ~IImageLibraryProxyView() = default;
};
