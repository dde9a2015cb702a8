// The JPEG decoder against files made by libjpeg and Pillow: the DIB's shape, its pixels equal
// to libjpeg's own decode byte for byte (and within 1 of Pillow's), refused colour spaces,
// truncated and empty input, the signature test and the header information.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codec_test_support.h"
#include "codecs/jpeg_codec.h"
#include "foundation/xstring.h"
#include "image/metadata/metadata_segment.h"
#include "jpeg_test_files.h"

namespace {

using JpegPtr = std::unique_ptr<CCodecJpeg, ReleaseImage>;

// The source ends with this call, so the tests can look only at what the image took in while
// loading. With `headerOnly` the image learns its size but gets no pixels.
JpegPtr Decode(const std::vector<uint8_t>& file, bool* ok, bool headerOnly = false) {
    JpegPtr image(new CCodecJpeg(nullptr));
    CMemorySource source(file, u"test.jpg");
    *ok = headerOnly ? image->bLoadInfo(source.pGet(), 1, nullptr)
                     : image->bLoadFromStream(source.pGet(), 1, nullptr);
    return image;
}

// The DIB's rows (bottom-up, padded) against the direct decode (top-down, packed).
void ExpectSamePixels(CCodecJpeg& image, const STDirectDecode& expected) {
    const CDibData* data = image.pGetDibData();
    ASSERT_NE(data, nullptr);
    const BITMAPINFOHEADER& header = data->pGetHeader()->bmiHeader;
    ASSERT_EQ(header.biWidth, expected.nWidth);
    ASSERT_EQ(header.biHeight, expected.nHeight);
    ASSERT_EQ(header.biBitCount, expected.nComponents * 8);
    const size_t row = static_cast<size_t>(expected.nWidth) * expected.nComponents;
    // Rows are padded to a multiple of 4 bytes: 21 colour pixels take 63 bytes and a stride of 64,
    // 21 grey ones a stride of 24.
    const size_t stride = (row + 3) & ~size_t{3};
    ASSERT_EQ(data->nGetBitsBytes(), stride * expected.nHeight);
    for (int y = 0; y < expected.nHeight; ++y) {
        const uint8_t* got = data->pGetBits() + (expected.nHeight - 1 - y) * stride;
        // The bytes are compared without swapping, so DecodeDirect has to deliver the components
        // in the DIB's order.
        ASSERT_EQ(std::memcmp(got, &expected.pixels[y * row], row), 0) << "row " << y;
        // The padding must be zero, not leftover memory, so that equal pictures give equal blocks.
        for (size_t pad = row; pad < stride; ++pad)
            EXPECT_EQ(got[pad], 0);
    }
}

struct STCodingCase {
    const char* name;
    STJpegSpec spec;
};

// Width and height keep the defaults of STJpegSpec, which the tests below see as 21 x 13; a test
// that needs another size sets it afterwards.
STJpegSpec Spec(J_COLOR_SPACE input, J_COLOR_SPACE coded, int sampling, bool progressive,
                int restart) {
    STJpegSpec spec;
    spec.input = input;
    spec.coded = coded;
    spec.nChromaSampling = sampling;
    spec.bProgressive = progressive;
    spec.nRestartRows = restart;
    return spec;
}

class JpegCodings : public testing::TestWithParam<STCodingCase> {};

TEST_P(JpegCodings, DecodeAsLibjpegDoesInDibOrder) {
    const std::vector<uint8_t> file = EncodeJpeg(GetParam().spec);
    bool ok = false;
    JpegPtr image = Decode(file, &ok);
    ASSERT_TRUE(ok);
    ExpectSamePixels(*image, DecodeDirect(file));
    SIZE size{};
    image->GetSize(&size);
    // Neither side is a multiple of 8, so the decoder also has to cut the partly filled blocks at
    // the right and bottom edges.
    EXPECT_EQ(size.cx, 21);
    EXPECT_EQ(size.cy, 13);
}

// Each case runs as a test of its own under its `name`, so the names must be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Files, JpegCodings,
    testing::Values(STCodingCase{"baseline420", Spec(JCS_RGB, JCS_YCbCr, 2, false, 0)},
                    STCodingCase{"baseline444", Spec(JCS_RGB, JCS_YCbCr, 1, false, 0)},
                    STCodingCase{"progressive", Spec(JCS_RGB, JCS_YCbCr, 2, true, 0)},
                    STCodingCase{"restarts", Spec(JCS_RGB, JCS_YCbCr, 2, false, 1)},
                    STCodingCase{"grey", Spec(JCS_GRAYSCALE, JCS_GRAYSCALE, 1, false, 0)},
                    // Written with an Adobe marker of transform 0: B, G, R like YCbCr.
                    STCodingCase{"rgbCoded", Spec(JCS_RGB, JCS_RGB, 1, false, 0)}),
    [](const testing::TestParamInfo<STCodingCase>& info) { return info.param.name; });

TEST(JpegDecoder, ShapesOfGreyAndNarrowColour) {
    bool ok = false;
    STJpegSpec grey = Spec(JCS_GRAYSCALE, JCS_GRAYSCALE, 1, false, 0);
    JpegPtr image = Decode(EncodeJpeg(grey), &ok);
    ASSERT_TRUE(ok);
    const BITMAPINFO* info = image->pGetDibData()->pGetHeader();
    EXPECT_EQ(info->bmiHeader.biBitCount, 8);
    // The grey table maps every index to itself, which lets the decoded samples serve directly as
    // palette indices.
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(info->bmiColors[i].rgbRed, i);
        EXPECT_EQ(info->bmiColors[i].rgbGreen, i);
        EXPECT_EQ(info->bmiColors[i].rgbBlue, i);
    }
    STJpegSpec narrow = Spec(JCS_RGB, JCS_YCbCr, 1, false, 0);
    narrow.nWidth = 3;
    narrow.nHeight = 1;
    image = Decode(EncodeJpeg(narrow), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->pGetDibData()->pGetHeader()->bmiHeader.biBitCount, 24);
    // Three pixels are 9 bytes, padded to 12; with one row that is the whole block.
    EXPECT_EQ(image->pGetDibData()->nGetBitsBytes(), 12u);
}

TEST(JpegDecoder, PillowFileWithinOneOfPillowsPixels) {
    const std::string dir = QX_FIXTURES_DIR "/jpeg/";
    const std::vector<uint8_t> file = ReadFile(dir + "photo_420.jpg");
    const std::vector<uint8_t> rgb = ReadFile(dir + "photo_420.rgb");
    ASSERT_EQ(rgb.size(), 48u * 32 * 3);
    bool ok = false;
    JpegPtr image = Decode(file, &ok);
    ASSERT_TRUE(ok);
    const CDibData* data = image->pGetDibData();
    // 144 is already a multiple of 4, so these rows have no padding.
    const size_t stride = 48 * 3;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 48; ++x) {
            const uint8_t* bgr = data->pGetBits() + (31 - y) * stride + x * 3;
            const uint8_t* ref = &rgb[(y * 48 + x) * 3];
            // The tolerance covers rounding differences between two decoders; 2 - c pairs the
            // block's B, G, R with the reference's R, G, B.
            for (int c = 0; c < 3; ++c)
                ASSERT_LE(std::abs(int{bgr[2 - c]} - int{ref[c]}), 1) << x << "," << y;
        }
    }
}

TEST(JpegDecoder, FourComponentPicturesAreRefused) {
    bool ok = true;
    Decode(ReadFile(QX_FIXTURES_DIR "/jpeg/cmyk.jpg"), &ok);
    EXPECT_FALSE(ok);
    // The fixture is a CMYK file; this one stores its four components as YCCK, so the refusal is
    // checked for that coding as well.
    STJpegSpec ycck = Spec(JCS_CMYK, JCS_YCCK, 1, false, 0);
    Decode(EncodeJpeg(ycck), &ok);
    EXPECT_FALSE(ok);
}

TEST(JpegDecoder, TruncatedAfterFirstScanLoadsEmptyFails) {
    const std::vector<uint8_t> file = EncodeJpeg(Spec(JCS_RGB, JCS_YCbCr, 2, true, 0));
    const size_t second = FindMarker(file, 0xDA, 0);
    ASSERT_NE(second, std::string::npos);
    // Cut at the second scan: only the first (DC) scan is there.
    size_t cut = second + 2;
    // The search starts behind the marker found above and stops at the next FF DA pair, so the
    // kept bytes end just before another scan begins. In the coded data an FF is followed by a
    // stuffed 00, so it cannot pass for this marker.
    while (cut + 1 < file.size() && !(file[cut] == 0xFF && file[cut + 1] == 0xDA))
        ++cut;
    ASSERT_LT(cut, file.size());
    bool ok = false;
    JpegPtr image = Decode(std::vector<uint8_t>(file.begin(), file.begin() + cut), &ok);
    // A progressive file with only its first scan still describes the whole picture coarsely, so
    // it counts as loaded.
    EXPECT_TRUE(ok);
    EXPECT_EQ(image->pGetDibData()->pGetHeader()->bmiHeader.biWidth, 21);
    Decode({}, &ok);
    EXPECT_FALSE(ok);
    // A start marker and a lone FF carry no frame header, so there is no size to build a DIB from.
    Decode({0xFF, 0xD8, 0xFF}, &ok);
    EXPECT_FALSE(ok);
}

TEST(JpegDecoder, SizesBeyondTheDecoderLimitAreRefused) {
    std::vector<uint8_t> file = EncodeJpeg(Spec(JCS_RGB, JCS_YCbCr, 2, false, 0));
    const size_t sof = FindMarker(file, 0xC0);
    ASSERT_NE(sof, std::string::npos);
    // 65000 x 65000 in the frame header.
    file[sof + 5] = 0xFD;
    // The height is at sof + 5, behind the marker, the length and the precision byte, and the
    // width follows it; 0xFDE8 is 65000. Each side fits its 16-bit field, but the pixels would
    // need 65000 * 65000 * 3 bytes, about 12.7 billion, so the sides have to be judged together.
    file[sof + 6] = 0xE8;
    file[sof + 7] = 0xFD;
    file[sof + 8] = 0xE8;
    bool ok = true;
    Decode(file, &ok);
    EXPECT_FALSE(ok);
}

TEST(JpegDecoder, SignatureAtStartOrAfterTwelveBytes) {
    struct STCase {
        size_t at;
        size_t length;
        bool expected;
    };
    // The signature counts only at offsets 0 and 12, and only if at least 32 bytes are there: one
    // byte fewer fails even with FF D8 at the start.
    for (const STCase c : {STCase{0, 32, true}, STCase{12, 32, true}, STCase{6, 32, false},
                           STCase{0, 31, false}, STCase{30, 32, false}}) {
        // The filler contains neither FF nor D8, so the pair written below is the only one.
        std::vector<uint8_t> bytes(c.length, 0x11);
        if (c.at + 1 < c.length) {
            bytes[c.at] = 0xFF;
            bytes[c.at + 1] = 0xD8;
        }
        CMemorySource source(bytes);
        EXPECT_EQ(CCodecJpeg::bMatchStream(source.pGet()), c.expected) << c.at << " " << c.length;
    }
}

TEST(JpegDecoder, InfoGivesSizeBitsAndText) {
    const std::vector<uint8_t> file = EncodeJpeg(Spec(JCS_GRAYSCALE, JCS_GRAYSCALE, 1, false, 0));
    CMemorySource source(file);
    SIZE size{};
    int32_t bits = 0;
    CXString text;
    ASSERT_TRUE(CCodecJpeg::bGetInfo(source.pGet(), nullptr, &size, &bits, text));
    EXPECT_EQ(size.cx, 21);
    EXPECT_EQ(size.cy, 13);
    EXPECT_EQ(bits, 8);
    const std::u16string info(text.pGetText());
    // Width, height and bits per pixel follow each other in the text, each behind a tab.
    EXPECT_NE(info.find(u"\t21\t13\t8"), std::u16string::npos);
    bool ok = false;
    JpegPtr header = Decode(file, &ok, true);
    ASSERT_TRUE(ok);
    SIZE learnt{};
    header->GetSize(&learnt);
    EXPECT_EQ(learnt.cx, 21);
    // After bLoadInfo the DIB object exists but its bits are null, so a caller must test them
    // before reading pixels.
    EXPECT_EQ(header->pGetDibData()->pGetBits(), nullptr);
}

TEST(JpegDecoder, SegmentsKeptInFileOrderExifParsedOtherApp1Dropped) {
    CTiffBuilder tiff(false);
    // An entry count of 0 and a next-directory offset of 0 make the smallest directory: present,
    // but empty.
    tiff.Put16(0);
    tiff.Put32(0);
    STJpegSpec spec = Spec(JCS_RGB, JCS_YCbCr, 2, false, 0);
    // This APP1 payload does not begin with the Exif prefix, so it should not appear in the list.
    const std::vector<uint8_t> xmp = {'h', 't', 't', 'p', ':', '/', '/',
                                      'n', 's', '.', 'x', 0,   'x'};
    // Of the three APP1 segments only the middle one is kept. The last has the Exif prefix, but
    // its 13 bytes leave 7 after it, one short of the 8-byte TIFF header.
    spec.markers = {{0xFE, {'h', 'i'}},
                    {0xE1, xmp},
                    {0xE1, ExifPayload(tiff.rBytes())},
                    {0xE1, {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0}},  // 13 bytes
                    {0xE2, {1, 2, 3}}};
    bool ok = false;
    JpegPtr image = Decode(EncodeJpeg(spec), &ok);
    ASSERT_TRUE(ok);
    const CMetadataSegmentList* list = image->pGetMetadataSegments();
    ASSERT_NE(list, nullptr);
    std::vector<int> markers;
    for (size_t i = 0; i < list->nCount(); ++i)
        markers.push_back(list->pAt(i)->nGetMarker());
    // The library's JFIF APP0 first, then the file's own in order.
    EXPECT_EQ(markers, (std::vector<int>{0xE0, 0xFE, 0xE1, 0xE2}));
    const CExifSegment* exif = list->pFindExif();
    ASSERT_NE(exif, nullptr);
    EXPECT_FALSE(exif->bIsBigEndian());
    // The first directory directly follows the 8-byte TIFF header.
    EXPECT_EQ(exif->nGetIfd0(), 8u);
    // The segment counts the TIFF bytes alone, without the prefix in front of them.
    EXPECT_EQ(exif->nBytes(), tiff.rBytes().size());
}

}  // namespace
