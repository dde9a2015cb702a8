// Shared helpers of the codec tests: images held by one reference, and decoding bytes with a
// codec class.
#pragma once

#include <memory>
#include <vector>

#include "image/dib_data.h"
#include "image/dib_image.h"
#include "memory_source.h"

struct ReleaseImage {
    void operator()(CImage* image) const {
        if (image) image->Release();
    }
};
using ImagePtr = std::unique_ptr<CImage, ReleaseImage>;

inline CDibData* pDibDataOf(CImage* image) {
    auto* raster = dynamic_cast<CDibImage*>(image);
    return raster ? raster->pGetDibData() : nullptr;
}

// A new image of the codec class decoding the bytes; the decoder's answer in `ok`.
template <typename TCodec>
ImagePtr DecodeWith(std::vector<uint8_t> bytes, int32_t kind, bool* ok, CXError* error = nullptr) {
    ImagePtr image(new TCodec(nullptr));
    CMemorySource source(std::move(bytes), u"test.bmp");
    *ok = image->bLoadFromStream(source.pGet(), kind, error);
    return image;
}
