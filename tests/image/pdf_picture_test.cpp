// PDF documents through the picture proxy and the runtime's PDF component, and the search
// order the name's extension sets.
#include <cairo/cairo-pdf.h>
#include <cairo/cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/stream_holder.h"
#include "foundation/vm_links.h"
#include "foundation/xerror.h"
#include "host/components/pdf_utils.h"
#include "host/components/xml_manager.h"
#include "host/vm/services.h"
#include "image/pictures/picture_proxy.h"
#include "image/pictures/pixel_lock_base.h"
#include "module/module_singletons.h"
#include "picture_test_support.h"
#include "platform/win32/files.h"
#include "vm/protocol/pdf_component.h"

namespace {

namespace fs = std::filesystem;

// Channels run from 0 to 1, as cairo takes them, and in R, G, B order. PixelOf gives bytes in B,
// G, R order, so a page made with {0, 0, 1} reads back as {255, 0, 0}.
struct PageFill {
    double r, g, b;
};

// A PDF of 144 x 72 pt pages (192 x 96 pixels at 96 dpi), each filled with its colour over
// its left half; the right half stays paper.
void WritePdf(const fs::path& path, const std::vector<PageFill>& pages) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 144, 72);
    cairo_t* cr = cairo_create(surface);
    for (const PageFill& fill : pages) {
        cairo_set_source_rgb(cr, fill.r, fill.g, fill.b);
        cairo_rectangle(cr, 0, 0, 72, 72);
        cairo_fill(cr);
        // Emits the page and starts a blank one, so the fill has to come first and each list entry
        // becomes one page.
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing the surface writes the end of the document, so the file is complete on disk when
    // the function returns and a test may load it at once.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

// Gives an empty string when the file can't be opened. Binary mode keeps the bytes as they are on
// every platform.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Replaces the content of an existing file. The temporary stream closes at the end of the
// statement, so the next line can already load the new bytes.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// B, G, R of the proxy's pixel at (x, y), rows top first.
std::vector<uint8_t> PixelOf(CPicture* picture, int32_t x, int32_t y) {
    LockPtr lock(picture->pLockPixels(kRowOrderTopFirst, 0));
    // A refused lock gives an empty vector, which fails the caller's comparison instead of
    // crashing the test.
    if (!lock) return {};
    std::vector<uint8_t> pixel = LockedPixel(lock.get(), x, y);
    // Drops the alpha byte of a 32-bit pixel, so the same three-byte expectations fit pictures
    // with and without alpha.
    pixel.resize(3);
    return pixel;
}

// Gives each test its own directory, a three-page doc.pdf and its own service table, published
// through gpVMServices. The PDF component is left out on purpose of the set-up: a test that needs
// it registers it before its first load, and others check what happens without it.
class PdfPictureTest : public ::testing::Test {
protected:
    PdfPictureTest() : saved(gpVMServices) {
        // The test's name is part of the directory name, which keeps the tests of this fixture out
        // of each other's files.
        dir = fs::temp_directory_path() /
              ("qx_pdf_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        qxhost::RegisterXmlComponent(services);
        gpVMServices = &services;
        // Blue, red and green pages: a wrong page shows up as a wrong colour. In B, G, R bytes,
        // page 0 reads {255, 0, 0} and page 1 reads {0, 0, 255}.
        WritePdf(dir / "doc.pdf", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
    }
    ~PdfPictureTest() override {
        // The module keeps the component object it fetched: let the next test fetch its own.
        ReleaseModuleSingletons();
        // Restored only after the release, so the module lets go of its objects while this
        // fixture's services are still the published ones. The services member itself is destroyed
        // later, after this body.
        gpVMServices = saved;
        std::error_code ignored;
        // The overload with an error code doesn't throw, which matters in a destructor; a
        // directory that can't be removed doesn't fail the test.
        fs::remove_all(dir, ignored);
    }

    // Adds by hand the reference that the returned PicturePtr holds. Only the first option varies
    // between tests; the other two stay true.
    PicturePtr NewProxy(bool preferGdiplus = false) {
        CPictureProxy* proxy = new CPictureProxy(nullptr);
        proxy->AddRef();
        proxy->SetOptions(preferGdiplus, true, true);
        return PicturePtr(proxy);
    }

    qxhost::Services services;
    IVMServices* saved;
    fs::path dir;
};

TEST_F(PdfPictureTest, PagesLoadAndSelectThroughTheComponent) {
    qxhost::RegisterPdfComponent(services);
    PicturePtr proxy = NewProxy();
    const std::u16string name = (dir / "doc.pdf").u16string();
    CXError error;
    ASSERT_TRUE(proxy->bLoadFromFile(name.c_str(), 0, &error));
    EXPECT_EQ(proxy->nGetPageCount(), 3);
    EXPECT_EQ(proxy->nGetCurrentPage(), 0);
    EXPECT_EQ(proxy->nGetWidth(), 192);
    EXPECT_EQ(proxy->nGetHeight(), 96);
    EXPECT_EQ(std::u16string(proxy->pGetFormatName()), u"PDF");
    // The page is 192 pixels wide and its filled half ends at x = 96, so x = 10 shows the page's
    // colour and x = 150, on the next line, shows paper.
    EXPECT_EQ(PixelOf(proxy.get(), 10, 10), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(PixelOf(proxy.get(), 150, 50), (std::vector<uint8_t>{255, 255, 255}));

    ASSERT_TRUE(proxy->bSelectPage(1));
    EXPECT_EQ(proxy->nGetCurrentPage(), 1);
    EXPECT_EQ(PixelOf(proxy.get(), 10, 10), (std::vector<uint8_t>{0, 0, 255}));
    // Out of range: the selection stays.
    EXPECT_FALSE(proxy->bSelectPage(3));
    EXPECT_FALSE(proxy->bSelectPage(-1));
    EXPECT_EQ(proxy->nGetCurrentPage(), 1);
    EXPECT_EQ(PixelOf(proxy.get(), 10, 10), (std::vector<uint8_t>{0, 0, 255}));

    // Rendered anew at another size, not scaled from the 96-dpi page.
    const SIZE large{384, 192};
    PicturePtr rendering(proxy->pToBitmapPicture(nullptr, &large, 0, 0));
    ASSERT_TRUE(rendering);
    EXPECT_EQ(rendering->nGetWidth(), 384);
    // At 384 pixels wide the colour ends at x = 192. The samples at 190 and 194 stand two pixels
    // to either side of that edge, so the page's geometry has to follow the requested size
    // closely.
    EXPECT_EQ(PixelOf(rendering.get(), 190, 100), (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(PixelOf(rendering.get(), 194, 100), (std::vector<uint8_t>{255, 255, 255}));

    // The component object is asked for once and kept.
    int asked = 0;
    // The log holds requests for other services too, so the name and slot pick out the ones that
    // count. By now a load, several page selections and a rendering have run, and together they
    // may have made one request.
    for (const qxhost::ServiceCall& call : services.Calls()) {
        if (call.slot == 9 && call.name == u"PDFUtils") {
            ++asked;
            EXPECT_EQ(call.numbers, (std::vector<int32_t>{2, 37, 1, 1, 61, 0}));
        }
    }
    EXPECT_EQ(asked, 1);
}

TEST_F(PdfPictureTest, MemoryAndStreamLoadsFindTheComponentByTrial) {
    qxhost::RegisterPdfComponent(services);
    const std::string bytes = ReadFile(dir / "doc.pdf");
    // Bytes in memory have no name and so no extension to set the search order. The document has
    // to be found by trying the types, here with the GDI+ preference switched on.
    PicturePtr proxy = NewProxy(true);
    const STMemoryBytes memory{bytes.data(), bytes.size()};
    ASSERT_TRUE(proxy->bLoadFromMemory(&memory, 0, nullptr));
    EXPECT_EQ(proxy->nGetPageCount(), 3);
    EXPECT_EQ(PixelOf(proxy.get(), 10, 10), (std::vector<uint8_t>{255, 0, 0}));

    // A PDF named otherwise is still found after the other types, from a file or a stream
    // that stands past a prefix.
    WriteFile(dir / "doc.bin", "prefix" + bytes);
    const std::u16string name = (dir / "doc.bin").u16string();
    CStreamHolder stream;
    ASSERT_TRUE(
        stream.bOpen(name.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, nullptr));
    // "prefix" is six bytes long, so the stream now stands on the first byte of the PDF. The load
    // must take this position, not the start of the file, as the start of the document.
    ASSERT_TRUE(stream.bSeek(6, 0));
    ASSERT_TRUE(proxy->bLoadFromStream(&stream, 0, nullptr));
    EXPECT_EQ(proxy->nGetPageCount(), 3);
    // A load by name has no stream position to skip a prefix with, so the file is rewritten to
    // begin with the PDF itself.
    WriteFile(dir / "doc.bin", bytes);
    ASSERT_TRUE(proxy->bLoadFromFile(name.c_str(), 0, nullptr));
    EXPECT_EQ(proxy->nGetPageCount(), 3);
}

TEST_F(PdfPictureTest, DamagedDocumentsFailAndTheProxyReportsEmpty) {
    qxhost::RegisterPdfComponent(services);
    std::string bytes = ReadFile(dir / "doc.pdf");
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"truncated", bytes.substr(0, bytes.size() / 3)},
        {"header only", "%PDF-1.5\n"},
        {"garbage", std::string(300, '\x7f')},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir / "bad.pdf", c.content);
        // A new proxy for each case, so nothing from an earlier case can affect the reported
        // values.
        PicturePtr proxy = NewProxy();
        const std::u16string name = (dir / "bad.pdf").u16string();
        EXPECT_FALSE(proxy->bLoadFromFile(name.c_str(), 0, nullptr));
        EXPECT_EQ(proxy->nGetWidth(), 0);
        EXPECT_EQ(proxy->nGetHeight(), 0);
        // An empty proxy still reports one page and 32 bits per pixel. Neither value tells whether
        // something is loaded; the zero size and the empty format name do.
        EXPECT_EQ(proxy->nGetPageCount(), 1);
        EXPECT_EQ(std::u16string(proxy->pGetFormatName()), u"");
        EXPECT_EQ(proxy->nGetBitsPerPixel(0), 32);
    }
}

TEST_F(PdfPictureTest, PagesOverThePixelLimitDoNotLoad) {
    qxhost::RegisterPdfComponent(services);
    // 8000 pt square: 10667 pixels a side at 96 dpi, over 100,000,000 pixels.
    cairo_surface_t* surface = cairo_pdf_surface_create((dir / "big.pdf").c_str(), 8000, 8000);
    // Nothing is drawn, so no cairo context is needed: dropping the only reference finishes the
    // surface and writes the file.
    cairo_surface_destroy(surface);
    PicturePtr proxy = NewProxy();
    const std::u16string name = (dir / "big.pdf").u16string();
    // 10667 x 10667 is 113,784,889 pixels, so the load is refused although the document itself is
    // well formed.
    EXPECT_FALSE(proxy->bLoadFromFile(name.c_str(), 0, nullptr));
    EXPECT_EQ(proxy->nGetWidth(), 0);
}

TEST_F(PdfPictureTest, WithoutTheComponentTheOtherTypesAreTried) {
    PicturePtr proxy = NewProxy();
    const std::u16string pdf = (dir / "doc.pdf").u16string();
    EXPECT_FALSE(proxy->bLoadFromFile(pdf.c_str(), 0, nullptr));
    EXPECT_EQ(proxy->nGetPageCount(), 1);

    // A BMP named doc.pdf loads through the codec-backed picture.
    const uint8_t bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0,
                           0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0, 0, 0, 0, 0,
                           0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 9,  8, 7, 0};
    // The length is passed because the data contains zero bytes, at which a plain C string would
    // end.
    WriteFile(dir / "doc.pdf", std::string(reinterpret_cast<const char*>(bmp), sizeof bmp));
    ASSERT_TRUE(proxy->bLoadFromFile(pdf.c_str(), 0, nullptr));
    EXPECT_EQ(std::u16string(proxy->pGetFormatName()), u"BMP");
    EXPECT_EQ(PixelOf(proxy.get(), 0, 0), (std::vector<uint8_t>{9, 8, 7}));
}

// A component that records its search states and makes no pictures.
class RecordingPdfUtils final : public IPdfUtils {
public:
    int32_t nGetProtocol() override { return 1; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override { return kPdfUtilsKind; }
    // Only notes the call. The object lives on the test's stack, so it must not delete itself.
    void Release() override { released = true; }
    void SetSearchState(int32_t state) override { states.push_back(state); }
    // Null is the answer "no picture", after which the search moves on to the other types.
    IPdfPicture* pNewPdfPicture(int32_t reserved) override {
        asked.push_back(reserved);
        return nullptr;
    }

    std::vector<int32_t> states;
    std::vector<int32_t> asked;
    bool released = false;
};

TEST_F(PdfPictureTest, EverySearchIsBracketedByTheComponentsSearchState) {
    RecordingPdfUtils utils;
    // The callback returns void*, which loses the type. The cast to IComposanteProxy* first fixes
    // which base the address belongs to, as the receiver has only the address to go by.
    services.RegisterObject(kPdfUtilsName, [&](const qxhost::ServiceCall&) -> void* {
        return static_cast<IComposanteProxy*>(&utils);
    });
    PicturePtr proxy = NewProxy();
    const std::u16string pdf = (dir / "doc.pdf").u16string();
    // No picture from the component: the search goes on through every other type and fails.
    EXPECT_FALSE(proxy->bLoadFromFile(pdf.c_str(), 0, nullptr));
    const STMemoryBytes none{"x", 1};
    EXPECT_FALSE(proxy->bLoadFromMemory(&none, 0, nullptr));
    // Two loads, each giving state 0 and then state 1, even though both fail. A search that left
    // early without the closing 1 would break the pairs.
    EXPECT_EQ(utils.states, (std::vector<int32_t>{0, 1, 0, 1}));
    EXPECT_EQ(utils.asked, (std::vector<int32_t>{0, 0}));
    // Has to happen before the test ends: utils is a local, and the fixture's destructor would
    // otherwise release it after it is gone.
    ReleaseModuleSingletons();
    EXPECT_TRUE(utils.released);
}

TEST_F(PdfPictureTest, SvgExtensionsPickTheSvgPictureOrTheWholeOrder) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
        "<rect width='20' height='10' fill='red'/></svg>";
    const struct {
        const char* file;
        bool preferGdiplus;
    } cases[] = {{"drawing.SVG", true}, {"drawing.SVG", false}, {"drawing.svgz", true}};
    // The upper-case extension must count like a lower-case one. The .svgz file holds the same
    // plain text as the others, not compressed data, and still has to load as SVG.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(dir / c.file, svg);
        PicturePtr proxy = NewProxy(c.preferGdiplus);
        const std::u16string name = (dir / c.file).u16string();
        ASSERT_TRUE(proxy->bLoadFromFile(name.c_str(), 0, nullptr));
        EXPECT_EQ(std::u16string(proxy->pGetFormatName()), u"SVG");
        EXPECT_EQ(proxy->nGetWidth(), 20);
    }
}

}  // namespace
