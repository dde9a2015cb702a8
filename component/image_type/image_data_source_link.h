// CImageDataSourceLink: how a data-source record carries an Image as its source. The record's
// references are references to the image; its bytes are the image saved in its own format.
#pragma once

#include <cstdint>

#include "foundation/data_source.h"

class CZEPImage;

class CImageDataSourceLink final : public IXDataSourceObject {
public:
    explicit CImageDataSourceLink(CZEPImage* image) : m_pImage(image) {}
    CImageDataSourceLink(const CImageDataSourceLink&) = delete;
    CImageDataSourceLink& operator=(const CImageDataSourceLink&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    bool bFillData(CXBlob& out) override;

    CZEPImage* pGetImage() const { return m_pImage; }

private:
    CZEPImage* m_pImage;
};
