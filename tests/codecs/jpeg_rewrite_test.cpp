// The lossless rewrite: the source's markers in order with its APP1 segments replaced by the
// image's EXIF, the coded picture unchanged, and no rewrite over the file being read.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "exif_test_support.h"
#include "foundation/data_source.h"
#include "foundation/xerror.h"
#include "image/metadata/metadata_segment.h"
#include "vm/vm_value.h"

namespace {

// Fixture that gives each test a folder of its own to write in, so a test can count what the code
// under test left there.
class JpegRewrite : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart and the test name keeps the tests of one run
        // apart.
        m_folder = std::filesystem::temp_directory_path() /
                   ("qx_rewrite_" + std::to_string(::getpid()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string Path(const char* leaf) const { return (m_folder / leaf).string(); }
    // Widens char by char with no decoding, so it is right for ASCII paths only.
    static std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }
    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // The image decoded from the file, and the data source naming it.
    JpegPtr Load(const std::string& path, CXDataSource* origin) {
        const std::u16string name = Wide(path);
        // The data source only gets the name here; the image itself is decoded from a copy of the
        // file in memory, so this helper holds no open handle that could disturb the later write.
        origin->SetFileName(name.c_str());
        JpegPtr image(new CCodecJpeg(nullptr));
        CMemorySource source(ReadFile(path), name.c_str());
        // A failed decode gives an empty pointer, which the tests catch with ASSERT_TRUE before
        // using the image.
        if (!image->bLoadFromStream(source.pGet(), 1, nullptr)) return nullptr;
        return image;
    }

    std::filesystem::path m_folder;
};

// With EXIF the segments run E0, E1 (EXIF), E1 (XMP), ED, FE, the E0 being the JFIF header libjpeg
// writes itself. Without EXIF only the XMP one is left of the two APP1s.
std::vector<uint8_t> SourceFile(bool withExif) {
    STJpegSpec spec;
    spec.bProgressive = true;
    // An APP1 that does not start with the Exif signature, so the rewrite meets an APP1 that is
    // not EXIF.
    const std::vector<uint8_t> xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n',
                                      's', '.', 'a', 'd', 'o', 'b', 'e', 0};
    if (withExif) spec.markers.push_back({0xE1, ExifPayload(LittleEndianLayout().Build())});
    spec.markers.push_back({0xE1, xmp});
    spec.markers.push_back({0xED, {'P', 'h', 'o', 't', 'o'}});
    spec.markers.push_back({0xFE, {'c', 'o', 'm'}});
    return EncodeJpeg(spec);
}

TEST_F(JpegRewrite, MarkersInOrderPictureUnchangedEditedExifWritten) {
    WriteFile(Path("source.jpg"), SourceFile(true));
    CXDataSource origin;
    // The data source is a local, so the test holds a reference of its own on it for the whole
    // call.
    origin.AddRef();
    JpegPtr image = Load(Path("source.jpg"), &origin);
    ASSERT_TRUE(image);
    CVMValue text;
    text.SetHeapUnicode(u"Rewritten");
    // Changes the EXIF held by the image only; source.jpg on disk keeps its old value.
    ASSERT_TRUE(image->bSetTag(305, &text, nullptr));
    const std::u16string target = Wide(Path("target.jpg"));
    CXError error(61);
    ASSERT_TRUE(image->bSaveWithMetadata(&origin, const_cast<char16_t*>(target.c_str()), &error));
    const std::vector<uint8_t> result = ReadFile(Path("target.jpg"));
    const std::vector<int> order = MarkerOrder(result);
    // Guards the begin() + 4 below.
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4),
              (std::vector<int>{0xE0, 0xE1, 0xED, 0xFE}));
    // Counted over the whole list, so an XMP segment moved behind the first four would be noticed
    // too.
    EXPECT_EQ(std::count(order.begin(), order.end(), 0xE1), 1);
    const STDirectDecode before = DecodeDirect(ReadFile(Path("source.jpg")));
    const STDirectDecode after = DecodeDirect(result);
    // Exact equality is the point: coding the pixels again would normally shift some of them.
    EXPECT_EQ(after.pixels, before.pixels);
    // The file's EXIF is the edited one.
    JpegPtr reread(new CCodecJpeg(nullptr));
    // Read back from the written bytes, since the first image would show the edit even if the file
    // lacked it.
    CMemorySource again(result);
    ASSERT_TRUE(reread->bLoadFromStream(again.pGet(), 1, nullptr));
    EXPECT_EQ(Tag(*reread, 305), "text:Rewritten");
    // A tag nobody edited must survive next to the edited one.
    EXPECT_EQ(Tag(*reread, 271), "text:Maker");
}

TEST_F(JpegRewrite, WithoutExifEveryApp1IsDropped) {
    // The only APP1 in this source is the XMP one, so the image has no EXIF to put in its place.
    WriteFile(Path("source.jpg"), SourceFile(false));
    CXDataSource origin;
    origin.AddRef();
    JpegPtr image = Load(Path("source.jpg"), &origin);
    ASSERT_TRUE(image);
    const std::u16string target = Wide(Path("target.jpg"));
    ASSERT_TRUE(image->bSaveWithMetadata(&origin, const_cast<char16_t*>(target.c_str()), nullptr));
    const std::vector<int> order = MarkerOrder(ReadFile(Path("target.jpg")));
    EXPECT_EQ(std::count(order.begin(), order.end(), 0xE1), 0);
    // The APP13 segment is still there, so segments are dropped by their code and not wholesale.
    EXPECT_EQ(std::count(order.begin(), order.end(), 0xED), 1);
}

TEST_F(JpegRewrite, TheSourceItselfIsRefusedAndLeftAlone) {
    // Kept in memory as the reference for both comparisons below.
    const std::vector<uint8_t> file = SourceFile(true);
    WriteFile(Path("source.jpg"), file);
    CXDataSource origin;
    origin.AddRef();
    JpegPtr image = Load(Path("source.jpg"), &origin);
    ASSERT_TRUE(image);
    CXError error(61);
    // No name: the source's own file.
    EXPECT_FALSE(image->bSaveWithMetadata(&origin, nullptr, &error));
    EXPECT_EQ(error.nGetLevel(), 2);
    EXPECT_EQ(ReadFile(Path("source.jpg")), file);
    const std::u16string same = Wide(Path("source.jpg"));
    // A fresh error object, so the level checked below cannot be left over from the first call.
    CXError again(61);
    // The same file again, this time given by its explicit path instead of by a null name.
    EXPECT_FALSE(image->bSaveWithMetadata(&origin, const_cast<char16_t*>(same.c_str()), &again));
    EXPECT_EQ(again.nGetLevel(), 2);
    EXPECT_EQ(ReadFile(Path("source.jpg")), file);
    // Exactly one entry, the source: a refused rewrite must not leave a temporary or partial file
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
