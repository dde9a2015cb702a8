// CDibImage: the GDI raster image: a DIB in a shared CDibData block, plus what GDI needs to
// draw it fast: a device bitmap made from the DIB (for the current frame row of a strip), a
// 1-bit transparency mask and the cache of stretched renderings. These belong to one image;
// the data block is shared with its clones. Base of every raster codec class.
#pragma once

#include <cstdint>

#include "image/image.h"
#include "image/rendered_bitmap_cache.h"

class CDibData;

class CDibImage : public CImage {
public:
    explicit CDibImage(CImageLibrary* owner);
    ~CDibImage() override;

    void SetSourceRect(const RECT* rect) override;
    bool bSetDisplayRect(const RECT* rect) override;
    void GetSize(SIZE* size) override;
    // The current frame by the display mode of the draw parameters (image/drawing/): on screens
    // and bitmaps through the device bitmap, on other devices from the DIB bits.
    void Draw(HDC dc) override;
    void DrawForDevice(HDC dc) override { DrawForDeviceEx(dc, nullptr); }
    void DrawForDeviceEx(HDC dc, IBackgroundPainter* painter) override;
    HBITMAP hGetBitmap() override;
    bool bLoadFromStream(CStreamHolder*, int32_t, CXError*) override { return false; }
    void GetInfoText(CXString& text) override;
    int32_t nGetFormatNameId() override { return 1086; }
    CImageData* pNewDibData() override;
    bool bGetResolution(int32_t* dpiX, int32_t* dpiY) override;
    bool bIsTransparent() override;
    int32_t nGetTypeId() override { return 1; }
    void SetBlend(int32_t mode, int32_t alpha) override;
    int32_t nGetBitsPerPixel() override;
    void SetNoIntermediateBitmap() override { m_bNoIntermediateBitmap = true; }
    void SetBlendEx(int32_t mode, int32_t parameter, int32_t ignored) override;
    bool bHasAlphaChannel() override { return m_bAlpha; }
    bool bGetPixelBuffer(CImagePixelView* view) override;
    void GetBlend(int32_t* mode, int32_t* parameter) override;
    const RGBQUAD* pGetPalette() override;
    // Renderings into other depths are not part of the image library yet.
    CImage* pRenderToNewImage(const SIZE*, uint32_t) override { return nullptr; }
    // A new CDibImage (whatever the class of this one) sharing the data block.
    CImage* pClone() override;
    // The same with a deep copy of the data block; null when it cannot be copied.
    CImage* pDuplicate() override;

    // ---- Device bitmap and mask.
    // Shows an existing device bitmap (the image takes it).
    void AttachBitmap(HBITMAP bitmap);
    // Makes the device bitmap (and the mask of a mask plane) from the DIB; with resetSource the
    // source rectangle becomes the whole bitmap. False without a data block, header or
    // result.
    bool bCreateBitmap(HDC dc, bool resetSource);
    // Builds the 1-bit mask of the key colour of `mode` and blacks the keyed pixels.
    void BuildMask(HDC dc, int32_t mode, uint32_t colour);
    void PrepareDeviceBitmap(HDC dc);
    void MakePaletteDeviceCopy();
    // Pixels of the key colour (0x00BBGGRR) become black in the uncompressed DIB rows.
    void KeyColourToBlack(uint32_t colour);
    // Keeps a DIB copy of the mask bitmap in the data block.
    void CaptureMaskDib(HDC dc, HBITMAP mask);
    // Deletes the device and mask bitmaps and the cached renderings.
    void DropDeviceBitmap();

    CDibData* pGetDibData() const;
    HBITMAP hGetDeviceBitmap() const { return m_hBitmap; }
    HBITMAP hGetMaskBitmap() const { return m_hMask; }
    int32_t nGetMaskMode() const { return m_nMaskMode; }
    int32_t nGetDeviceFrame() const { return m_nDeviceFrame; }
    void SetDeviceFrame(int32_t frame) { m_nDeviceFrame = frame; }
    void SetAlpha(bool alpha) { m_bAlpha = alpha; }
    void SetOwnTransparency(bool own) { m_bOwnTransparency = own; }
    bool bHasOwnTransparency() const { return m_bOwnTransparency; }
    bool bIsDibDirect() const { return m_bDibDirect; }
    bool bIsPaletteMode() const { return m_bPaletteMode; }
    int32_t nGetStretchMode() const { return m_nStretchMode; }
    CRenderedBitmapCache& rGetCache() { return m_cache; }

protected:
    // What a clone of any raster class copies besides the data block.
    void CopyRasterCloneFields(CDibImage& clone) const;

private:
    // An image never given a source rectangle shows its whole bitmap.
    void ShowWholeBitmapWithoutSource();
    void ConvertTo24BitSections();

    HBITMAP m_hBitmap = nullptr;
    HDC m_hBitmapDc = nullptr;
    HBITMAP m_hMask = nullptr;
    HDC m_hMaskDc = nullptr;
    bool m_bDibDirect = false;
    int32_t m_nMaskMode = 1;
    int32_t m_nDeviceFrame = -1;
    CRenderedBitmapCache m_cache;
    bool m_bNoIntermediateBitmap = false;
    RECT m_lastDisplayRect = {0, 0, 0, 0};
    bool m_bOwnTransparency = false;
    bool m_bPaletteMode = false;
    int32_t m_nStretchMode = 3;  // COLORONCOLOR
    bool m_bAlpha = false;
    int32_t m_nBlendMode = 0;
    int32_t m_nBlendParameter = 0;
};
