// SVG image elements drawn by the renderer on a transparent GDI+ bitmap: data: URLs, files,
// the document's loader and "http://" downloads from a loopback server, placement, opacity,
// and references that must not draw.
#include "svg/svg_image_element.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/gdiplus_runtime.h"
#include "draw/vm_loader.h"
#include "foundation/held_reference.h"
#include "foundation/mem_block.h"
#include "foundation/vm_links.h"
#include "host/components/http_component.h"
#include "host/components/xml_manager.h"
#include "host/vm/services.h"
#include "support/loopback_http_server.h"
#include "svg/svg_picture.h"
#include "svg/svg_renderer.h"
#include "vm/protocol/xml_components.h"

namespace {

namespace fs = std::filesystem;
using qxtest::LoopbackHttpServer;

// A missing file gives an empty string, not an error, which is why tests check the result before
// relying on it. Binary mode keeps the bytes unchanged.
std::string ReadFixture(const char* name) {
    std::ifstream file(std::string(QX_FIXTURES_DIR) + "/svg_images/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Encodes three bytes at a time as four digits and pads a short last group with '='. The single
// byte 0x4D makes the group 0x4D0000, whose first two digits are 19 and 16, so the result is
// "TQ==".
std::string Base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t comes first because char may be signed: a byte such as 0x89 would
        // otherwise extend its sign into the bits above the group.
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) group |= uint8_t(bytes[i + 2]);
        out += digits[(group >> 18) & 63];
        out += digits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[group & 63] : '=';
    }
    return out;
}

// Escapes every byte, even letters that need no escape ('A' becomes %41), so that the decoder is
// exercised on the whole picture. The unsigned cast keeps both hex indexes within 0 to 15.
std::string PercentEncoded(const std::string& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        out += '%';
        out += hex[uint8_t(c) >> 4];
        out += hex[uint8_t(c) & 15];
    }
    return out;
}

// Content-Length counts bytes, and the std::string carries zero bytes of a picture through
// unharmed.
std::string HttpOk(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// An SVG document of `size` x `size` holding the elements.
std::string Document(const std::string& elements, int size = 12) {
    const std::string side = std::to_string(size);
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
           "width='" +
           side + "' height='" + side + "'>" + elements + "</svg>";
}

// An image element over the rectangle (2, 2, 8, 8) with the extra attributes.
std::string Image(const std::string& href, const std::string& extra = "") {
    // The values are inserted without escaping and the attributes use single quotes, so neither
    // argument's values may contain a single quote or a bare ampersand.
    return "<image x='2' y='2' width='8' height='8' xlink:href='" + href + "' " + extra + "/>";
}

// One pixel as At reads it, each channel from 0 to 255.
struct Pixel {
    int alpha, red, green, blue;
};

// Serves the document itself and then the names it was built with.
class CMapLoader final : public IVMLoader {
public:
    // Notes the name before looking it up, so that failed requests appear in `asked` too. An
    // unknown name returns false and leaves the output untouched.
    bool bFetch(STLoaderRequest* request) override {
        const std::u16string name(request->pName);
        asked.push_back(name);
        auto found = files.find(name);
        if (found == files.end()) return false;
        return request->pOutput->Assign(found->second.data(),
                                        static_cast<int32_t>(found->second.size()));
    }
    // Keyed by the full resolved name; a relative reference that reached the loader unresolved
    // would not be found.
    std::map<std::u16string, std::string> files;
    // The requested names in order, the document's own name first.
    std::vector<std::u16string> asked;
};

// Gives each test its own services, temporary folder, picture and bitmap. A test loads a document
// with Load, or with NewPicture and one of the picture's load methods, then calls Render and
// inspects the bitmap through At. A later Load or Render replaces the picture or the bitmap of the
// one before.
class SvgImageTest : public ::testing::Test {
protected:
    SvgImageTest() : saved(gpVMServices) {
        EXPECT_TRUE(bStartGdiplusOnce());
        qxhost::RegisterXmlComponent(services);
        qxhost::RegisterHttpComponent(services);
        // Published after both components are registered; the previous pointer is kept in `saved`
        // for the destructor.
        gpVMServices = &services;
        // Downloads land in a folder of this test, so that leftovers can be seen.
        const char* before = std::getenv("TMPDIR");
        // Copied, as the setenv below may invalidate the pointer that getenv returned.
        if (before != nullptr) savedTmp = before;
        // Kept apart from the text, so that an unset variable is unset again afterwards and not
        // left as an empty one.
        hadTmp = before != nullptr;
        // Must be worked out before TMPDIR changes, because temp_directory_path reads that
        // variable. The process id keeps test processes running side by side out of each other's
        // folder.
        temporary = fs::temp_directory_path() / ("qx_svg_images_" + std::to_string(getpid()));
        fs::create_directories(temporary);
        setenv("TMPDIR", temporary.c_str(), 1);
    }
    ~SvgImageTest() override {
        // The picture goes first: its end deletes its downloaded files, which needs the folder,
        // and the services are still in place at that point.
        picture.reset();
        gpVMServices = saved;
        if (hadTmp)
            setenv("TMPDIR", savedTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        fs::remove_all(temporary);
    }

    // Loads the text into a new picture. Callers pass temporaries that are gone before Render
    // runs, so the picture must not depend on this buffer after the load.
    CSvgPicture* Load(const std::string& text) {
        NewPicture();
        const STMemoryBytes bytes{text.data(), text.size()};
        EXPECT_TRUE(picture->bLoadFromMemory(&bytes, 0, nullptr)) << text;
        return picture.get();
    }
    // The reference is taken before the unique_ptr gets the object, and PictureRelease ends that
    // ownership in place of a plain delete. The reset also lets go of the previous picture, which
    // deletes the files it had downloaded.
    CSvgPicture* NewPicture() {
        auto* made = new CSvgPicture(nullptr);
        made->AddRef();
        picture.reset(made);
        return made;
    }
    // Renders the loaded picture on a new transparent 12 x 12 bitmap.
    void Render() {
        CDrawServices drawing(nullptr);
        // The same 12 x 12 as Document's default size, so one document unit is one pixel and the
        // tests can name pixels by the coordinates of the elements.
        const SIZE size{12, 12};
        context.reset(drawing.pCreateBitmapContext(&size, 4, 0));
        // ASSERT_TRUE leaves this helper, not the calling test, and needs a function that returns
        // void.
        ASSERT_TRUE(context);
        // 1 is expected in the tests of broken references as well: an image that cannot be drawn
        // does not make the rendering fail.
        EXPECT_EQ(picture->RenderAt(context.get(), 1, 1, nullptr), 1);
    }
    Pixel At(int x, int y) {
        PackedColour c{};
        const POINT at{x, y};
        EXPECT_TRUE(context->bReadPixel(&at, &c));
        return Pixel{c.nAlpha, c.nRed, c.nGreen, c.nBlue};
    }
    // Alpha alone decides, since the bitmap starts fully transparent. It stops at the first pixel
    // that has any.
    bool bNothingDrawn() {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                if (At(x, y).alpha != 0) return false;
        return true;
    }
    // The red | blue picture stretched over (2, 2, 8, 8).
    void ExpectRedBlueStretched() {
        // The rectangle covers columns and rows 2 to 9, so 1 and 10 are the nearest pixels outside
        // it.
        EXPECT_EQ(At(1, 5).alpha, 0);
        EXPECT_EQ(At(10, 5).alpha, 0);
        EXPECT_EQ(At(5, 1).alpha, 0);
        // The first and last covered columns, far from the seam where scaling may blend red into
        // blue. The limits of 200 and 50 allow for some blending all the same.
        const Pixel left = At(2, 5), right = At(9, 5);
        EXPECT_EQ(left.alpha, 255);
        EXPECT_GT(left.red, 200);
        EXPECT_LT(left.blue, 50);
        EXPECT_EQ(right.alpha, 255);
        EXPECT_GT(right.blue, 200);
        EXPECT_LT(right.red, 50);
    }
    // Counts the direct entries of the folder; a subfolder counts as one.
    size_t nTemporaryFiles() const {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(temporary), fs::directory_iterator()));
    }

    // Declared before the picture and the context, and so destroyed after them.
    qxhost::Services services;
    IVMServices* saved;
    std::string savedTmp;
    bool hadTmp = false;
    fs::path temporary;
    std::unique_ptr<CSvgPicture, PictureRelease> picture;
    Held<IDrawContext> context;
};

TEST_F(SvgImageTest, DataUrlsDrawPngJpegAndWebp) {
    const std::string png = ReadFixture("red_blue.png");
    const std::string webp = ReadFixture("red_blue.webp");
    // ReadFixture reports a missing file as an empty string, so a lost fixture stops the test here
    // with a clear cause.
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(webp.empty());
    // WebP has no GDI+ decoder: the codec-backed picture reads it.
    for (const std::string& url :
         {"data:image/png;base64," + Base64(png), "DATA:;BASE64," + Base64(png),
          "data:image/png," + PercentEncoded(png), "data:image/webp;base64," + Base64(webp)}) {
        // The trace is cut to 30 characters, enough to tell the URL forms apart without printing
        // the whole picture.
        SCOPED_TRACE(url.substr(0, 30));
        Load(Document(Image(url, "preserveAspectRatio='none'")));
        Render();
        ExpectRedBlueStretched();
    }
    Load(Document(Image("data:image/jpeg;base64," + Base64(ReadFixture("green.jpg")))));
    Render();
    const Pixel green = At(5, 5);
    EXPECT_EQ(green.alpha, 255);
    // JPEG is lossy, so the colour, about (0, 200, 0), is checked within a tolerance.
    EXPECT_NEAR(green.green, 200, 4);
    EXPECT_LT(green.red + green.blue, 12);
    EXPECT_EQ(At(1, 1).alpha, 0);
}

TEST_F(SvgImageTest, PlacementFollowsPreserveAspectRatio) {
    const std::string url = "data:image/png;base64," + Base64(ReadFixture("red_blue.png"));
    // Slice covers the square with the 2 x 1 picture and is clipped to the rectangle.
    Load(Document(Image(url, "preserveAspectRatio='xMidYMid slice'")));
    Render();
    // The 2 x 1 picture is scaled by 8 to 16 x 8 and centred, so it would span columns -2 to 13
    // with its seam at 6. Clipping leaves columns 2 to 9, and the check for the stretched picture
    // holds here too.
    ExpectRedBlueStretched();
    EXPECT_EQ(At(5, 1).alpha, 0);
    EXPECT_EQ(At(5, 10).alpha, 0);

    // Meet fits it whole, centred vertically: rows 4 to 7.
    Load(Document(Image(url, "preserveAspectRatio='xMidYMid meet'")));
    Render();
    // Scaled by 4, the picture is 8 x 4, which leaves two empty rows above and two below. Rows 3
    // and 8 are the ones next to it.
    EXPECT_EQ(At(5, 3).alpha, 0);
    EXPECT_EQ(At(5, 8).alpha, 0);
    EXPECT_GT(At(3, 5).red, 200);
    EXPECT_GT(At(8, 6).blue, 200);

    // Without the attribute the picture is stretched over the whole rectangle.
    Load(Document(Image(url)));
    Render();
    // Rows 2 and 9 are the first and last of the rectangle, which "meet" would leave empty.
    EXPECT_GT(At(3, 2).red, 200);
    EXPECT_GT(At(8, 9).blue, 200);
}

TEST_F(SvgImageTest, OpacityHalvesTheAlphaOfThePixels) {
    const std::string url = "data:image/png;base64," + Base64(ReadFixture("red_blue.png"));
    // The opacity arrives by three routes: the image's attribute, a group around it and the style.
    // Each must give the same pixels.
    for (const std::string& elements :
         {Image(url, "opacity='0.5'"), "<g opacity='0.5'>" + Image(url) + "</g>",
          Image(url, "style='opacity:0.5'")}) {
        SCOPED_TRACE(elements.substr(0, 20));
        Load(Document(elements));
        Render();
        const Pixel red = At(3, 5);
        EXPECT_NEAR(red.alpha, 128, 2);
        // Red stays above 200 at half alpha, so the colour read back is not multiplied by alpha;
        // if it were, it could not exceed about 128.
        EXPECT_GT(red.red, 200);
    }
    // The filters' image primitive paints opaque whatever the style's opacity, and with its
    // own opacity by the argument.
    CSvgRenderer renderer;
    SvgStyleValues half;
    half.dOpacity = 0.5;
    // The style is set to half so that any use of it would show: the alphas below would then be
    // about 128 and 32, not 255 and 64.
    renderer.rStyle().Restore(half);
    for (const double opacity : {1.0, 0.25}) {
        CDrawServices drawing(nullptr);
        const SIZE size{12, 12};
        // Each opacity gets a new bitmap. Drawn over the opaque result of the first round, the
        // second would still read 255.
        context.reset(drawing.pCreateBitmapContext(&size, 4, 0));
        DrawSvgImage(&renderer, context.get(), CIntRect(0, 0, 12, 12), url.c_str(), nullptr,
                     opacity);
        EXPECT_NEAR(At(1, 5).alpha, 255 * opacity, 2);
    }

    // Pixels without alpha take the opacity too.
    Load(Document(
        Image("data:image/jpeg;base64," + Base64(ReadFixture("green.jpg")), "opacity='0.5'")));
    Render();
    const Pixel green = At(5, 5);
    EXPECT_NEAR(green.alpha, 128, 2);
    EXPECT_NEAR(green.green, 200, 4);
}

TEST_F(SvgImageTest, FilesRelativeAbsoluteAndThroughTheLoader) {
    const fs::path folder = temporary / "docs";
    fs::create_directories(folder / "img");
    const std::string png = ReadFixture("red_blue.png");
    { std::ofstream(folder / "img" / "pic.png", std::ios::binary) << png; }
    const fs::path absolute = folder / "img" / "pic.png";
    // The two relative forms resolve against the folder of the drawing, not the working directory.
    // The others name the same file by URL and by plain path.
    for (const std::string& href : {std::string("img/pic.png"), std::string("./img/../img/pic.png"),
                                    "file://" + absolute.string(), absolute.string()}) {
        SCOPED_TRACE(href);
        const fs::path file = folder / "drawing.svg";
        { std::ofstream(file) << Document(Image(href, "preserveAspectRatio='none'")); }
        NewPicture();
        ASSERT_TRUE(picture->bLoadFromFile(file.u16string().c_str(), 0, nullptr));
        Render();
        ExpectRedBlueStretched();
    }

    // A document from a loader has its images fetched through it, by their resolved names.
    CMapLoader loader;
    loader.files[u"/art/drawing.svg"] =
        Document(Image("img/pic.png", "preserveAspectRatio='none'"));
    loader.files[u"/art/img/pic.png"] = png;
    NewPicture();
    // The name passed here is also the base for the references inside the document.
    ASSERT_TRUE(picture->bLoadFromLoader(&loader, u"/art/drawing.svg", 0, nullptr));
    Render();
    ExpectRedBlueStretched();
    // Two requests, the document and one image: "img/pic.png" against "/art/drawing.svg" gives
    // "/art/img/pic.png". The count is asserted first because the next line indexes the list.
    ASSERT_EQ(loader.asked.size(), 2u);
    EXPECT_EQ(loader.asked[1], u"/art/img/pic.png");
}

TEST_F(SvgImageTest, DownloadsOnceIntoAPrivateFileDeletedAtTheNextLoad) {
    const std::string png = ReadFixture("red_blue.png");
    LoopbackHttpServer server([&](const std::string& target) -> LoopbackHttpServer::Reply {
        // The second name is "/café.png" as the server must see it, with é as its two UTF-8 bytes
        // C3 A9, percent-encoded.
        if (target == "/pic.png" || target == "/caf%C3%A9.png") return {HttpOk(png)};
        return {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"};
    });
    ASSERT_NE(server.Port(), 0);
    const std::string url = server.Url("/pic.png");
    // The second image repeats the URL with opacity 0, so the same reference occurs twice without
    // changing the pixels being checked.
    Load(Document(Image(url, "preserveAspectRatio='none'") + Image(url, "opacity='0'")));
    Render();
    ExpectRedBlueStretched();
    Render();
    // One request serves both renders.
    EXPECT_EQ(server.Requests().size(), 1u);

    std::u16string path;
    // Gives the path of the file already downloaded; the request count checked below stays at 1.
    ASSERT_TRUE(picture->bResolveReference(url.c_str(), &path));
    const fs::path file(path);
    EXPECT_EQ(file.parent_path(), temporary);
    EXPECT_EQ(file.filename().string().rfind("svg", 0), 0u);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // Readable and writable by the owner alone, as the temporary folder may be shared.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, static_cast<off_t>(png.size()));
    EXPECT_EQ(server.Requests().size(), 1u);

    // Non-ASCII characters of the URL reach the server as their UTF-8 bytes.
    ASSERT_TRUE(picture->bResolveReference(server.Url("/café.png").c_str(), &path));
    EXPECT_EQ(nTemporaryFiles(), 2u);

    // Load puts a new picture in place of the old one, and both downloaded files go with the old
    // one.
    Load(Document(""));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(nTemporaryFiles(), 0u);

    // The new document downloads again; the picture's end deletes that file too.
    ASSERT_TRUE(picture->bResolveReference(url.c_str(), &path));
    // One for the picture, one for the name with é and one more for the picture, as the new
    // document does not inherit the earlier download.
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_TRUE(fs::exists(fs::path(path)));
    picture.reset();
    EXPECT_EQ(nTemporaryFiles(), 0u);
}

TEST_F(SvgImageTest, AFailedDownloadDrawsNothingAndIsTriedAgain) {
    const std::string png = ReadFixture("red_blue.png");
    // Atomic because the test changes it while the server's handler may be reading it.
    std::atomic<bool> available{false};
    LoopbackHttpServer server([&](const std::string&) -> LoopbackHttpServer::Reply {
        if (available) return {HttpOk(png)};
        return {"HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n"};
    });
    Load(Document(Image(server.Url("/pic.png"), "preserveAspectRatio='none'")));
    Render();
    EXPECT_TRUE(bNothingDrawn());
    EXPECT_EQ(nTemporaryFiles(), 0u);

    available = true;
    Render();
    ExpectRedBlueStretched();
    // The failed request and the successful one: a failure is not remembered, so the same picture
    // recovers at its next render.
    EXPECT_EQ(server.Requests().size(), 2u);

    // A write that stops short (the file-size limit) leaves no file behind.
    {
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        // Lowers the soft limit alone, so that the old value can be restored without privileges.
        // 16 bytes is less than the PNG, so the write has to stop short.
        small.rlim_cur = 16;
        // Set before the limit: the default action of SIGXFSZ ends the process, while ignoring it
        // turns the excess write into an ordinary error.
        const auto previous = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        std::u16string path;
        // Kept in a variable and checked once the limit and the signal handler are restored,
        // because both apply to the whole process.
        const bool resolved = picture->bResolveReference(server.Url("/big.png").c_str(), &path);
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, previous);
        EXPECT_FALSE(resolved);
        EXPECT_EQ(nTemporaryFiles(), 1u);  // the earlier download only
    }

    // Nowhere to write the file: the download fails and leaves nothing.
    setenv("TMPDIR", (temporary / "missing").c_str(), 1);
    Load(Document(Image(server.Url("/other.png"))));
    Render();
    EXPECT_TRUE(bNothingDrawn());
    // The earlier download is gone as well, since Load replaced the picture that owned it.
    EXPECT_EQ(nTemporaryFiles(), 0u);
}

TEST_F(SvgImageTest, ReferencesThatDrawNothing) {
    const std::string png = ReadFixture("red_blue.png");
    // Would paint the whole square red, so an SVG wrongly accepted as an image could not go
    // unnoticed.
    const std::string inner = Document("<rect width='12' height='12' fill='red'/>");
    { std::ofstream(temporary / "inner.svg") << inner; }
    { std::ofstream(temporary / "pic.png", std::ios::binary) << png; }
    // A good picture, so that the cases using it fail for their size or display attribute and not
    // for their data.
    const std::string pngUrl = "data:image/png;base64," + Base64(png);
    const std::string absolute = (temporary / "pic.png").string();
    for (const std::string& elements : {
             // SVG is never loaded as an image, neither as data nor from a file.
             Image("data:image/svg+xml;base64," + Base64(inner)),
             Image("file://" + (temporary / "inner.svg").string()),
             // No usable reference or size.
             Image(""),
             std::string("<image x='2' y='2' width='8' height='8'/>"),
             Image("data:image/png;base64,"),
             Image("data:image/png"),
             Image("missing.png"),
             "<image xlink:href='" + pngUrl + "' width='0' height='8'/>",
             "<image xlink:href='" + pngUrl + "' width='8' height='-1'/>",
             "<image xlink:href='" + absolute + "' x='1' width='0.5' height='8'/>",
             // Bytes that are no picture.
             Image("data:,not%20an%20image"),
             // Hidden by display; visibility does not hide images.
             Image(pngUrl, "display='none'"),
         }) {
        SCOPED_TRACE(elements.substr(0, 60));
        Load(Document(elements));
        Render();
        EXPECT_TRUE(bNothingDrawn());
    }
    Load(Document(Image(pngUrl, "visibility='hidden'")));
    Render();
    // The counterpart to the display='none' case: the same URL draws at full alpha.
    EXPECT_EQ(At(5, 5).alpha, 255);
}

}  // namespace
