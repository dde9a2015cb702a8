// IZEPImage: the drawing-destination interface of an Image value, implemented alike by the
// runtime's image controls (33 slots, in this order: other modules call them by slot). The
// defaults answer what a destination without that ability answers (nothing, 0, null), so a
// destination overrides only what it offers.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

class CBitmapEffects;
class CPicture;
class CVMValue;
class CXBlob;
class CXError;
class IDrawAttributes;
class IDrawContext;
class IZEPImageHost;

class IZEPImage {
public:
    virtual int32_t AddRef() = 0;                 // 0
    virtual int32_t Release() = 0;                // 1
    virtual void* pGetMain() { return this; }     // 2: the object behind the interface
    virtual int32_t nSlot3() { return 1; }        // 3
    virtual void Slot4() {}                       // 4
    virtual void Slot5() {}                       // 5
    virtual void Destroy(int32_t /*flags*/) {}    // 6: bit 0 also frees the memory
    virtual int32_t nGetVersion() { return 12; }  // 7
    // 8: pGetDrawContext (slot 32) without an error object.
    virtual IDrawContext* pGetDrawContextDefault(uint32_t /*flags*/, int32_t /*bitsPerPixel*/) {
        return nullptr;
    }
    virtual void Slot9() {}  // 9
    // 10: the pixel-effects object with a reference added, or null.
    virtual CBitmapEffects* pGetBitmapEffects() { return nullptr; }
    // 11: the destination's content becomes the picture (null: empty).
    virtual void SetPicture(CPicture* /*picture*/) {}
    // 12: marks the changed area for repainting; rect is a RECT {left, top, right, bottom},
    // null for the whole destination.
    virtual void Invalidate(const void* rect, BOOL erase) = 0;
    virtual int32_t nGetWidth() { return 0; }   // 13: pixels
    virtual int32_t nGetHeight() { return 0; }  // 14: pixels
    // 15: the destination's drawing attributes (no reference added), or null.
    virtual IDrawAttributes* pGetDrawAttributes() { return nullptr; }
    // 16: keeps the new attributes (a reference added) and releases the old ones.
    virtual void SetDrawAttributes(IDrawAttributes* /*attributes*/) {}
    // 17: a device context on the destination's pixels, or null.
    virtual HDC hGetDC(uint32_t /*flags*/, int32_t /*bitsPerPixel*/) { return nullptr; }
    // 18: ends drawing on the destination: flushes its context, gives back its device context.
    virtual void EndDrawing(int32_t flag) = 0;
    virtual BOOL bPixelAlphaFromContext() { return FALSE; }  // 19
    virtual int32_t nSlot20() { return 0; }                  // 20
    virtual BOOL bIsBitmap() { return FALSE; }               // 21
    virtual BOOL bKeepsAlpha() { return FALSE; }             // 22
    // 23: the content as a picture with a reference added, or null. request is 256 (copies),
    // 512 (saves) or 1024 (pixel edits); background is a ColourValue.
    virtual CPicture* pGetPicture(int32_t /*request*/, int32_t /*bitsPerPixel*/,
                                  uint32_t /*background*/) {
        return nullptr;
    }
    // 24: the background used when the content is redrawn (a ColourValue and an opacity).
    virtual BOOL bGetBackgroundColour(uint32_t* /*colour*/, int32_t* /*opacity*/) { return FALSE; }
    virtual BOOL bHasDC() { return FALSE; }        // 25
    virtual BOOL bSavesItself() { return FALSE; }  // 26
    // 27: controls that write their own files (name, codec id, codec parameters, bits per
    // pixel, result value, error).
    virtual void SaveThroughCodec(LPCWSTR /*name*/, int32_t /*codec*/, void* /*parameters*/,
                                  int32_t /*bitsPerPixel*/, CVMValue* /*result*/,
                                  CXError* /*error*/) {}
    // 28: the content saved in its own format into the blob.
    virtual BOOL bSaveToBuffer(CXBlob* /*out*/) { return FALSE; }
    virtual double dGetScale() { return 1.0; }                 // 29
    virtual IZEPImageHost* pGetHost() { return nullptr; }      // 30: a reference added
    virtual CPicture* pGetSourcePicture() { return nullptr; }  // 31: a reference added
    // 32: the drawing context with a reference added, or null (the reason in error).
    virtual IDrawContext* pGetDrawContext(uint32_t /*flags*/, int32_t /*bitsPerPixel*/,
                                          CXError* /*error*/) {
        return nullptr;
    }

protected:
    ~IZEPImage() = default;
};
