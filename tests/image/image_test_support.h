// Helpers of the image tests: raster images held by one reference and DIB data blocks built
// from a header and rows.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "image/dib_data.h"
#include "image/dib_image.h"

struct ReleaseImage {
    void operator()(CImage* image) const {
        if (image) image->Release();
    }
};
using ImagePtr = std::unique_ptr<CImage, ReleaseImage>;

struct ReleaseData {
    void operator()(CImageData* data) const {
        if (data) data->Release();
    }
};
using DataPtr = std::unique_ptr<CImageData, ReleaseData>;

// A block with a 40-byte header, `tableEntries` colour entries (0x00RRGGBB), and rows.
inline CDibData* pMakeDib(int32_t width, int32_t height, uint16_t bits,
                          const std::vector<uint32_t>& table, const std::vector<uint8_t>& rows,
                          uint32_t imageSize) {
    CDibData* data = new CDibData();
    const uint64_t headerBytes = 40 + 4 * table.size();
    CByteBlock header = pAllocBytes(headerBytes, true);
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(header.get());
    info->biSize = 40;
    info->biWidth = width;
    info->biHeight = height;
    info->biPlanes = 1;
    info->biBitCount = bits;
    info->biSizeImage = imageSize;
    if (!table.empty()) std::memcpy(header.get() + 40, table.data(), 4 * table.size());
    CByteBlock bits_ = pAllocBytes(rows.size(), false);
    std::memcpy(bits_.get(), rows.data(), rows.size());
    data->SetHeader(std::move(header), headerBytes);
    data->SetBits(std::move(bits_), rows.size());
    data->SetSize(width, height);
    return data;
}

// A raster image showing the block (its only other holder).
inline ImagePtr MakeImage(CDibData* data) {
    ImagePtr image(new CDibImage(nullptr));
    image->AttachData(data);
    data->Release();
    return image;
}
