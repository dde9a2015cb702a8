// CGdiplusPreparedBitmap: a part of a GDI+ picture's image made ready for the picture root to
// draw. It borrows the picture's image when GDI+ can draw that directly, else owns a copy.
#pragma once

#include <atomic>

#include "draw/prepared_bitmap.h"
#include "platform/gdiplus/gdiplus_types.h"

class IDrawContext;

// The GDI+ graphics of the context's surface, or null.
GpGraphics* pGraphicsOfContext(IDrawContext* context);

class CGdiplusPreparedBitmap final : public IPreparedBitmap {
public:
    // The image's part at `source`; an owned image is disposed with the prepared bitmap.
    CGdiplusPreparedBitmap(GpImage* image, const CDblRect& source, bool owned);
    CGdiplusPreparedBitmap(const CGdiplusPreparedBitmap&) = delete;
    CGdiplusPreparedBitmap& operator=(const CGdiplusPreparedBitmap&) = delete;

    // The prepared bitmap of `image`'s part at `source`, copied when GDI+ cannot draw the
    // image itself (CMYK and indexed pixels); null for an empty part or when GDI+ refuses.
    static CGdiplusPreparedBitmap* pCreate(GpImage* image, const CDblRect& source);

    int32_t AddRef() override;
    int32_t Release() override;
    // On the context's GDI+ graphics; nothing without one.
    void Draw(IDrawContext* context, const CDblRect* destination,
              const STPreparedDrawOptions* options) override;
    IPreparedBitmap* pCreateScaled(void* reserved, const double* size,
                                   const STPreparedDrawOptions* options) override;
    ColourValue nGetFirstPixel(uint8_t* alpha) override;
    void ApplyMirror(CDrawParams* params) override;
    CDblRect GetBounds() override { return m_source; }

private:
    ~CGdiplusPreparedBitmap() override;

    // Replaces a borrowed image by an owned copy of the source part; false when GDI+ refuses.
    bool bCropToOwnCopy();
    // With `corrected`, the one-pixel placement corrections apply (metafiles are then drawn
    // like bitmaps).
    void DrawOn(GpGraphics* graphics, const CDblRect& destination,
                const STPreparedDrawOptions& options, bool corrected);

    std::atomic<int32_t> m_nReferences{1};
    GpImage* m_pImage;
    CDblRect m_source;
    int32_t m_nOwnership;  // 0 borrowed; 2 owned and disposed here
};
