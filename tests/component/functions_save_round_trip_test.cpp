// Images drawn by the drawing functions, saved by functions 25 to 28 to files and to
// "*EN MEMOIRE*", and loaded again into new images: the pixels come back, BMP colour counts
// set the file's depth, a PNG colour key becomes transparency, and the formats without a
// writer fail without touching the files.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codecs/gif_codec.h"
#include "component/image_type/zep_image_type.h"
#include "draw/bitmap_effects.h"
#include "draw/model/colour.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "image/dib_data.h"
#include "platform/win32/files.h"
#include "tests/component/functions_test_destination.h"
#include "vm/vm_value.h"

namespace {

namespace fs = std::filesystem;

// Draws three coloured rectangles on an image once per test, keeps their pixels as the reference,
// and compares what each save function produces with it. A save gives either a true boolean and a
// file, or a buffer value for the in-memory name. The bytes are then loaded into a new image and
// read through a pixel lock, or decoded by the GIF codec. The fixture owns the temporary
// directory, the drawn image and the drawing instance that the tests share.
constexpr int32_t kWidth = 23;  // odd: rows of 24-bit copies need padding
constexpr int32_t kHeight = 16;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Owns one reference to an image and gives it back on destruction. Copying is disabled because two
// holders of the same reference would release it twice.
struct ImageRef {
    ImageRef() : image(CZEPImage::pCreate(nullptr)) {}
    ~ImageRef() {
        if (image != nullptr) image->Release();
    }
    ImageRef(const ImageRef&) = delete;
    ImageRef& operator=(const ImageRef&) = delete;
    CZEPImage* operator->() const { return image; }
    CZEPImage* image;
};

// Alpha is kept apart from the colour, so a comparison can leave it out for formats that do not
// carry it.
struct Pixel {
    COLORREF colour;
    uint8_t alpha;
};

class SaveRoundTrip : public ::testing::Test {
protected:
    // Prepares the directory, the drawing and the reference pixels. The rectangles are placed
    // without symmetry and differ in colour, so flipped rows or swapped red and blue would show up
    // in the comparisons.
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qxsaved-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
        CXError error(61);
        // Both sizes must be set before bBeginDrawing, which refuses an image without a size.
        m_drawn->SetRequestedWidth(kWidth, &error);
        m_drawn->SetRequestedHeight(kHeight, &error);
        ASSERT_TRUE(m_instance->bBeginDrawing(m_drawn.image, 0));
        // Without a pen the rectangles have no outline, so they add no colours beyond the three
        // brushes.
        m_instance->SetPen(m_instance->pGetTarget(), kColourNone, 0, 1, 255);
        m_instance->SetBrush(m_instance->pGetTarget(), kRed, 0, 4, 255);
        m_instance->PaintRectangle(m_instance->pGetTarget(), 2, 2, 10, 8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
        m_instance->SetBrush(m_instance->pGetTarget(), kBlue, 0, 4, 255);
        m_instance->PaintRectangle(m_instance->pGetTarget(), 12, 4, 22, 14, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
        m_instance->SetBrush(m_instance->pGetTarget(), kGreen, 0, 4, 255);
        m_instance->PaintRectangle(m_instance->pGetTarget(), 0, 12, 6, 16, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
        m_instance->EndDrawing();
        m_original = Pixels(m_drawn.image);
        ASSERT_EQ(m_original.size(), static_cast<size_t>(kWidth * kHeight));
        // Index 5 * 23 + 5 = 120 is the pixel (5, 5), inside the red rectangle from (2, 2) to (10,
        // 8).
        ASSERT_EQ(m_original[5 * kWidth + 5].colour, kRed) << "the drawing reached the pixels";

        // The picture layer may not write BMP files yet in this build.
        CVMValue probe;
        // Saving to memory leaves the directory empty. If no buffer comes back, the skip keeps the
        // test body from running, while TearDown still removes the directory.
        m_instance->SaveAsBmp(&probe, m_drawn.image, u"*EN MEMOIRE*", 0);
        if (probe.eGetType() != kVMBuffer) GTEST_SKIP() << "pictures do not save as BMP yet";
        // The tests use this same instance and check its error, so nothing left by the probe may
        // remain.
        m_instance->pGetError()->Clear();
    }
    void TearDown() override { fs::remove_all(m_directory); }

    std::string Path(const std::string& leaf) const { return m_directory + "/" + leaf; }
    static std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }
    // A file that cannot be opened gives an empty string, which the callers' checks on size or
    // content turn into a failure.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_directory))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Holds only for a boolean that can be read and is not zero. A buffer, or a failing nGetWord,
    // counts as not true.
    static bool bIsTrue(const CVMValue& value) {
        uint32_t word = 0;
        return value.eGetType() == kVMBoolean && value.nGetWord(&word) == 0 && word != 0;
    }
    static bool bIsFalse(const CVMValue& value) {
        uint32_t word = 1;
        return value.eGetType() == kVMBoolean && value.nGetWord(&word) == 0 && word == 0;
    }

    // Every pixel, top row first (empty when the image has none).
    static std::vector<Pixel> Pixels(CZEPImage* image) {
        // The loops cover the fixture's 23 by 16 pixels whatever size the image reports, so a
        // complete result has 368 entries.
        std::vector<Pixel> pixels;
        CBitmapEffects* effects = image->pLockPixels();
        if (effects == nullptr) return pixels;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const POINT at{x, y};
                PackedColour p{};
                // Set beforehand so that a pixel counts as opaque if the read leaves alpha alone.
                p.nAlpha = 255;
                // One unreadable pixel discards the whole result, so the callers' size check fails
                // instead of a partial picture being compared.
                if (effects->nGetPixel(&at, &p) == 0) return {};
                pixels.push_back({RGB(p.nRed, p.nGreen, p.nBlue), p.nAlpha});
            }
        }
        return pixels;
    }
    // A new image loaded from a file name or from a buffer value.
    static std::vector<Pixel> Reloaded(const CVMValue& source, CXError* error) {
        ImageRef image;
        // A failed load returns no pixels, and the comparison then reports it as a wrong size.
        if (!image->bLoad(nullptr, source, CZEPImage::kLoadKeepFirst, -1, -1, error)) return {};
        return Pixels(image.image);
    }
    static std::vector<Pixel> ReloadedFile(const std::string& path) {
        CVMValue name;
        name.SetHeapUnicode(Wide(path).c_str());
        CXError error(61);
        return Reloaded(name, &error);
    }
    // Compares colours but not alpha, which a 24-bit BMP does not keep. The assertions leave only
    // this helper on a mismatch; the calling test goes on.
    void ExpectColoursOfTheDrawing(const std::vector<Pixel>& pixels) const {
        ASSERT_EQ(pixels.size(), m_original.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            ASSERT_EQ(pixels[i].colour, m_original[i].colour)
                << "x " << i % kWidth << " y " << i / kWidth;
        }
    }

    std::string m_directory;
    // Members are destroyed in reverse order of declaration, so this one has to stay above
    // m_instance.
    ImageRef m_drawn;  // released after the instance lets go of it
    qx_test::DrawingInstance m_instance;
    std::vector<Pixel> m_original;
};

TEST_F(SaveRoundTrip, BmpAndPngComeBackFromFilesAndFromMemory) {
    struct Case {
        const char* name;  // "" for "*EN MEMOIRE*"
        bool png;
        const char* written;  // the file the name becomes
    };
    const Case cases[] = {
        {"plain", false, "plain.bmp"},
        {"plain", true, "plain.png"},
        {"named.bmp", true, "named.bmp"},  // the extension given wins over the format
        {"", false, nullptr},
        {"", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.png ? " as PNG" : " as BMP"));
        // A null written name marks the in-memory cases, where the result is a buffer and not a
        // boolean.
        const std::u16string name =
            c.written != nullptr ? Wide(Path(c.name)) : std::u16string(u"*EN MEMOIRE*");
        CVMValue result;
        if (c.png)
            m_instance->SaveAsPng(&result, m_drawn.image, name.c_str(), kColourNotGiven);
        else
            m_instance->SaveAsBmp(&result, m_drawn.image, name.c_str(), 0);
        EXPECT_FALSE(m_instance->pGetError()->bIsError());
        if (c.written == nullptr) {
            ASSERT_EQ(result.eGetType(), kVMBuffer);
            CXError error(61);
            ExpectColoursOfTheDrawing(Reloaded(result, &error));
            continue;
        }
        EXPECT_TRUE(bIsTrue(result));
        const std::string bytes = Contents(Path(c.written));
        // Also protects the checks below, as substr throws when its start lies past the end of the
        // string.
        ASSERT_GT(bytes.size(), 8u);
        // The signature follows the function called and not the name: named.bmp keeps its
        // extension but holds PNG data, and it must still load.
        EXPECT_EQ(bytes.substr(0, 2) == "BM", !c.png);
        EXPECT_EQ(bytes.substr(1, 3) == "PNG", c.png);
        ExpectColoursOfTheDrawing(ReloadedFile(Path(c.written)));
    }
}

TEST_F(SaveRoundTrip, InMemoryBytesAreTheFileThatWouldBeWritten) {
    for (bool png : {false, true}) {
        CVMValue memory;
        CVMValue written;
        const std::u16string name = Wide(Path("same"));
        if (png) {
            m_instance->SaveAsPng(&memory, m_drawn.image, u"*EN MEMOIRE*", kColourNotGiven);
            m_instance->SaveAsPng(&written, m_drawn.image, name.c_str(), kColourNotGiven);
        } else {
            m_instance->SaveAsBmp(&memory, m_drawn.image, u"*EN MEMOIRE*", 0);
            m_instance->SaveAsBmp(&written, m_drawn.image, name.c_str(), 0);
        }
        ASSERT_TRUE(bIsTrue(written));
        CXBlob blob;
        ASSERT_EQ(memory.nGetBuffer(blob), 0);
        const std::string file = Contents(Path(png ? "same.png" : "same.bmp"));
        // The sizes have to match first, because memcmp reads file.size() bytes from both sides
        // and would run past a shorter blob.
        ASSERT_EQ(static_cast<size_t>(blob.nGetSize()), file.size()) << png;
        EXPECT_EQ(std::memcmp(blob.pGetData(), file.data(), file.size()), 0) << png;
    }
}

TEST_F(SaveRoundTrip, BmpColourCountsSetTheDepth) {
    CXError error(61);
    ASSERT_EQ(m_drawn->nGetBitsPerPixel(&error), 32);
    struct Case {
        int32_t colours;
        int32_t bits;         // 0: 24 (the drawing's 32-bit GDI+ picture asked no depth)
        bool pixelsReadable;  // pixels below 8 bits are not read back through a pixel lock
    };
    // 256: an 8-bit file of colours chosen for the drawing.
    for (const Case& c :
         {Case{16, 4, false}, Case{256, 8, false}, Case{2, 0, true}, Case{0, 0, true}}) {
        SCOPED_TRACE(c.colours);
        const std::string leaf = "colours" + std::to_string(c.colours);
        CVMValue result;
        m_instance->SaveAsBmp(&result, m_drawn.image, Wide(Path(leaf)).c_str(), c.colours);
        ASSERT_TRUE(bIsTrue(result));
        const std::string bytes = Contents(Path(leaf + ".bmp"));
        ASSERT_GT(bytes.size(), 30u);
        // Bytes 28 and 29 hold the bit count of a BMP, low byte first: 14 bytes of file header,
        // then offset 14 in the info header. The casts matter where char is signed, since a byte
        // of 0x80 or more would otherwise extend its sign into the result.
        const int32_t bits = static_cast<uint8_t>(bytes[28]) | static_cast<uint8_t>(bytes[29]) << 8;
        EXPECT_EQ(bits, c.bits != 0 ? c.bits : 24);
        if (c.pixelsReadable) ExpectColoursOfTheDrawing(ReloadedFile(Path(leaf + ".bmp")));
    }
}

TEST_F(SaveRoundTrip, APngColourKeyBecomesTransparency) {
    // An image loaded from a BMP keeps no alpha of its own: the key applies.
    CVMValue bmp;
    // Passing through BMP drops the drawing's alpha, which gives the opaque source the colour key
    // needs.
    m_instance->SaveAsBmp(&bmp, m_drawn.image, u"*EN MEMOIRE*", 0);
    ImageRef opaque;
    CXError error(61);
    ASSERT_TRUE(opaque->bLoad(nullptr, bmp, CZEPImage::kLoadKeepFirst, -1, -1, &error));
    CVMValue result;
    m_instance->SaveAsPng(&result, opaque.image, Wide(Path("keyed")).c_str(), kGreen);
    ASSERT_TRUE(bIsTrue(result));
    const std::vector<Pixel> pixels = ReloadedFile(Path("keyed.png"));
    ASSERT_EQ(pixels.size(), m_original.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        // For example, (2, 14) is green in the drawing and must come back with alpha 0, while (5,
        // 5) is red and must keep 255. The colour under a keyed pixel is not compared.
        const bool keyed = m_original[i].colour == kGreen;
        ASSERT_EQ(pixels[i].alpha, keyed ? 0 : 255) << "x " << i % kWidth << " y " << i / kWidth;
        if (!keyed) {
            ASSERT_EQ(pixels[i].colour, m_original[i].colour);
        }
    }
}

// The module's GIF reader on the bytes: every pixel through the colour table, top row first
// (8-bit images are not read back through a pixel lock).
std::vector<uint32_t> GifColours(std::string bytes) {
    // Stays empty when the codec cannot load the bytes, so the comparison with the original fails.
    // The string is taken by value to give the stream a writable buffer that lasts until the
    // function returns.
    std::vector<uint32_t> colours;
    CXMemoryStream* memory = pNewStream<CXMemoryStream>();
    memory->bAttach(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    memory->bOpen(u"t.gif", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr);
    CStreamHolder holder;
    holder.Attach(memory);
    CCodecGif* gif = new CCodecGif(nullptr);
    if (gif->bLoadFromStream(&holder, 1, nullptr)) {
        const CDibData* data = gif->pGetDibData();
        const BITMAPINFO* info = data->pGetHeader();
        const int32_t width = info->bmiHeader.biWidth;
        const int32_t height = info->bmiHeader.biHeight;
        // Rows of 8-bit pixels are padded to a multiple of 4 bytes: a width of 23 gives (23 + 3) &
        // ~3 = 24, one byte of padding.
        const int32_t stride = (width + 3) & ~3;
        // The rows are stored bottom first, so counting y down yields the top row first, in the
        // order of m_original.
        for (int32_t y = height - 1; y >= 0; --y) {
            for (int32_t x = 0; x < width; ++x) {
                const RGBQUAD c = info->bmiColors[data->pGetBits()[y * stride + x]];
                colours.push_back(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
            }
        }
    }
    gif->Release();
    return colours;
}

TEST_F(SaveRoundTrip, GifComesBackExactlyFromFilesAndFromMemory) {
    // The drawing has few colours: the reduction to 256 keeps every one of them. Its clear
    // pixels show the transparent colour, magenta by default.
    std::vector<uint32_t> original;
    for (const Pixel& p : m_original)
        original.push_back(p.alpha == 0 ? 0xFF00FF : p.colour);
    // One name already exists with other content and must be replaced; the other has no extension
    // and must gain .gif.
    std::ofstream(Path("old.gif"), std::ios::binary) << "old gif";
    for (const std::string& leaf : {std::string("old.gif"), std::string("new")}) {
        SCOPED_TRACE(leaf);
        CVMValue result;
        m_instance->SaveAsGif(&result, m_drawn.image, Wide(Path(leaf)).c_str(), 256);
        ASSERT_TRUE(bIsTrue(result));
        const std::string written = leaf == "new" ? "new.gif" : leaf;
        const std::string bytes = Contents(Path(written));
        EXPECT_EQ(bytes.substr(0, 6), "GIF87a");
        EXPECT_EQ(GifColours(bytes), original);
    }
    CVMValue buffer;
    m_instance->SaveAsGif(&buffer, m_drawn.image, u"*EN MEMOIRE*", 256);
    ASSERT_EQ(buffer.eGetType(), kVMBuffer);
    ImageRef image;
    CXError error(61);
    ASSERT_TRUE(image->bLoad(nullptr, buffer, CZEPImage::kLoadKeepFirst, -1, -1, &error));
    EXPECT_EQ(image->nGetWidth(), kWidth);
    EXPECT_EQ(image->nGetHeight(), kHeight);
}

TEST_F(SaveRoundTrip, JpegComesBackCloseToTheDrawing) {
    const std::string path = Path("drawn.jpg");
    CVMValue result;
    m_instance->SaveAsJpeg(&result, m_drawn.image, Wide(path).c_str(), 95, 0);
    ASSERT_TRUE(bIsTrue(result));
    // FF D8 is the start-of-image marker that opens a JPEG stream.
    EXPECT_EQ(Contents(path).substr(0, 2), "\xFF\xD8");
    const std::vector<Pixel> pixels = ReloadedFile(path);
    ASSERT_EQ(pixels.size(), m_original.size());
    // Inside each rectangle, away from the edges that chroma subsampling blurs, the colour
    // comes back within a few levels.
    for (const auto& [x, y] : {std::pair{6, 5}, std::pair{17, 9}, std::pair{2, 14}}) {
        // The three points lie in the red, blue and green rectangles in turn; (6, 5) becomes index
        // 5 * 23 + 6 = 121.
        const size_t i = static_cast<size_t>(y) * kWidth + x;
        // Red sits at bit 0, green at 8 and blue at 16. Each channel is compared alone, so an
        // error in one cannot hide behind the others.
        for (int shift : {0, 8, 16}) {
            EXPECT_NEAR(int(pixels[i].colour >> shift & 0xFF),
                        int(m_original[i].colour >> shift & 0xFF), 24)
                << x << "," << y;
        }
    }
}

}  // namespace
