// The two-plane "IBM" icon: the colour image from the second bitmap, the mask plane from the
// first, one block with the mask after the colour rows; damaged headers fail.
#include <gtest/gtest.h>

#include <cstring>

#include "codec_test_support.h"
#include "codecs/icw_codec.h"
#include "image/dib_geometry.h"

namespace {

// Appends the low `bytes` bytes of x, lowest first, so the order of the calls is the layout of the
// file.
void Put(std::vector<uint8_t>& v, uint32_t x, int bytes) {
    for (int i = 0; i < bytes; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// Planes of `bits` bits: the mask plane's bytes are 0xA0 + row, the colour plane's row * 3 + 1;
// the colour tables are a grey ramp.
std::vector<uint8_t> Icw(int32_t width, int32_t height, uint16_t bits, uint32_t infoSize = 40) {
    const uint32_t colours = bits <= 8 ? 1u << bits : 0;
    const uint32_t stride = (width * bits + 31) / 32 * 4;
    // This single byte shifts everything after it: the first "BM" is at offset 1, its info header
    // at 15.
    std::vector<uint8_t> f = {'I'};
    auto bitmap = [&](uint8_t (*row)(int32_t)) {
        Put(f, 'B' | 'M' << 8, 2);
        Put(f, 0, 4);
        Put(f, 0, 4);
        // The pixel offset counts from the bitmap's own "BM", not from the start of the file; with
        // 16 colours it is 118.
        Put(f, 14 + 40 + 4 * colours, 4);
        // Only the declared size changes with `infoSize`; the header written is 40 bytes long in
        // any case.
        Put(f, infoSize, 4);
        Put(f, width, 4);
        Put(f, height, 4);
        Put(f, 1, 2);
        Put(f, bits, 2);
        // These 24 zero bytes complete the 40-byte header after the 16 written above.
        for (int i = 0; i < 6; ++i)
            Put(f, 0, 4);
        // The multiplication copies the grey level into blue, green and red: with 16 colours,
        // entry 1 is 17, or 0x111111.
        for (uint32_t i = 0; i < colours; ++i)
            Put(f, (i * 255 / (colours - 1)) * 0x010101u, 4);
        for (int32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < stride; ++x)
                f.push_back(row(y));
    };
    bitmap([](int32_t y) { return static_cast<uint8_t>(0xA0 + y); });
    bitmap([](int32_t y) { return static_cast<uint8_t>(y * 3 + 1); });
    return f;
}

TEST(IcwDecoder, PlanesOfEveryDepth) {
    for (uint16_t bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        const int32_t w = 32, h = 5;
        bool ok = false;
        ImagePtr image = DecodeWith<CCodecIcw>(Icw(w, h, bits), 1, &ok);
        ASSERT_TRUE(ok);
        const CDibData* data = pDibDataOf(image.get());
        ASSERT_NE(data, nullptr);
        const BITMAPINFOHEADER& info = data->pGetHeader()->bmiHeader;
        EXPECT_EQ(info.biWidth, w);
        EXPECT_EQ(info.biHeight, h);
        EXPECT_EQ(info.biBitCount, bits);
        const uint64_t d = uint64_t(nDibStride(w, bits, 1)) * h;
        // The block holds both planes and one more byte: at 4 bits a plane is 16 * 5 = 80 bytes,
        // so 161 in all. The mask has the same depth and stride as the colour image.
        ASSERT_EQ(data->nGetBitsBytes(), 2 * d + 1);
        ASSERT_TRUE(data->bHasMaskPlane());
        EXPECT_TRUE(data->bMaskUsesMainHeader());
        EXPECT_EQ(data->pGetMaskPlane(), data->pGetBits() + d);
        const uint64_t stride = d / h;
        for (int32_t y = 0; y < h; ++y) {
            // The rows stay in file order. Checking the first byte of a colour row and the last of
            // a mask row shows that whole strides were copied.
            EXPECT_EQ(data->pGetBits()[y * stride], y * 3 + 1);
            EXPECT_EQ(data->pGetMaskPlane()[y * stride + stride - 1], 0xA0 + y);
        }
        const uint64_t tableBytes = data->nGetHeaderBytes() - sizeof(BITMAPINFOHEADER);
        EXPECT_EQ(tableBytes, bits <= 8 ? 4u << bits : 0u);  // no table read for 24 bits
        if (bits <= 8) {
            EXPECT_EQ(data->pGetHeader()->bmiColors[(1 << bits) - 1].rgbRed, 255);
        }
    }
}

TEST(IcwDecoder, DamagedHeadersFail) {
    std::vector<uint8_t> notBm = Icw(16, 4, 4);
    notBm[1] = 'X';
    std::vector<uint8_t> noSecond = Icw(16, 4, 4);
    // Header, table and rows of the first bitmap end at 151, so of the second only the "B" is
    // left.
    noSecond.resize(1 + 14 + 40 + 64 + 8 * 4 + 1);  // the second "BM" is cut
    std::vector<uint8_t> shortHeader = Icw(16, 4, 4);
    shortHeader.resize(30);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"no BM at offset 1", notBm},        {"108-byte header", Icw(16, 4, 4, 108)},
        {"second bitmap missing", noSecond}, {"short info header", shortHeader},
        {"sides too large", Icw(16, 4, 4)},
    };
    for (const auto& [name, file] : cases) {
        std::vector<uint8_t> bytes = file;
        if (std::string(name) == "sides too large") {
            // Offsets 19 and 23 are the width and height of the first bitmap. Their low three
            // bytes become 0x7F, so each side is 8355711.
            for (size_t at : {size_t{19}, size_t{23}})
                std::memset(&bytes[at], 0x7F, 3);
        }
        // Starts as true so that the test passes only if the decoder reports a failure.
        bool ok = true;
        DecodeWith<CCodecIcw>(bytes, 1, &ok);
        EXPECT_FALSE(ok) << name;
    }
}

}  // namespace
