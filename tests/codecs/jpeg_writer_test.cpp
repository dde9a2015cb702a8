// The JPEG writer: 1-, 8- and 24-bit DIBs coded and decoded back, quality and density in the
// headers, the source image's segments in front of the first scan with a fresh thumbnail, and
// library errors reported instead of escaping.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>

#include "codecs/jpeg/jpeg_thumbnail.h"
#include "codecs/jpeg/jpeg_writer.h"
#include "exif_test_support.h"
#include "foundation/memory_stream.h"
#include "foundation/xerror.h"
#include "image/library/image_library.h"
#include "image/metadata/exif_structure.h"
#include "image/metadata/metadata_segment.h"
#include "platform/win32/files.h"
#include "platform/win32/global_memory.h"
#include "vm/vm_value.h"

namespace {

// A packed DIB in global memory, freed with the object.
class CDib {
public:
    CDib(int32_t width, int32_t height, uint16_t bits) {
        // One table entry for each possible index up to 8 bits, and no table above that.
        const uint32_t colours = bits <= 8 ? (1u << bits) : 0;
        // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
        // words, 32 bytes.
        m_nStride = ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
        m_nPixelOffset = 40 + 4 * colours;
        // Zeroed memory gives black pixels, an all-black table and 0 in the header fields not set
        // below.
        m_hBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, m_nPixelOffset + m_nStride * height);
        // The block is movable, so it stays locked for the object's whole life to keep m_pBytes
        // valid.
        auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(m_hBlock));
        header->biSize = 40;
        header->biWidth = width;
        header->biHeight = height;
        header->biPlanes = 1;
        header->biBitCount = bits;
        m_pBytes = reinterpret_cast<uint8_t*>(header);
    }
    ~CDib() {
        GlobalUnlock(m_hBlock);
        GlobalFree(m_hBlock);
    }
    // A copy would unlock and free the same block a second time.
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;
    HGLOBAL h() const { return m_hBlock; }
    RGBQUAD* Table() { return reinterpret_cast<RGBQUAD*>(m_pBytes + 40); }
    // Row y counted from the top (rows are bottom-up).
    uint8_t* Row(int32_t y) {
        // Taken from the header, so Row is right only while biHeight is the height given to the
        // constructor.
        const int32_t height = reinterpret_cast<BITMAPINFOHEADER*>(m_pBytes)->biHeight;
        // In a DIB of 8 rows the top row, y = 0, is the last one stored, 7 strides in.
        return m_pBytes + m_nPixelOffset + static_cast<size_t>(height - 1 - y) * m_nStride;
    }
    // Header, table and pixels together, so a comparison also notices a changed header.
    std::vector<uint8_t> Copy() const {
        return std::vector<uint8_t>(m_pBytes, m_pBytes + GlobalSize(m_hBlock));
    }

private:
    HGLOBAL m_hBlock;
    uint8_t* m_pBytes;
    uint32_t m_nStride;
    uint32_t m_nPixelOffset;
};

// An output stream in memory whose bytes can be read after the writer is done.
class CMemoryTarget {
public:
    CMemoryTarget() {
        // The plain pointer is kept beside the holder because Bytes() reads the buffer directly
        // from the stream.
        m_pStream = pNewStream<CXMemoryStream>();
        m_holder.Attach(m_pStream);
        m_holder.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr);
    }
    CStreamHolder* p() { return &m_holder; }
    std::vector<uint8_t> Bytes() const {
        return std::vector<uint8_t>(m_pStream->pGetData(),
                                    m_pStream->pGetData() + m_pStream->nGetSize());
    }

private:
    CXMemoryStream* m_pStream;
    CStreamHolder m_holder;
};

STJpegSaveOptions Options(int32_t quality, uint32_t flags = 0, CImage* source = nullptr) {
    // Fields not set here keep their initial values; a test that needs another one, such as
    // nDensity, sets it on the result.
    STJpegSaveOptions options{};
    options.nQuality = quality;
    options.nFlags = flags;
    options.pSegmentSource = source;
    return options;
}

std::vector<uint8_t> Write(const CDib& dib, const STJpegSaveOptions& options,
                           CImageLibrary* library = nullptr, CXError* error = nullptr) {
    CMemoryTarget target;
    // A refused write comes back as an empty vector, which the tests check with empty() where they
    // go on to use the file.
    if (!bWriteDibAsJpeg(dib.h(), target.p(), &options, library, error)) return {};
    return target.Bytes();
}

TEST(JpegWriter, DepthsCodeTheirSamples) {
    // 1 bit: the first byte 0x80 sets only the leftmost pixel; the table is not consulted.
    CDib mono(16, 8, 1);
    // Every row is the same, so the only edge in the block is the vertical one after pixel 0. With
    // the table still all zeros, a lookup would have made that pixel black as well.
    for (int y = 0; y < 8; ++y)
        mono.Row(y)[0] = 0x80;
    STDirectDecode decoded = DecodeDirect(Write(mono, Options(100)));
    ASSERT_EQ(decoded.nComponents, 1);
    EXPECT_GE(decoded.pixels[0], 250);
    // Covers the rest of the first 8 x 8 block, where the ringing of that edge would show; quality
    // 100 keeps it within 5 levels.
    for (int x = 1; x < 8; ++x)
        EXPECT_LE(decoded.pixels[static_cast<size_t>(x)], 5) << x;
    // 8 bits: index 5 is coded as grey level 5 even when its table entry is red.
    CDib indexed(8, 8, 8);
    // RGBQUAD is ordered blue, green, red. Converted through the table, this entry would come out
    // near 0.299 * 255 = 76, far from the 5 expected below.
    indexed.Table()[5] = RGBQUAD{0, 0, 255, 0};
    for (int y = 0; y < 8; ++y)
        std::memset(indexed.Row(y), 5, 8);
    decoded = DecodeDirect(Write(indexed, Options(100)));
    for (uint8_t level : decoded.pixels)
        EXPECT_NEAR(level, 5, 1);
    // 24 bits: B, G, R in, the same colour out, and the caller's DIB left as it was.
    CDib colour(16, 16, 24);
    // One flat colour, so chroma subsampling has nothing to blur and a tolerance of 2 is enough.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            colour.Row(y)[x * 3] = 50;
            colour.Row(y)[x * 3 + 1] = 100;
            colour.Row(y)[x * 3 + 2] = 200;
        }
    const std::vector<uint8_t> before = colour.Copy();
    decoded = DecodeDirect(Write(colour, Options(95)));
    ASSERT_EQ(decoded.nComponents, 3);
    // DecodeDirect returns B, G, R, the order of the DIB, so swapped channels would show as 200 in
    // place of 50.
    EXPECT_NEAR(decoded.pixels[0], 50, 2);
    EXPECT_NEAR(decoded.pixels[1], 100, 2);
    EXPECT_NEAR(decoded.pixels[2], 200, 2);
    // Guards against the writer swapping or converting samples in the caller's memory.
    EXPECT_EQ(colour.Copy(), before);
    // 32 bits go through a 24-bit copy.
    CDib wide(4, 4, 32);
    decoded = DecodeDirect(Write(wide, Options(90)));
    EXPECT_EQ(decoded.nWidth, 4);
}

TEST(JpegWriter, QualityIsClampedAndDensityNeedsTheFullRecord) {
    CDib dib(8, 8, 24);
    // Whole files are compared: out-of-range values must act exactly like the nearest end of 1 to
    // 100.
    EXPECT_EQ(Write(dib, Options(0)), Write(dib, Options(1)));
    EXPECT_EQ(Write(dib, Options(150)), Write(dib, Options(100)));
    // Shows that quality has an effect at all; without it the two equalities above would prove
    // little.
    EXPECT_NE(Write(dib, Options(1)), Write(dib, Options(100)));
    STJpegSaveOptions dense = Options(80);
    dense.nDensity = 300;
    std::vector<uint8_t> app0 = SegmentPayload(Write(dib, dense), 0xE0);
    // The JFIF payload: 5 bytes of signature, 2 of version, the unit at 7, the densities at 8 and
    // 10, and the thumbnail size at 12 and 13.
    ASSERT_EQ(app0.size(), 14u);
    // Unit 1 is dots per inch, and 300 is 0x012C, written high byte first for X and for Y.
    EXPECT_EQ(std::vector<uint8_t>(app0.begin() + 7, app0.begin() + 12),
              (std::vector<uint8_t>{1, 0x01, 0x2C, 0x01, 0x2C}));
    // A record that ends before the density writes none.
    dense.nSize = offsetof(STJpegSaveOptions, nDensity);
    app0 = SegmentPayload(Write(dib, dense), 0xE0);
    // The library's defaults: no unit and a 1 : 1 ratio.
    EXPECT_EQ(std::vector<uint8_t>(app0.begin() + 7, app0.begin() + 12),
              (std::vector<uint8_t>{0, 0, 1, 0, 1}));
}

// A decoded JPEG holding its own APP0, an EXIF APP1 (with an IFD1 thumbnail) and a COM.
JpegPtr SourceWithSegments() {
    STJpegSpec spec;
    spec.markers = {{0xE1, ExifPayload(LittleEndianLayout().Build())},
                    {0xFE, {'n', 'o', 't', 'e'}}};
    std::vector<uint8_t> file = EncodeJpeg(spec);
    // Its APP0 made recognisable.
    const size_t app0 = FindMarker(file, 0xE0);
    // Payload byte 12 behind the 4 bytes of marker and length, the JFIF thumbnail's width. The
    // height next to it stays 0, so 0x42 promises no thumbnail bytes.
    file[app0 + 4 + 12] = 0x42;
    JpegPtr image(new CCodecJpeg(nullptr));
    CMemorySource source(file, u"source.jpg");
    if (!image->bLoadFromStream(source.pGet(), 1, nullptr)) return nullptr;
    return image;
}

TEST(JpegWriter, SourceSegmentsFollowTheHeadersInListOrder) {
    JpegPtr source = SourceWithSegments();
    ASSERT_TRUE(source);
    CImageLibrary library;
    CDib dib(24, 16, 24);
    // Flags 9 is 8 plus 1. The second write below passes 8 alone, so the difference between the
    // two files is the work of bit 1.
    const std::vector<uint8_t> file = Write(dib, Options(75, 9, source.get()), &library);
    ASSERT_FALSE(file.empty());
    const std::vector<int> order = MarkerOrder(file);
    ASSERT_GE(order.size(), 5u);
    // The source's APP0 (no library JFIF), its EXIF, its COM, then the tables; progressive.
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3),
              (std::vector<int>{0xE0, 0xE1, 0xFE}));
    // With the source's APP0 copied, the library's own must be suppressed, or the file would carry
    // two.
    EXPECT_EQ(std::count(order.begin(), order.end(), 0xE0), 1);
    // The patched byte proves that this is the source's segment and not a new one of the same
    // shape.
    EXPECT_EQ(SegmentPayload(file, 0xE0)[12], 0x42);
    // 0xC2 is the frame header of a progressive picture.
    EXPECT_NE(std::find(order.begin(), order.end(), 0xC2), order.end());
    // Flags 8 alone: no segments at all.
    const std::vector<int> plain = MarkerOrder(Write(dib, Options(75, 8, source.get()), &library));
    EXPECT_EQ(std::count(plain.begin(), plain.end(), 0xE1), 0);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), 0xFE), 0);
}

TEST(JpegWriter, FreshThumbnailFitsTheBoxAndLeavesTheSourceAlone) {
    int32_t w = 0;
    int32_t h = 0;
    // The longer side becomes 160 and the other follows in proportion: 400 x 300 gives 300 * 160 /
    // 400 = 120. A picture smaller than the box is enlarged, as 100 x 100 shows.
    for (const auto& [width, height, ew, eh] :
         {std::tuple{400, 300, 160, 120}, std::tuple{300, 400, 120, 160},
          std::tuple{100, 100, 160, 160}}) {
        ExifThumbnailBox(width, height, &w, &h);
        EXPECT_EQ(w, ew);
        EXPECT_EQ(h, eh);
    }
    JpegPtr source = SourceWithSegments();
    ASSERT_TRUE(source);
    const CExifSegment* exif = source->pGetMetadataSegments()->pFindExif();
    // Copied before the write, so a change made in place would not alter the reference too.
    const std::vector<uint8_t> kept(exif->pBytes(), exif->pBytes() + exif->nBytes());
    CImageLibrary library;
    CDib dib(400, 300, 24);
    const std::vector<uint8_t> file = Write(dib, Options(80, 5, source.get()), &library);
    ASSERT_FALSE(file.empty());
    // The source keeps its own EXIF.
    exif = source->pGetMetadataSegments()->pFindExif();
    EXPECT_EQ(std::vector<uint8_t>(exif->pBytes(), exif->pBytes() + exif->nBytes()), kept);
    // The written EXIF's IFD1 holds a new 160 x 120 JPEG.
    const std::vector<uint8_t> app1 = SegmentPayload(file, 0xE1);
    ASSERT_GT(app1.size(), 6u);
    // Without the six signature bytes, the offsets in the EXIF index this vector directly.
    const std::vector<uint8_t> tiff(app1.begin() + 6, app1.end());
    CExifView view(tiff.data(), tiff.size(), false);
    // IFD0 sits at 8, and the link at its end leads to IFD1, which describes the thumbnail.
    const uint32_t ifd1 = view.nNextIfd(8);
    uint32_t offset = 0;
    uint32_t length = 0;
    // Tags 513 and 514 hold the offset and the length of the thumbnail's JPEG data.
    ASSERT_TRUE(view.bNumber(ifd1, 513, &offset));
    ASSERT_TRUE(view.bNumber(ifd1, 514, &length));
    // Must hold before the iterators below are formed from offset and length.
    ASSERT_TRUE(view.bInside(offset, length));
    const STDirectDecode thumbnail =
        DecodeDirect(std::vector<uint8_t>(tiff.begin() + offset, tiff.begin() + offset + length));
    // 160 x 120 matches the 400 x 300 DIB being written; the source picture is only 21 x 13, so
    // the thumbnail is made from the new pixels.
    EXPECT_EQ(thumbnail.nWidth, 160);
    EXPECT_EQ(thumbnail.nHeight, 120);
    EXPECT_EQ(Tag(*source, 271), "text:Maker");
}

TEST(JpegWriter, ThumbnailThatWouldOverflowTheSegmentIsLeftOut) {
    // An EXIF of 65,460 bytes: a thumbnail of a few kilobytes cannot join it in one APP1.
    STExifLayout layout;
    STExifIfdSpec ifd0;
    // Build lays out 8 + 2 + 24 + 4 + 6 + 65400 = 65444 bytes, 65450 with the signature. An APP1
    // payload can hold 65533, so 83 bytes remain.
    ifd0.entries = {{271, 2, 6, Ascii("Maker")},
                    {37500, 7, 65400, std::vector<uint8_t>(65400, 0x5A)}};
    layout.ifds = {ifd0};
    STJpegSpec spec;
    spec.markers = {{0xE1, ExifPayload(layout.Build())}};
    JpegPtr source(new CCodecJpeg(nullptr));
    CMemorySource input(EncodeJpeg(spec), u"big.jpg");
    ASSERT_TRUE(source->bLoadFromStream(input.pGet(), 1, nullptr));
    CImageLibrary library;
    CDib dib(400, 300, 24);
    CXError error(61);
    const std::vector<uint8_t> file = Write(dib, Options(80, 3, source.get()), &library, &error);
    // A thumbnail that does not fit must not fail the save; the error number is printed if it
    // does.
    ASSERT_FALSE(file.empty()) << error.nGetErrorNumber();
    const std::vector<uint8_t> app1 = SegmentPayload(file, 0xE1);
    ASSERT_GT(app1.size(), 6u);
    const std::vector<uint8_t> tiff(app1.begin() + 6, app1.end());
    // A next-IFD offset of 0 behind IFD0 means that no IFD1 was added.
    EXPECT_EQ(CExifView(tiff.data(), tiff.size(), false).nNextIfd(8), 0u);
    EXPECT_EQ(DecodeDirect(file).nWidth, 400);
}

TEST(JpegWriter, FailedWritesReportTheLibraryError) {
    CDib dib(64, 64, 24);
    // Memory the stream may not grow: the first full block fails.
    std::vector<uint8_t> small(100);
    CXMemoryStream* memory = pNewStream<CXMemoryStream>();
    // The stream works on the test's own vector, which is declared before the holder and so is
    // destroyed after it.
    memory->bAttach(small.data(), static_cast<uint32_t>(small.size()));
    CStreamHolder holder;
    holder.Attach(memory);
    // Opened as existing, for writing only, on the 100 bytes just attached.
    ASSERT_TRUE(holder.bOpen(nullptr, GENERIC_WRITE, 0, OPEN_EXISTING, 0, nullptr));
    const STJpegSaveOptions options = Options(90);
    CXError error(61);
    // Returning at all is part of the test, because libjpeg's standard handler would end the
    // process here.
    EXPECT_FALSE(bWriteDibAsJpeg(dib.h(), &holder, &options, nullptr, &error));
    EXPECT_EQ(error.nGetErrorNumber(), 250001u);
    EXPECT_EQ(error.nGetLevel(), 3);
}

TEST(JpegWriter, FileSavesLeaveNoFileOnFailure) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qx_jpeg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "out.jpg").string();
    const std::u16string name(path.begin(), path.end());
    CDib dib(10, 10, 24);
    const STJpegSaveOptions options = Options(90);
    // The same name and folder work for a good DIB, so the refusal further down can only come from
    // the broken header.
    ASSERT_TRUE(bSaveDibAsJpegFile(dib.h(), name.c_str(), &options, nullptr, nullptr));
    EXPECT_EQ(DecodeDirect(ReadFile(path)).nWidth, 10);
    // Removed so that the folder is empty before the failing save and the last check has a
    // meaning.
    std::filesystem::remove(path);
    // A header that does not fit its block: refused, nothing left behind.
    CDib broken(10, 10, 24);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(broken.h()));
    // The block has room for 10 rows of 32 bytes, while this height claims 3,200,000 bytes of
    // pixels. Row() must not be called on this DIB any more.
    header->biHeight = 100000;
    GlobalUnlock(broken.h());
    EXPECT_FALSE(bSaveDibAsJpegFile(broken.h(), name.c_str(), &options, nullptr, nullptr));
    // Neither the target nor a temporary file may remain.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
}

// The edited EXIF as Pillow reads it from the written file.
TEST(JpegWriter, EditedTagsReadBackByPillow) {
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) {
        // On a build server a missing Pillow is a failure, so the check cannot vanish unnoticed;
        // on other machines the test is skipped.
        if (std::getenv("CI") != nullptr) FAIL() << "python3-pil is missing";
        GTEST_SKIP() << "python3-pil is missing";
    }
    JpegPtr source = SourceWithSegments();
    ASSERT_TRUE(source);
    CVMValue text;
    // Longer than the "Maker" it replaces, so the value cannot simply be written over the old
    // bytes.
    text.SetHeapUnicode(u"A much longer maker name");
    ASSERT_TRUE(source->bSetTag(271, &text, nullptr));
    text.SetHeapUnicode(u"Artist");
    ASSERT_TRUE(source->bSetTag(315, &text, nullptr));
    text.SetHeapUnicode(u"2022:03:04 05:06:07");
    // 0x9004 is 36868, a tag of the EXIF sub-IFD, so this edit has to reach past IFD0.
    ASSERT_TRUE(source->bSetTag(0x9004, &text, nullptr));
    CImageLibrary library;
    CDib dib(16, 16, 24);
    const std::vector<uint8_t> file = Write(dib, Options(80, 1, source.get()), &library);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qx_exif_" + std::to_string(::getpid()) + ".jpg");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    // Reads tags from both levels: e is IFD0, and x is the sub-IFD reached through pointer tag
    // 0x8769. Tags 274 and 36867 were not edited and must come back with their old values.
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; e = "
        "Image.open(sys.argv[1]).getexif(); "
        "x = e.get_ifd(0x8769); print(e[271], e[315], e[274], x[36867], x[36868], sep='|')\" " +
        path.string();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    const bool read = std::fgets(line, sizeof(line), pipe) != nullptr;
    pclose(pipe);
    // Deleted before the assertions, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(read);
    // The expected text ends in a newline because fgets keeps the one that print wrote.
    EXPECT_EQ(std::string(line),
              "A much longer maker name|Artist|6|2020:01:02 03:04:05|2022:03:04 05:06:07\n");
}

}  // namespace
