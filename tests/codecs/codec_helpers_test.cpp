// The decoders' shared routines: data-block allocation, alpha premultiplication on both
// paths, BITMAPINFO sizes and the memory-copy loading of the buffer codecs.
#include <gtest/gtest.h>

#include <cstring>

#include "codec_test_support.h"
#include "codecs/codec_helpers.h"
#include "codecs/png_codec.h"
#include "codecs/webp_codec.h"
#include "image/image_types.h"

namespace {

// A 32-bit block of `width` x `height` pixels, every pixel the same B, G, R, A.
ImagePtr AlphaImage(int32_t width, int32_t height, const uint8_t (&pixel)[4], CDibData** data) {
    ImagePtr image(new CCodecPng(nullptr));
    auto* raster = static_cast<CDibImage*>(image.get());
    *data = static_cast<CDibData*>(raster->pNewDibData());
    EXPECT_TRUE(bAllocDibData(*raster, *data, width, height, int64_t{width} * 4, true));
    for (int32_t i = 0; i < width * height; ++i)
        std::memcpy((*data)->pGetBits() + 4 * i, pixel, 4);
    return image;
}

TEST(CodecHelpers, AllocatedBlockCoversTheImage) {
    ImagePtr image(new CCodecPng(nullptr));
    auto* raster = static_cast<CDibImage*>(image.get());
    auto* data = static_cast<CDibData*>(raster->pNewDibData());
    ASSERT_TRUE(bAllocDibData(*raster, data, 5, 3, 16, false));
    const BITMAPINFOHEADER& header = data->pGetHeader()->bmiHeader;
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biSizeImage, 48u);
    EXPECT_EQ(data->nGetHeaderBytes(), 40u);
    EXPECT_EQ(image->rGetSourceRect().right, 5);
    EXPECT_EQ(image->rGetFrameSourceRect().bottom, 3);
    EXPECT_EQ(raster->nGetDeviceFrame(), 0);
    EXPECT_FALSE(image->bHasAlphaChannel());
    // Sizes that cannot be pixels, rows too short and limits are refused.
    EXPECT_FALSE(bAllocDibData(*raster, data, 0, 3, 16, false));
    EXPECT_FALSE(bAllocDibData(*raster, data, 5, -1, 16, false));
    EXPECT_FALSE(bAllocDibData(*raster, data, 5, 3, 8, false));
    EXPECT_FALSE(bAllocDibData(*raster, data, 100000, 100000, 400000, true));

    EXPECT_EQ(nBitmapInfoSize(1), 48u);
    EXPECT_EQ(nBitmapInfoSize(8), 1064u);
    EXPECT_EQ(nBitmapInfoSize(16), 40u);
    EXPECT_EQ(nBitmapInfoSize(24), 40u);
    EXPECT_EQ(nBitmapInfoSize(32), 52u);
}

TEST(CodecHelpers, PremultiplyRoundsByPath) {
    struct STCase {
        int32_t width;  // a multiple of 4 takes the vector path
        uint8_t pixel[4];
        uint8_t expected[4];
    };
    const STCase cases[] = {
        {5, {200, 100, 50, 128}, {100, 50, 25, 128}},
        {8, {200, 100, 50, 128}, {100, 50, 25, 128}},
        {5, {10, 10, 10, 100}, {3, 3, 3, 100}},
        {8, {10, 10, 10, 100}, {4, 4, 4, 100}},
        {5, {9, 8, 7, 0}, {0, 0, 0, 0}},
        {8, {9, 8, 7, 0}, {0, 0, 0, 0}},
        {5, {9, 8, 7, 255}, {9, 8, 7, 255}},
        {8, {9, 8, 7, 255}, {9, 8, 7, 255}},
    };
    for (const STCase& c : cases) {
        CDibData* data = nullptr;
        ImagePtr image = AlphaImage(c.width, 2, c.pixel, &data);
        PremultiplyAlpha(data);
        const uint8_t* last = data->pGetBits() + (2 * c.width - 1) * 4;
        EXPECT_EQ(std::memcmp(last, c.expected, 4), 0)
            << "width " << c.width << " alpha " << int(c.pixel[3]);
    }
}

TEST(CodecHelpers, PremultiplyWithoutRowsDoesNothing) {
    // A height of 0 and an image-size field of 0 must not be divided by.
    CDibData* data = nullptr;
    const uint8_t pixel[4] = {1, 2, 3, 4};
    ImagePtr image = AlphaImage(4, 1, pixel, &data);
    data->pGetHeader()->bmiHeader.biSizeImage = 0;
    data->pGetHeader()->bmiHeader.biHeight = 0;
    PremultiplyAlpha(data);
    EXPECT_EQ(data->pGetBits()[0], 1);
    PremultiplyAlpha(nullptr);
}

TEST(BufferCodecs, ForeignBytesFailBeforeTheDataBlock) {
    bool ok = true;
    ImagePtr png = DecodeWith<CCodecPng>({}, kSourceFile, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(png->pGetData(), nullptr);
    ImagePtr webp = DecodeWith<CCodecWebp>({'R', 'I', 'F', 'F', 0, 0, 0, 0}, kSourceFile, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(webp->pGetData(), nullptr);
    // A signature without a decoder: the data block made for it is released again.
    ImagePtr signed_ =
        DecodeWith<CCodecPng>({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, kSourceFile, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(signed_->pGetData(), nullptr);
}

}  // namespace
