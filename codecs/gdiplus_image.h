// CGdiplusImage: the image of JPEG, GIF, TIFF and PNG streams while an image library's GDI+
// codec switch is on: the decoded picture stays a GDI+ bitmap (in a CGdiplusImageData block
// shared with clones) and is drawn through GDI+ with image attributes for the colour key.
// Streams of more than one frame are refused, so that the library falls back to its own codecs.
#pragma once

#include <cstdint>

#include "image/image.h"
#include "platform/gdiplus/gdiplus_types.h"

class CGdiplusImageData;

class CGdiplusImage final : public CImage {
public:
    CGdiplusImage(CImageLibrary* owner, int32_t typeId);
    ~CGdiplusImage() override;

    void SetSourceRect(const RECT* rect) override;
    bool bSetDisplayRect(const RECT* rect) override;
    void GetSize(SIZE* size) override;
    void Draw(HDC dc) override;
    void DrawForDevice(HDC dc) override;
    void DrawForDeviceEx(HDC dc, IBackgroundPainter*) override { DrawForDevice(dc); }
    HBITMAP hGetBitmap() override { return nullptr; }
    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;
    void GetInfoText(CXString& text) override;
    int32_t nGetFormatNameId() override;
    CImageData* pNewDibData() override;
    bool bGetResolution(int32_t* dpiX, int32_t* dpiY) override;
    bool bIsTransparent() override;
    int32_t nGetTypeId() override;
    void SetBlend(int32_t mode, int32_t alpha) override;
    int32_t nGetBitsPerPixel() override;
    void SetNoIntermediateBitmap() override { m_bNoIntermediateBitmap = true; }
    void SetBlendEx(int32_t mode, int32_t parameter, int32_t) override {
        SetBlend(mode, parameter);
    }
    bool bHasAlphaChannel() override;
    bool bGetPixelBuffer(CImagePixelView*) override { return false; }
    void GetBlend(int32_t* mode, int32_t* parameter) override;
    const RGBQUAD* pGetPalette() override { return nullptr; }
    // Renderings through the owner's saver and loader are not part of the image library yet.
    CImage* pRenderToNewImage(const SIZE*, uint32_t) override { return nullptr; }
    // The bitmap as PNG through GDI+'s encoder.
    bool bSaveToStream(CStreamHolder* stream) override;
    CImage* pClone() override;
    CImage* pDuplicate() override { return nullptr; }

    CGdiplusImageData* pGetGdiplusData() const;

private:
    // One draw: the graphics object and the frame source rectangle in pixels.
    struct STDraw {
        GpGraphics* pGraphics;
        GpBitmap* pBitmap;
        const GpImageAttributes* pAttributes;
        RECT source;
    };
    void DrawRect(const STDraw& draw, const RECT& target, const RECT& source) const;
    void DrawNatural(const STDraw& draw, const RECT& display);
    void DrawCentred(const STDraw& draw);
    void DrawStretched(const STDraw& draw, const RECT& display);
    void DrawTiled(const STDraw& draw);
    void DrawProportional(const STDraw& draw, bool centred, bool larger, bool noEnlarge);
    // A key colour for the transparency mode, or false for none.
    bool bKeyColour(GpBitmap* bitmap, ARGB* key);

    int32_t m_nComputedFrame = -1;
    bool m_bNoIntermediateBitmap = false;
    int32_t m_nBlendMode = 0;
    int32_t m_nBlendParameter = 0;
    int32_t m_nTypeId;
    bool m_bDrawingForDevice = false;
    RECT m_savedDisplayRect = {0, 0, 0, 0};
};
