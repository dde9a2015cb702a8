// Writing EXIF tags: a structure made for images without one, values replaced in place, moved
// out of and into the value field, new entries in each IFD, with every other tag and the
// thumbnail read back unchanged; refused tags and unsound structures change nothing.
#include <gtest/gtest.h>

#include <string>

#include "exif_test_support.h"
#include "foundation/xerror.h"
#include "image/metadata/exif_structure.h"
#include "image/metadata/metadata_segment.h"
#include "vm/vm_value.h"

namespace {

std::vector<uint8_t> Bytes(CImage& image) {
    const CExifSegment* exif = image.pGetMetadataSegments()->pFindExif();
    return std::vector<uint8_t>(exif->pBytes(), exif->pBytes() + exif->nBytes());
}

bool bSound(CImage& image) {
    const CExifSegment* exif = image.pGetMetadataSegments()->pFindExif();
    return bIsExifStructureSound(CExifView(exif->pBytes(), exif->nBytes(), exif->bIsBigEndian()),
                                 exif->nGetIfd0());
}

bool bSetText(CImage& image, int32_t tag, const char16_t* text, CXError* error = nullptr) {
    CVMValue value;
    value.SetHeapUnicode(text);
    return image.bSetTag(tag, &value, error);
}

// Every tag of the little-endian layout but Make, and the thumbnail's bytes.
void ExpectOthersUnchanged(CImage& image, const STExifLayout& layout) {
    const std::pair<int32_t, const char*> kept[] = {
        {274, "u16:6"},         {282, "double:72"},
        {259, "u16:6"},         {36867, "text:2020:01:02 03:04:05"},
        {37377, "double:-2.5"}, {37500, "buffer:010203"},
        {42016, "u8:7"}};
    for (const auto& [tag, expected] : kept)
        EXPECT_EQ(Tag(image, tag), expected) << tag;
    const std::vector<uint8_t> data = Bytes(image);
    const std::vector<uint8_t>& thumbnail = layout.blobs[0];
    CExifView view(data.data(), data.size(), false);
    const uint32_t ifd1 = view.nNextIfd(8);
    uint32_t offset = 0;
    uint32_t length = 0;
    ASSERT_TRUE(view.bNumber(ifd1, 513, &offset));
    ASSERT_TRUE(view.bNumber(ifd1, 514, &length));
    ASSERT_EQ(length, thumbnail.size());
    ASSERT_TRUE(view.bInside(offset, length));
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + offset, data.begin() + offset + length),
              thumbnail);
    EXPECT_TRUE(bSound(image));
}

TEST(ExifEditing, ImageWithoutExifGetsAStructureAndTheExifIfd) {
    JpegPtr image = ImageWithExif({});
    ASSERT_TRUE(image);
    ASSERT_TRUE(bSetText(*image, 0x9003, u"2021:07:08 09:10:11"));
    EXPECT_EQ(Tag(*image, 0x9003), "text:2021:07:08 09:10:11");
    const std::vector<uint8_t> data = Bytes(*image);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 8),
              (std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0}));
    EXPECT_EQ(std::u16string(image->pGetTagList()), u"34665\r\n36867");
    EXPECT_TRUE(bSound(*image));
}

TEST(ExifEditing, MakeMovesOutOfAndBackIntoTheValueField) {
    const STExifLayout layout = LittleEndianLayout();
    JpegPtr image = ImageWithExif(layout.Build());
    ASSERT_TRUE(image);
    const size_t before = Bytes(*image).size();
    // 6 bytes out of line to 3 in the field: the old bytes go, later offsets move back.
    ASSERT_TRUE(bSetText(*image, 271, u"Ab"));
    EXPECT_EQ(Tag(*image, 271), "text:Ab");
    EXPECT_EQ(Bytes(*image).size(), before - 6);
    ExpectOthersUnchanged(*image, layout);
    // Into a 21-byte value after IFD0.
    ASSERT_TRUE(bSetText(*image, 271, u"Twenty characters!!!"));
    EXPECT_EQ(Tag(*image, 271), "text:Twenty characters!!!");
    EXPECT_EQ(Bytes(*image).size(), before - 6 + 21);
    ExpectOthersUnchanged(*image, layout);
    // Same size in place, then a different out-of-line size.
    ASSERT_TRUE(bSetText(*image, 271, u"Twenty characters???"));
    ASSERT_TRUE(bSetText(*image, 271, u"Much shorter now"));
    EXPECT_EQ(Tag(*image, 271), "text:Much shorter now");
    ExpectOthersUnchanged(*image, layout);
    EXPECT_EQ(std::u16string(image->pGetTagList()).substr(0, 3), u"271");
}

TEST(ExifEditing, NewEntriesInEachIfdMoveEveryLaterOffset) {
    const STExifLayout layout = LittleEndianLayout();
    JpegPtr image = ImageWithExif(layout.Build());
    ASSERT_TRUE(image);
    // IFD0, before the EXIF pointer: the EXIF IFD, IFD1 and the thumbnail all move.
    ASSERT_TRUE(bSetText(*image, 305, u"Some software"));
    EXPECT_EQ(Tag(*image, 305), "text:Some software");
    EXPECT_EQ(Tag(*image, 271), "text:Maker");
    ExpectOthersUnchanged(*image, layout);
    // The EXIF IFD.
    CVMValue real;
    real.SetDouble(2.8);
    ASSERT_TRUE(image->bSetTag(0x9202, &real, nullptr));
    EXPECT_EQ(Tag(*image, 0x9202), "double:2.8");
    ExpectOthersUnchanged(*image, layout);
    // Rationals from texts: "n/d" as given, a real through its convergent.
    ASSERT_TRUE(bSetText(*image, 282, u"300/1"));
    EXPECT_EQ(Tag(*image, 282), "double:300");
    ASSERT_TRUE(bSetText(*image, 282, u"0.75"));
    EXPECT_EQ(Tag(*image, 282), "double:0.75");
    // No GPS IFD: a GPS tag has nowhere to go.
    EXPECT_FALSE(bSetText(*image, 1, u"N"));

    JpegPtr gps = ImageWithExif(BigEndianGpsLayout().Build());
    ASSERT_TRUE(gps);
    CVMValue number;
    number.SetInt32(1234);
    ASSERT_TRUE(gps->bSetTag(5, &number, nullptr));
    EXPECT_EQ(Tag(*gps, 5), "u32:1234");
    ASSERT_TRUE(bSetText(*gps, 1, u"S"));
    EXPECT_EQ(Tag(*gps, 1), "text:S");
    // A tag of the EXIF IFD makes it, in front of the GPS IFD.
    ASSERT_TRUE(bSetText(*gps, 0x9003, u"2001:02:03 04:05:06"));
    EXPECT_EQ(Tag(*gps, 0x9003), "text:2001:02:03 04:05:06");
    EXPECT_EQ(Tag(*gps, 2), "text:35<b0>39'29.100000''");
    EXPECT_EQ(Tag(*gps, 271), "text:M");
    EXPECT_EQ(std::u16string(gps->pGetTagList()),
              u"271\r\n34665\r\n34853\r\n36867\r\n1\r\n2\r\n4\r\n5\r\n6");
    EXPECT_TRUE(bSound(*gps));
}

TEST(ExifEditing, PointerAndOutOfRangeTagsChangeNothing) {
    JpegPtr image = ImageWithExif(LittleEndianLayout().Build());
    ASSERT_TRUE(image);
    const std::vector<uint8_t> before = Bytes(*image);
    CVMValue number;
    number.SetInt32(4);
    for (int32_t pointer : {273, 513, 34665, 34853, 40965})
        EXPECT_TRUE(image->bSetTag(pointer, &number, nullptr)) << pointer;
    for (int32_t bad : {0x10000, 0x10001, -1}) {
        CXError error(61);
        EXPECT_FALSE(image->bSetTag(bad, &number, &error)) << bad;
        EXPECT_EQ(error.nGetErrorNumber(), 250008u) << bad;
    }
    EXPECT_EQ(Bytes(*image), before);
}

TEST(ExifEditing, UnsoundStructuresAreLeftByteIdentical) {
    const STExifLayout layout = LittleEndianLayout();
    std::vector<uint32_t> ifdAt;
    std::vector<uint8_t> tiff = layout.Build(&ifdAt);
    CTiffBuilder patch(false);
    patch.rBytes() = tiff;
    // Make's value offset past the end; then IFD1 linking back to IFD0.
    for (int variant = 0; variant < 2; ++variant) {
        patch.rBytes() = tiff;
        if (variant == 0)
            patch.PutAt(ifdAt[0] + 2 + 8, 0xFFFFFFF0, 4);
        else
            patch.PutAt(ifdAt[1] + 2 + 12 * 3, ifdAt[0], 4);
        JpegPtr image = ImageWithExif(patch.rBytes());
        ASSERT_TRUE(image);
        const std::vector<uint8_t> before = Bytes(*image);
        EXPECT_FALSE(bSetText(*image, 305, u"x")) << variant;
        EXPECT_FALSE(bSetText(*image, 274, u"3")) << variant;
        EXPECT_EQ(Bytes(*image), before) << variant;
    }
}

TEST(ExifEditing, ThumbnailReplacesAnOldOneAtTheEnd) {
    const STExifLayout layout = LittleEndianLayout();
    JpegPtr image = ImageWithExif(layout.Build());
    ASSERT_TRUE(image);
    const size_t before = Bytes(*image).size();
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
    ASSERT_TRUE(image->bSetExifThumbnail(jpeg.data(), static_cast<uint32_t>(jpeg.size())));
    // The old thumbnail ended the data: it is cut, the new one appended.
    EXPECT_EQ(Bytes(*image).size(), before - layout.blobs[0].size() + jpeg.size());
    const std::vector<uint8_t> data = Bytes(*image);
    EXPECT_EQ(std::vector<uint8_t>(data.end() - 7, data.end()), jpeg);
    EXPECT_TRUE(bSound(*image));
    // An image without EXIF gets IFD1 with the thumbnail.
    JpegPtr plain = ImageWithExif({});
    ASSERT_TRUE(plain->bSetExifThumbnail(jpeg.data(), static_cast<uint32_t>(jpeg.size())));
    EXPECT_TRUE(plain->bExifHasThumbnail());
    EXPECT_EQ(Tag(*plain, 514), "u32:7");
    EXPECT_TRUE(bSound(*plain));
}

}  // namespace
