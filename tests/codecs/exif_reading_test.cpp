// EXIF tags of images decoded from JPEGs with hand-laid TIFF structures: every type, both byte
// orders, the chains' order, the tag list and the thumbnail pseudo-tag; damaged structures
// answer "absent" without reading outside the data.
#include <gtest/gtest.h>

#include <string>

#include "exif_test_support.h"
#include "foundation/data_source.h"
#include "foundation/xblob.h"
#include "image/metadata/metadata_segment.h"
#include "vm/vm_value.h"

namespace {

std::u16string TagList(CImage& image) {
    return std::u16string(image.pGetTagList());
}

TEST(ExifReading, LittleEndianTagsOfEveryType) {
    JpegPtr image = ImageWithExif(LittleEndianLayout().Build());
    ASSERT_TRUE(image);
    const std::pair<int32_t, const char*> cases[] = {
        {271, "text:Maker"},
        {274, "u16:6"},
        {282, "double:72"},
        {259, "u16:6"},
        {36867, "text:2020:01:02 03:04:05"},
        {37377, "double:-2.5"},
        {37500, "buffer:010203"},
        {42016, "u8:7"},
        // Not in any IFD: the frame size answers 256/257 and 40962/40963.
        {256, "i32:21"},
        {40963, "i32:13"},
        {305, "absent"}};
    for (const auto& [tag, expected] : cases)
        EXPECT_EQ(Tag(*image, tag), expected) << tag;
}

TEST(ExifReading, TagListFollowsTheChainsAndAddsTheThumbnail) {
    JpegPtr image = ImageWithExif(LittleEndianLayout().Build());
    ASSERT_TRUE(image);
    EXPECT_EQ(TagList(*image),
              u"271\r\n274\r\n282\r\n34665\r\n259\r\n513\r\n514\r\n36867\r\n37377\r\n37500\r\n"
              u"42016\r\n65536");
    // Without EXIF: no tags, not even the size.
    JpegPtr plain = ImageWithExif({});
    ASSERT_TRUE(plain);
    EXPECT_EQ(TagList(*plain), u"");
    EXPECT_EQ(Tag(*plain, 256), "absent");
}

TEST(ExifReading, ThumbnailPseudoTagHoldsExactlyTheStoredBytes) {
    const STExifLayout layout = LittleEndianLayout();
    JpegPtr image = ImageWithExif(layout.Build());
    ASSERT_TRUE(image);
    CVMValue value;
    ASSERT_TRUE(image->bGetTag(0x10000, &value));
    ASSERT_EQ(value.eGetType(), kVMFrameworkObject);
    EXPECT_TRUE(image->bExifHasThumbnail());
    // The same bytes come out of the segment's thumbnail lookup.
    const CExifSegment* exif = image->pGetMetadataSegments()->pFindExif();
    ASSERT_NE(exif, nullptr);
    const std::vector<uint8_t> data(exif->pBytes(), exif->pBytes() + exif->nBytes());
    const std::vector<uint8_t>& thumbnail = layout.blobs[0];
    EXPECT_EQ(std::vector<uint8_t>(data.end() - static_cast<std::ptrdiff_t>(thumbnail.size()),
                                   data.end()),
              thumbnail);
}

TEST(ExifReading, BigEndianGpsValues) {
    JpegPtr image = ImageWithExif(BigEndianGpsLayout().Build());
    ASSERT_TRUE(image);
    EXPECT_EQ(Tag(*image, 271), "text:M");
    EXPECT_EQ(Tag(*image, 1), "text:N");
    EXPECT_EQ(Tag(*image, 2), "text:35<b0>39'29.100000''");
    EXPECT_EQ(Tag(*image, 4), "text:139<b0>41'2.500000''");
    EXPECT_EQ(Tag(*image, 6), "double:100");
    EXPECT_EQ(TagList(*image), u"271\r\n34853\r\n1\r\n2\r\n4\r\n6");
}

// Damaged structures: a patch of one u16 or u32 at an entry's field.
struct STDamage {
    const char* name;
    int ifd;    // IFD whose entry is patched (-1: the IFD's count or next link)
    int entry;  // entry index, or -1 for the count, -2 for the next link
    uint32_t value;
    int32_t tag;  // read afterwards
    const char* expected;
};

class ExifDamage : public testing::TestWithParam<STDamage> {};

TEST_P(ExifDamage, AnswersAbsentWithoutReadingOutside) {
    const STDamage& d = GetParam();
    const STExifLayout layout = LittleEndianLayout();
    std::vector<uint32_t> ifdAt;
    std::vector<uint8_t> tiff = layout.Build(&ifdAt);
    CTiffBuilder patch(false);
    patch.rBytes() = tiff;
    const uint32_t at = ifdAt[static_cast<size_t>(d.ifd)];
    const auto count =
        static_cast<uint32_t>(layout.ifds[static_cast<size_t>(d.ifd)].entries.size());
    if (d.entry == -1) {
        patch.PutAt(at, d.value, 2);
    } else if (d.entry == -2) {
        patch.PutAt(at + 2 + 12 * count, d.value == 0xFFFFFFFF ? at : d.value, 4);
    } else {
        patch.PutAt(at + 2 + 12 * static_cast<uint32_t>(d.entry) + 8, d.value, 4);
    }
    JpegPtr image = ImageWithExif(patch.rBytes());
    ASSERT_TRUE(image);
    EXPECT_EQ(Tag(*image, d.tag), d.expected);
    // Every tag and the list stay answerable.
    TagList(*image);
    CVMValue thumbnail;
    image->bGetTag(0x10000, &thumbnail);
}

INSTANTIATE_TEST_SUITE_P(
    Structures, ExifDamage,
    testing::Values(STDamage{"valueOffsetPastEnd", 0, 0, 0xFFFFFFF0, 271, "absent"},
                    STDamage{"otherTagsStillRead", 0, 0, 0xFFFFFFF0, 274, "u16:6"},
                    STDamage{"entryCountFFFF", 0, -1, 0xFFFF, 271, "text:Maker"},
                    STDamage{"entryCountFFFFUnknownTag", 0, -1, 0xFFFF, 305, "absent"},
                    STDamage{"ifd0LinksToItself", 0, -2, 0xFFFFFFFF, 513, "absent"},
                    STDamage{"thumbnailPastEnd", 1, 2, 0x7FFFFFFF, 0x10000, "absent"},
                    STDamage{"exifPointerPastEnd", 0, 3, 0xFFFFFF00, 36867, "absent"}),
    [](const testing::TestParamInfo<STDamage>& info) { return info.param.name; });

}  // namespace
