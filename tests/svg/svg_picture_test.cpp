// SVG pictures loaded through the host's XML component: sizes, view boxes, the root search,
// failures, references, data URLs and the picture proxy's SVG slot.
#include "svg/svg_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "draw/picture_factories.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "foundation/vm_links.h"
#include "foundation/xerror.h"
#include "host/components/xml_manager.h"
#include "host/vm/services.h"
#include "image/pictures/picture_proxy.h"
#include "platform/win32/files.h"
#include "support/fake_data_container.h"
#include "svg/svg_colour_substitution.h"
#include "vm/protocol/xml_components.h"

namespace {

using PicturePtr = std::unique_ptr<CPicture, PictureRelease>;

// Gives each test its own service registry holding the XML component and points the global
// gpVMServices at it while the test runs. The destructor body puts the old pointer back before the
// services member is destroyed, so the global is not left pointing at a dead registry.
class SvgPictureTest : public ::testing::Test {
protected:
    // saved is filled in the initialiser list, before the body overwrites the global; reading it
    // any later would save the test's own registry.
    SvgPictureTest() : saved(gpVMServices) {
        qxhost::RegisterXmlComponent(services);
        gpVMServices = &services;
    }
    ~SvgPictureTest() override { gpVMServices = saved; }

    // The picture is created with new and given one reference by hand, which the owning pointer
    // gives back through PictureRelease. Pictures made here must not be released again by a test.
    static std::unique_ptr<CSvgPicture, PictureRelease> NewPicture() {
        auto* picture = new CSvgPicture(nullptr);
        picture->AddRef();
        return std::unique_ptr<CSvgPicture, PictureRelease>(picture);
    }
    // Passes the bytes of text without a terminating zero, by pointer and size. A literal argument
    // becomes a temporary string that dies at the end of the calling statement. A false result
    // need not come with an error, so tests that care check both.
    static bool Load(CSvgPicture* picture, const std::string& text, CXError* error = nullptr,
                     int32_t globalColours = 0) {
        const STMemoryBytes bytes{text.data(), text.size()};
        return picture->bLoadFromMemory(&bytes, globalColours, error);
    }

    qxhost::Services services;
    IVMServices* saved;
};

// An absolute length that starts with a digit is used, otherwise the view box's side, otherwise
// 100. With '50%' of a 200 wide box the width is 100. '.5in' starts with a point, so the box's 30
// is taken, while '2in' gives 2 * 96 = 192. A point counts as 1.25 units, so '12pt' is 15.
TEST_F(SvgPictureTest, DocumentSizesFromLengthsAndViewBoxes) {
    const double max = std::numeric_limits<int32_t>::max();
    const struct Case {
        const char* root;
        double width, height;         // GetDocumentSize
        // Fractions are cut off, 377.95 to 377 and 11.34 to 11, and the fallback of 100 is not
        // applied: an empty root reports 0 here but 100 through GetDocumentSize.
        int32_t intWidth, intHeight;  // nGetWidth, nGetHeight
        // Without a viewBox attribute the box starts at 0, 0 and takes the root's own lengths,
        // with 0 for one that is absent or unusable.
        double box[4];
    } cases[] = {
        {"<svg width='50%' viewBox='0 0 200 100'/>", 100, 100, 100, 100, {0, 0, 200, 100}},
        {"<svg/>", 100, 100, 0, 0, {0, 0, 0, 0}},
        {"<svg width='10cm' height='20'/>",
         377.95275590551185,
         20,
         377,
         20,
         {0, 0, 377.95275590551185, 20}},
        {"<svg width='.5in' height='2in' viewBox='1,2 30 40'/>", 30, 192, 30, 192, {1, 2, 30, 40}},
        {"<svg width='12pt' height='3mm'/>",
         15,
         3 * 3.7795275590551185,
         15,
         11,
         {0, 0, 15, 3 * 3.7795275590551185}},
        // Huge sizes clamp; a sign is not a digit, so the view box stands in.
        {"<svg width='5e9' height='-5'/>", 5e9, 100, static_cast<int32_t>(max), 0, {0, 0, 5e9, 0}},
    };
    for (const Case& c : cases) {
        auto picture = NewPicture();
        ASSERT_TRUE(Load(picture.get(), c.root)) << c.root;
        double size[2] = {};
        picture->GetDocumentSize(size);
        EXPECT_DOUBLE_EQ(size[0], c.width) << c.root;
        EXPECT_DOUBLE_EQ(size[1], c.height) << c.root;
        EXPECT_EQ(picture->nGetWidth(), c.intWidth) << c.root;
        EXPECT_EQ(picture->nGetHeight(), c.intHeight) << c.root;
        double box[4] = {};
        // The call succeeds for any document with a root, even for the bare one, whose box is all
        // zeros.
        ASSERT_TRUE(picture->bGetViewBox(box));
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(box[i], c.box[i]) << c.root << " " << i;
    }
}

TEST_F(SvgPictureTest, TheRootIsFoundInsideOtherElementsAndDeepNesting) {
    auto picture = NewPicture();
    // The search goes in document order and ignores case: the upper-case element nested in x wins
    // over the shallower one that follows it. A search level by level would give a width of 1.
    ASSERT_TRUE(Load(picture.get(),
                     "<?xml version='1.0'?><!-- x --><doc><meta/>text<x><SVG width='7' "
                     "height='8'/></x><svg width='1'/></doc>"));
    EXPECT_EQ(picture->nGetWidth(), 7);
    EXPECT_EQ(std::u16string(picture->pGetFormatName()), u"SVG");

    // The root sits below 250 open groups, so the search must go that deep. The same picture is
    // loaded a second time, and the height of 4 instead of 8 shows that the new document replaced
    // the old one.
    std::string deep;
    for (int i = 0; i < 250; ++i)
        deep += "<g>";
    deep += "<svg width='3' height='4'/>";
    for (int i = 0; i < 250; ++i)
        deep += "</g>";
    ASSERT_TRUE(Load(picture.get(), deep));
    EXPECT_EQ(picture->nGetHeight(), 4);
}

TEST_F(SvgPictureTest, FailedLoadsReportWhatTheyShould) {
    auto picture = NewPicture();
    CXError error;
    // The g element is never closed, so parsing itself fails, and this is reported through the
    // error object.
    EXPECT_FALSE(Load(picture.get(), "<svg><g></svg>", &error));
    EXPECT_EQ(error.nGetErrorNumber(), 610001u);

    // A document without an "svg" element is kept, without an error.
    CXError quiet;
    EXPECT_FALSE(Load(picture.get(), "<html><body/></html>", &quiet));
    EXPECT_FALSE(quiet.bIsError());
    EXPECT_NE(picture->pGetDocument(), nullptr);
    // Left without values on purpose: bGetViewBox returns false when there is no root, so the
    // array must not be read afterwards.
    double box[4];
    EXPECT_FALSE(picture->bGetViewBox(box));
    double size[2];
    picture->GetDocumentSize(size);
    EXPECT_EQ(size[0], 100);
}

TEST_F(SvgPictureTest, WithoutTheXmlComponentEveryLoadFails) {
    // Empties the registry the fixture filled, so the picture finds no parser. Loads then return
    // false but leave the error object untouched, and the sizes stay at 0.
    services.UnregisterAll();
    auto picture = NewPicture();
    CXError error;
    EXPECT_FALSE(Load(picture.get(), "<svg width='4'/>", &error));
    EXPECT_FALSE(picture->bLoadFromFile(u"/nonexistent.svg", 0, &error));
    EXPECT_FALSE(error.bIsError());
    EXPECT_EQ(picture->nGetWidth(), 0);
}

TEST_F(SvgPictureTest, FilesSetTheDirectoryThatReferencesResolveAgainst) {
    const auto folder = std::filesystem::temp_directory_path() / "qx_svg_picture_33a";
    std::filesystem::create_directories(folder);
    // The stream below lives in its own braces, so the file is flushed and closed before the
    // picture opens it.
    const auto file = folder / "drawing.svg";
    { std::ofstream(file) << "<svg width='6' height='9'/>"; }
    auto picture = NewPicture();
    ASSERT_TRUE(picture->bLoadFromFile(file.u16string().c_str(), 0, nullptr));
    EXPECT_EQ(picture->nGetWidth(), 6);
    // The stored directory keeps its trailing slash, so a relative reference can be appended
    // directly.
    const std::u16string dir = folder.u16string() + u"/";
    EXPECT_EQ(std::u16string(picture->pGetDocumentDirectory()), dir);

    const std::u16string parent = folder.parent_path().u16string();
    const struct {
        const char* reference;
        std::u16string path;
    } cases[] = {
        {"./img/a.png", folder.u16string() + u"/img/a.png"},
        {"../b.png", parent + u"/b.png"},
        {"file:///abs/c.png", u"/abs/c.png"},
        {"/abs/d.png", u"/abs/d.png"},
        {"plain.png", folder.u16string() + u"/plain.png"},
        {"img/e.png", folder.u16string() + u"/img/e.png"},
    };
    for (const auto& c : cases) {
        std::u16string path;
        ASSERT_TRUE(picture->bResolveReference(c.reference, &path)) << c.reference;
        EXPECT_EQ(path, c.path) << c.reference;
    }
    std::u16string path;
    // No HTTP component here: the download cannot start.
    EXPECT_FALSE(picture->bResolveReference("HTTP://example.com/x.png", &path));
    // Missing files resolve above, so it is the length of this 300 character name that makes the
    // call fail.
    EXPECT_FALSE(picture->bResolveReference(("./" + std::string(300, 'a')).c_str(), &path));

    // The proxy picks the SVG picture for the extension.
    PicturePtr proxy(pNewPictureProxy(nullptr));
    ASSERT_TRUE(proxy->bLoadFromFile(file.u16string().c_str(), 0, nullptr));
    // Asks the inner picture and not the proxy, since the test is about which kind of picture the
    // proxy created. The cast holds because the proxy factory made the object.
    EXPECT_EQ(
        std::u16string(static_cast<CPictureProxy*>(proxy.get())->pGetInner()->pGetFormatName()),
        u"SVG");
    EXPECT_EQ(proxy->nGetHeight(), 9);
    std::filesystem::remove_all(folder);
}

TEST_F(SvgPictureTest, StreamsAndContainersLoadTheirWholeContent) {
    std::string text = "<svg width='21' height='5'/>";
    auto* memory = pNewStream<CXMemoryStream>();
    CStreamHolder holder;
    holder.Attach(memory);
    memory->bAttach(text.data(), static_cast<uint32_t>(text.size()));
    // The content comes from memory, so no such file is needed; the name only supplies the
    // directory checked below.
    ASSERT_TRUE(holder.bOpen(u"/docs/art/drawing.svg", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                             0, nullptr));
    auto picture = NewPicture();
    ASSERT_TRUE(picture->bLoadFromStream(&holder, 0, nullptr));
    EXPECT_EQ(picture->nGetWidth(), 21);
    EXPECT_EQ(std::u16string(picture->pGetDocumentDirectory()), u"/docs/art/");

    CFakeDataContainer container;
    container.blocks[{u"a", u"b"}].assign(text.begin(), text.end());
    // Indexing creates the entry with no bytes, which makes the block present but empty.
    container.blocks[{u"empty", u""}];
    ASSERT_TRUE(picture->bLoadFromContainer(&container, u"a", u"b", nullptr));
    EXPECT_EQ(picture->nGetHeight(), 5);
    // A container has no path, so the directory left from the stream load must be cleared, or
    // references would resolve against the wrong folder.
    EXPECT_EQ(std::u16string(picture->pGetDocumentDirectory()), u"");
    CXError error;
    // A missing block fails quietly, while an empty one reaches the parser and reports 610001. One
    // error object serves both, so the quiet case has to come first.
    EXPECT_FALSE(picture->bLoadFromContainer(&container, u"missing", u"", &error));
    EXPECT_FALSE(error.bIsError());
    EXPECT_FALSE(picture->bLoadFromContainer(&container, u"empty", u"", &error));
    EXPECT_EQ(error.nGetErrorNumber(), 610001u);
}

TEST_F(SvgPictureTest, DataUrlsDecodeBase64AndPercentEscapes) {
    // The scheme and the marker ignore case, but base64 counts only after a semicolon:
    // 'data:base64,QUJD' keeps its payload as plain text. QUJD holds the 6-bit values 16, 20, 9
    // and 3, which regroup into the bytes of 'ABC'. Without a comma there is no payload, so
    // decoding fails and the output stays empty.
    const struct {
        const char* url;
        bool decoded;
        std::string bytes;
    } cases[] = {
        {"data:image/png;base64,QUJD", true, "ABC"},
        {"DATA:text/plain;BASE64,aGk=", true, "hi"},
        {"data:,a%20b%2C", true, "a b,"},
        {"data:;base64,QUJD", true, "ABC"},
        {"data:base64,QUJD", true, "QUJD"},
        {"data:text/plain", false, ""},
        {"image.png", false, ""},
    };
    for (const auto& c : cases) {
        std::string bytes;
        EXPECT_EQ(bDecodeSvgDataUrl(c.url, &bytes), c.decoded) << c.url;
        EXPECT_EQ(bytes, c.bytes) << c.url;
    }
}

TEST_F(SvgPictureTest, OwnColourSubstitutionAndTheGlobalColoursFlag) {
    auto picture = NewPicture();
    const uint32_t blue = 0xFF0000;
    // Colours are in blue, green, red order, so this maps red to blue. Passing a null target
    // removes the entry, after which the colour translates to itself.
    picture->SetColorSubstitution(0x0000FF, &blue);
    EXPECT_EQ(picture->rGetColorSubstitution().nTranslate(0x0000FF), blue);
    picture->SetColorSubstitution(0x0000FF, nullptr);
    EXPECT_EQ(picture->rGetColorSubstitution().nTranslate(0x0000FF), 0x0000FFu);

    EXPECT_FALSE(picture->bUsesGlobalColours());
    // The flag is taken anew from each load, so a later load with 0 switches it off again.
    ASSERT_TRUE(Load(picture.get(), "<svg/>", nullptr, 1));
    EXPECT_TRUE(picture->bUsesGlobalColours());
    ASSERT_TRUE(Load(picture.get(), "<svg/>", nullptr, 0));
    EXPECT_FALSE(picture->bUsesGlobalColours());
}

TEST_F(SvgPictureTest, DocumentsWithTextDrawDirectly) {
    auto picture = NewPicture();
    ASSERT_TRUE(Load(picture.get(), "<svg><g><rect/></g></svg>"));
    EXPECT_FALSE(picture->bHasText());
    EXPECT_EQ(picture->nGetRenderCacheMode(nullptr, nullptr), CVectorPicture::kRenderPrivate);
    // Text inside nested groups counts too, and the render mode follows the document loaded last,
    // not an earlier answer.
    ASSERT_TRUE(Load(picture.get(), "<svg><g><text>a</text></g></svg>"));
    EXPECT_TRUE(picture->bHasText());
    EXPECT_EQ(picture->nGetRenderCacheMode(nullptr, nullptr), CVectorPicture::kRenderDirect);
}

}  // namespace
