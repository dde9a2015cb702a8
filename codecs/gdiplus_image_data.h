// CGdiplusImageData: the data block of GDI+ images: the decoded GDI+ bitmap (disposed with the
// block), its whole size (frames stacked), the image attributes of the draw in progress and a
// random identity. Two such blocks never compare equal, so the instance cache never shares them.
#pragma once

#include <cstdint>

#include "image/image_data.h"
#include "platform/gdiplus/gdiplus_types.h"

inline constexpr int32_t kImageDataGdiplus = 3;

class CGdiplusImageData final : public CImageData {
public:
    explicit CGdiplusImageData(int32_t typeId);
    ~CGdiplusImageData() override;

    bool bEquals(const CImageData*) const override { return false; }
    int32_t nGetKind() const override { return kImageDataGdiplus; }
    uint64_t nGetId() const override { return m_nId; }

    // Takes the bitmap (a previous one is disposed).
    void SetBitmap(GpBitmap* bitmap);
    GpBitmap* pGetBitmap() const { return m_pBitmap; }
    void SetStatus(Status status) { m_nStatus = status; }
    Status nGetStatus() const { return m_nStatus; }
    void SetSize(int32_t width, int32_t height) {
        m_nWidth = width;
        m_nHeight = height;
    }
    int32_t nGetWidth() const { return m_nWidth; }
    int32_t nGetHeight() const { return m_nHeight; }
    void SetAttributes(GpImageAttributes* attributes) { m_pAttributes = attributes; }
    GpImageAttributes* pGetAttributes() const { return m_pAttributes; }
    int32_t nGetTypeId() const { return m_nTypeId; }

private:
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    uint64_t m_nId;
    GpBitmap* m_pBitmap = nullptr;
    Status m_nStatus = Ok;
    GpImageAttributes* m_pAttributes = nullptr;  // not owned: lives for one draw
    int32_t m_nTypeId;
};
