// What a codec-backed picture says about its file: the format it is written again in, its
// format name, its physical size, and the picture layer's list of file types.
#include <gtest/gtest.h>

#include <string>

#include "foundation/message_texts.h"
#include "foundation/xstring.h"
#include "image/image_facade.h"
#include "image/pictures/picture_filter_texts.h"
#include "image/pictures/save_options.h"
#include "saving_test_support.h"

namespace {

// An empty file and a failed load both give null, so each caller asserts the pointer before using
// the picture.
PicturePtr LoadFixture(const std::string& name) {
    const Bytes file = ReadAll(std::string(QX_FIXTURES_DIR) + "/" + name);
    PicturePtr picture(pNewLibraryPicture(nullptr));
    const STMemoryBytes bytes{file.data(), file.size()};
    if (file.empty() || !picture->bLoadFromMemory(&bytes, 0, nullptr)) return nullptr;
    return picture;
}

TEST(LibraryPictureKinds, SaveKindAndNameFollowTheType) {
    struct Case {
        const char* fixture;
        const char16_t* name;
        int32_t lossyNoAlpha;     // (0, 0)
        int32_t keepAlpha;        // (0, 1)
        int32_t losslessNoAlpha;  // (1, 0)
    };
    // Only the ICO row depends on the flags: its kind turns from 3 to 0 when the first argument is
    // 1. The JPEG and GIF rows expect one kind for each pair asked.
    const Case cases[] = {
        {"jpeg/photo_420.jpg", u"JPG", 3, 3, 3},
        {"gif/pillow_anim.gif", u"GIF", 4, 4, 4},
        {"ico/pillow_png.ico", u"ICO", 3, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        PicturePtr picture = LoadFixture(c.fixture);
        ASSERT_TRUE(picture);
        EXPECT_EQ(std::u16string(picture->pGetFormatName()), c.name);
        EXPECT_EQ(picture->nGetSaveKind(0, 0), c.lossyNoAlpha);
        EXPECT_EQ(picture->nGetSaveKind(0, 1), c.keepAlpha);
        EXPECT_EQ(picture->nGetSaveKind(1, 0), c.losslessNoAlpha);
    }
    // A PNG keeps its alpha as PNG, else goes lossless to BMP or lossy to JPEG.
    CMemoryOut out;
    // The JPEG fixture is saved as PNG into memory and loaded back. `written` is a copy of the
    // stream's bytes and has to outlive the load, as `bytes` only points into it.
    PicturePtr jpeg = LoadFixture("jpeg/photo_420.jpg");
    ASSERT_TRUE(jpeg);
    CImageDrawParams asPng;
    SetSaveFormat(asPng, kSaveFormatPng);
    ASSERT_TRUE(jpeg->bSaveToStream(out.pGet(), &asPng, nullptr));
    const Bytes written = out.Written();
    PicturePtr fromPng(pNewLibraryPicture(nullptr));
    const STMemoryBytes bytes{written.data(), written.size()};
    ASSERT_TRUE(fromPng->bLoadFromMemory(&bytes, 0, nullptr));
    EXPECT_EQ(std::u16string(fromPng->pGetFormatName()), u"PNG");
    EXPECT_EQ(fromPng->nGetSaveKind(0, 1), 1);
    EXPECT_EQ(fromPng->nGetSaveKind(1, 0), 0);
    EXPECT_EQ(fromPng->nGetSaveKind(0, 0), 3);
    // Without an image: no name, the "none chosen" kind.
    PicturePtr empty(pNewLibraryPicture(nullptr));
    EXPECT_EQ(std::u16string(empty->pGetFormatName()), u"");
    EXPECT_EQ(empty->nGetSaveKind(1, 1), 2);
}

TEST(LibraryPictureKinds, FileSavesOfAJpegAreBmpOrPng) {
    PicturePtr picture = LoadFixture("jpeg/photo_420.jpg");
    ASSERT_TRUE(picture);
    CScratchFolder folder;
    const struct {
        int32_t format;
        uint8_t first;
    } cases[] = {{kSaveFormatBmp, 'B'}, {kSaveFormatPng, 0x89}};
    for (const auto& c : cases) {
        CImageDrawParams options;
        SetSaveFormat(options, c.format);
        // Both rounds write to the name "out", so the second save has to replace the first. Were
        // the BMP left there, the first byte would be the 'B' of "BM" and not PNG's 0x89.
        ASSERT_TRUE(picture->bSaveToFile(folder.Name("out").c_str(), &options, nullptr));
        const Bytes file = ReadAll(folder.Path("out"));
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file[0], c.first);
        const STDecoded decoded = Decode(file);
        ASSERT_TRUE(decoded.bLoaded);
        EXPECT_EQ(decoded.nWidth, picture->nGetWidth());
    }
}

TEST(LibraryPictureKinds, ResolutionFromTheExifTags) {
    // 600 pixels at 300 dpi (in the EXIF tags only): 50.8 mm.
    PicturePtr picture = LoadFixture("jpeg/exif_300dpi.jpg");
    ASSERT_TRUE(picture);
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(picture->bGetResolution(&x, &y));
    // The results are the picture's size in thousandths of a millimetre, not dots per inch: 600 x
    // 25.4 / 300 = 50.8 mm gives 50800, and 8 x 25.4 / 300 = 0.677 mm gives 677.
    EXPECT_EQ(x, 50800);
    EXPECT_EQ(y, 677);  // 8 pixels
    PicturePtr empty(pNewLibraryPicture(nullptr));
    EXPECT_FALSE(empty->bGetResolution(&x, &y));
}

TEST(LibraryPictureKinds, FilterTextsAreSixteenSingleLines) {
    SetVMMessageCallback([](int32_t id, WCHAR* buffer, int32_t size) -> int32_t {
        // Each text has breaks in its middle and at its end, which the finished lines must not
        // contain.
        const std::u16string text =
            u"Type " + std::u16string(1, char16_t(u'A' + id % 26)) + u"\r\n(*.x)\n";
        // The 14 characters need a buffer of at least 15, for the closing zero; with less, nothing
        // is written and 0 is returned.
        if (size <= int32_t(text.size())) return 0;
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        return int32_t(text.size());
    });
    CXString texts;
    GetPictureFilterTexts(&texts);
    // Taken out before the assertions, since a failing ASSERT leaves the test at once and would
    // keep the callback installed.
    SetVMMessageCallback(nullptr);
    const std::u16string all(texts.pGetText());
    std::vector<std::u16string> lines;
    // The text after the last break is a line too, so 16 lines mean 15 breaks; a break at the very
    // end would add an empty line and fail the count.
    for (size_t start = 0;;) {
        const size_t at = all.find(u"\r\n", start);
        lines.push_back(all.substr(start, at == std::u16string::npos ? at : at - start));
        if (at == std::u16string::npos) break;
        start = at + 2;
    }
    ASSERT_EQ(lines.size(), 16u);
    for (const std::u16string& line : lines) {
        EXPECT_EQ(line.find_first_of(u"\r\n"), std::u16string::npos);
        EXPECT_EQ(line.size(), std::u16string(u"Type A(*.x)").size());
    }
    // 25024 comes twice: the tenth and the fifteenth line.
    EXPECT_EQ(lines[9], lines[14]);
}

}  // namespace
