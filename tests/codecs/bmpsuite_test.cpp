// The public BMP suite: every good file decodes to the pixels of its reference rendering, and
// no file of any group (good, questionable, bad, related formats) crashes the decoder or makes
// it read out of bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "codec_test_support.h"
#include "image/codec_factory.h"
#include "image/image_types.h"
#include "png_reference.h"
#include "support/dib_render.h"
#include "tests/corpus.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSuite = fs::path(QX_CORPORA_DIR) / "bmpsuite";

// The reference of each good file (from the suite's description page).
const std::map<std::string, std::vector<std::string>> kReferences = {
    {"g/pal1.bmp", {"pal1"}},
    {"g/pal1wb.bmp", {"pal1"}},
    {"g/pal1bg.bmp", {"pal1bg"}},
    {"g/pal4.bmp", {"pal4"}},
    {"g/pal4gs.bmp", {"pal4gs"}},
    {"g/pal4rle.bmp", {"pal4"}},
    {"g/pal8.bmp", {"pal8"}},
    {"g/pal8-0.bmp", {"pal8"}},
    {"g/pal8gs.bmp", {"pal8gs"}},
    {"g/pal8rle.bmp", {"pal8"}},
    {"g/pal8w126.bmp", {"pal8w126"}},
    {"g/pal8w125.bmp", {"pal8w125"}},
    {"g/pal8w124.bmp", {"pal8w124"}},
    {"g/pal8topdown.bmp", {"pal8"}},
    {"g/pal8nonsquare.bmp", {"pal8nonsquare-v", "pal8nonsquare-e"}},
    {"g/pal8os2.bmp", {"pal8"}},
    {"g/pal8v4.bmp", {"pal8"}},
    {"g/pal8v5.bmp", {"pal8"}},
    {"g/rgb16.bmp", {"rgb16"}},
    {"g/rgb16bfdef.bmp", {"rgb16"}},
    {"g/rgb16-565.bmp", {"rgb16-565"}},
    {"g/rgb16-565pal.bmp", {"rgb16-565"}},
    {"g/rgb24.bmp", {"rgb24"}},
    {"g/rgb24pal.bmp", {"rgb24"}},
    {"g/rgb32.bmp", {"rgb24"}},
    {"g/rgb32bfdef.bmp", {"rgb24"}},
    {"g/rgb32bf.bmp", {"rgb24"}},
    {"x/ba-bm.bmp", {"pal8"}},
};

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Detects the type by name and content and decodes with that type's codec, as a loader does.
ImagePtr Load(const fs::path& path, bool* ok) {
    *ok = false;
    std::unique_ptr<ICodecFactory> factory = pNewCodecFactory(nullptr);
    std::u16string name;
    for (char c : path.filename().string())
        name.push_back(static_cast<char16_t>(c));
    CMemorySource source(ReadFile(path), name.c_str());
    const int32_t type = factory->nChooseType(source.pGet(), kSourceFile, nullptr);
    ImagePtr image(factory->pCreateCodec(type));
    if (!image) return image;
    *ok = image->bLoadFromStream(source.pGet(), kSourceFile, nullptr);
    return image;
}

// How many pixels of the decoding differ from the reference (or -1 for another size).
int64_t nDifferences(const STRendered& decoded, const STRendered& reference) {
    if (decoded.nWidth != reference.nWidth || decoded.nHeight != reference.nHeight) return -1;
    int64_t count = 0;
    for (size_t i = 0; i < decoded.pixels.size(); ++i)
        count += decoded.pixels[i] != reference.pixels[i];
    return count;
}

class BmpSuite : public testing::Test {
protected:
    void SetUp() override { QX_REQUIRE_CORPUS(kSuite); }
};

TEST_F(BmpSuite, GoodFilesMatchTheirReferences) {
    for (const auto& [file, references] : kReferences) {
        SCOPED_TRACE(file);
        bool ok = false;
        ImagePtr image = Load(kSuite / file, &ok);
        ASSERT_TRUE(ok);
        const STRendered decoded = RenderDib(*pDibDataOf(image.get()));
        ASSERT_FALSE(decoded.pixels.empty());
        bool sized = false;
        for (const std::string& reference : references) {
            STRendered expected;
            ASSERT_TRUE(
                bReadPngReference((kSuite / "ref" / (reference + ".png")).string(), expected));
            const int64_t differences = nDifferences(decoded, expected);
            if (differences < 0) continue;  // a rendering stretched for non-square pixels
            sized = true;
            EXPECT_EQ(differences, 0) << "against " << reference;
        }
        if (!sized) {
            EXPECT_EQ(file, "g/pal8nonsquare.bmp");
        }
    }
}

TEST_F(BmpSuite, EveryFileDecodesOrIsRefusedCleanly) {
    int files = 0;
    for (const char* group : {"g", "q", "b", "x"}) {
        for (const auto& entry : fs::directory_iterator(kSuite / group)) {
            if (entry.path().extension() != ".bmp") continue;
            SCOPED_TRACE(entry.path().string());
            bool ok = false;
            ImagePtr image = Load(entry.path(), &ok);
            if (ok) {
                // What decodes is a whole DIB: every row the header describes is there.
                CDibData* data = pDibDataOf(image.get());
                ASSERT_NE(data, nullptr);
                EXPECT_FALSE(RenderDib(*data).pixels.empty());
            }
            ++files;
        }
    }
    EXPECT_GT(files, 80);
}

}  // namespace
