// The image library's loaders: files of the public BMP suite decoded to their reference pixels
// and the bad ones refused with a report naming the file, missing paths that stay missing,
// memory, streams, readers, VM data blocks, resources and the information-only loads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "draw/codec_save_options.h"
#include "draw/model/draw_params.h"
#include "draw/picture.h"
#include "draw/picture_factories.h"
#include "foundation/mem_block.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "image/image.h"
#include "image/image_facade.h"
#include "image/image_types.h"
#include "image/library/image_library.h"
#include "image/library/image_reader.h"
#include "library_test_support.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/kernel.h"
#include "platform/win32/resources.h"
#include "platform/win32/standin_libraries.h"
#include "tests/corpus.h"

namespace {

namespace fs = std::filesystem;

// Root of the suite below the corpora directory that the build passes in as QX_CORPORA_DIR. Tests
// that read it name it to QX_REQUIRE_CORPUS before they touch a file.
const fs::path kSuite = fs::path(QX_CORPORA_DIR) / "bmpsuite";

// Gives a facade back through Release instead of delete, so a reference is dropped even when an
// ASSERT leaves the test early.
struct FacadeRelease {
    void operator()(IImageFacade* facade) const {
        if (facade != nullptr) facade->Release();
    }
};
using FacadePtr = std::unique_ptr<IImageFacade, FacadeRelease>;

// The same for the CImage objects that the information loads return in place of a facade.
struct ImageRelease {
    void operator()(CImage* image) const {
        if (image != nullptr) image->Release();
    }
};
using LibraryImagePtr = std::unique_ptr<CImage, ImageRelease>;

// A small picture with distinct colours in every corner.
const std::vector<uint32_t> kPixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0xFFFFFF, 0x000000};
// kPixels has kWidth * kHeight = 6 entries of 0xRRGGBB, top row first, at index y * 3 + x:
// 0x102030 is pixel (0, 1). Three 24-bit pixels take 9 bytes, so each BMP row carries 3 bytes of
// padding and a wrong stride shows up in the second row.
constexpr int32_t kWidth = 3;
constexpr int32_t kHeight = 2;

// Searches the whole list because an error can carry several message ids; the tests ask for
// presence, not position.
bool bHasMessageId(const CXError& error, int32_t id) {
    for (int32_t i = 0; i < error.nGetMessageIdCount(); ++i)
        if (error.nGetMessageId(i) == id) return true;
    return false;
}

// A missing parameter and a null text both come back as an empty string, so a later comparison
// with a path fails as a normal expectation instead of reading through null.
std::u16string FileNameParam(const CXError& error) {
    const STErrorParam* param = error.pGetParam(kErrorParamFileName);
    return param != nullptr && param->value.pText != nullptr ? param->value.pText : u"";
}

// Renders the facade and compares size before pixels, since 3 x 2 and 2 x 3 pictures have vectors
// of equal length. An ASSERT here leaves only this helper; the calling test goes on.
void ExpectPixels(IImageFacade* image, int32_t width, int32_t height,
                  const std::vector<uint32_t>& expected) {
    const STPixels decoded = RenderFacade(image);
    ASSERT_EQ(decoded.nWidth, width);
    ASSERT_EQ(decoded.nHeight, height);
    EXPECT_EQ(decoded.pixels, expected);
}

// Each test gets its own library and scratch folder, as the framework builds a new fixture object
// for each one. Images held in a test body's locals are released before the library, which goes
// with the fixture.
class ImageLibraryLoading : public testing::Test {
protected:
    CImageLibrary m_library;
    CScratchFolder m_folder;
};

TEST_F(ImageLibraryLoading, BmpSuiteFilesDecodeToTheirReferences) {
    QX_REQUIRE_CORPUS(kSuite);
    // Maps a suite file to the name of its reference picture. Files can share one: the top-down
    // pal8 must look like the bottom-up one, and the 32-bit rgb32bf like the 24-bit rgb24.
    const std::map<std::string, std::string> files = {
        {"g/pal1.bmp", "pal1"},        {"g/pal4rle.bmp", "pal4"},        {"g/pal8.bmp", "pal8"},
        {"g/pal8topdown.bmp", "pal8"}, {"g/rgb16-565.bmp", "rgb16-565"}, {"g/rgb24.bmp", "rgb24"},
        {"g/rgb32bf.bmp", "rgb24"},
    };
    for (const auto& [file, reference] : files) {
        SCOPED_TRACE(file);
        // A new error for each file, so that a report left by one cannot be taken for the next
        // one's.
        CXError error(kModuleNumber);
        FacadePtr image(m_library.pLoadFromFileItf(WidePath(kSuite / file).c_str(), &error));
        ASSERT_TRUE(image);
        EXPECT_FALSE(error.bIsError());
        EXPECT_EQ(image->nGetTypeId(), kImageTypeBmp);
        const STPixels expected = ReadPngFile(kSuite / "ref" / (reference + ".png"));
        // Separates a problem with the reference picture from a wrong decode; the expected size is
        // taken from the reference as well.
        ASSERT_FALSE(expected.pixels.empty());
        ExpectPixels(image.get(), expected.nWidth, expected.nHeight, expected.pixels);
    }
}

TEST_F(ImageLibraryLoading, BadBmpFilesFailWithTheCodecReportAndThePath) {
    QX_REQUIRE_CORPUS(kSuite);
    for (const char* file : {"b/badbitcount.bmp", "b/badheadersize.bmp", "b/badplanes.bmp",
                             "b/badwidth.bmp", "b/reallybig.bmp"}) {
        SCOPED_TRACE(file);
        // Kept as a string because the file name in the report is compared with exactly what the
        // loader was given.
        const std::u16string path = WidePath(kSuite / file);
        CXError error(kModuleNumber);
        EXPECT_EQ(m_library.pLoadFromFileItf(path.c_str(), &error), nullptr);
        EXPECT_EQ(error.nGetErrorNumber(), kErrorImageNotLoaded);
        EXPECT_EQ(error.nGetLevel(), 2);
        EXPECT_GE(error.nGetNestedErrorCount(), 1) << "the codec's report is nested";
        EXPECT_TRUE(bHasMessageId(error, kMsgImageSourceName));
        EXPECT_EQ(FileNameParam(error), path);
    }
}

TEST_F(ImageLibraryLoading, MissingPathsAndFoldersFailWithoutCreatingAnything) {
    // Nothing in this test writes to the scratch folder, so the existence checks see only what the
    // library itself did.
    const fs::path missing = m_folder.Path() / "missing.png";
    CXError error(kModuleNumber);
    EXPECT_EQ(m_library.pLoadFromFileItf(WidePath(missing).c_str(), &error), nullptr);
    EXPECT_FALSE(fs::exists(missing)) << "a load must not create the file";
    EXPECT_TRUE(error.bIsError());
    EXPECT_TRUE(bHasMessageId(error, kMsgImageSourceName));
    EXPECT_EQ(FileNameParam(error), WidePath(missing));

    // The same missing path one layer down: opening the stream fails without an error object to
    // write to, and the out pointer stays null.
    CStreamHolder* holder = nullptr;
    EXPECT_FALSE(m_library.bOpenFileStream(WidePath(missing).c_str(), &holder, nullptr));
    EXPECT_EQ(holder, nullptr);
    EXPECT_FALSE(fs::exists(missing));

    // A folder and an empty path end with the same error number as a file whose content cannot be
    // decoded.
    for (const std::u16string& path : {WidePath(m_folder.Path()), std::u16string()}) {
        CXError folderError(kModuleNumber);
        EXPECT_EQ(m_library.pLoadFromFileItf(path.c_str(), &folderError), nullptr);
        EXPECT_EQ(folderError.nGetErrorNumber(), kErrorImageNotLoaded);
        EXPECT_TRUE(bHasMessageId(folderError, kMsgImageSourceName));
    }
    // With neither a path nor an error object the answer is still a plain null.
    EXPECT_EQ(m_library.pLoadFromFileItf(nullptr, nullptr), nullptr);
}

TEST_F(ImageLibraryLoading, OpenFileStreamReplacesTheHolderItIsGiven) {
    const fs::path file = m_folder.Write("a.bmp", EncodeBmp24(kWidth, kHeight, kPixels));
    // The pointer goes in and out of bOpenFileStream: null on the first call, the open holder on
    // the second.
    CStreamHolder* holder = nullptr;
    ASSERT_TRUE(m_library.bOpenFileStream(WidePath(file).c_str(), &holder, nullptr));
    ASSERT_NE(holder, nullptr);
    // Matching the size on disk shows that the holder is open on this very file.
    EXPECT_EQ(holder->nGetSize(), int64_t(ReadBytes(file).size()));
    // The holder given back is released: a failing open leaves none.
    EXPECT_FALSE(m_library.bOpenFileStream(u"", &holder, nullptr));
    // The second call has taken over the old holder, so the test does not release it itself; a
    // pointer left at it would dangle.
    EXPECT_EQ(holder, nullptr);
}

TEST_F(ImageLibraryLoading, MemoryIsCopiedAndNamedForDetection) {
    Bytes png = EncodeRgbPng(kWidth, kHeight, kPixels);
    ASSERT_FALSE(png.empty());
    CXError error(kModuleNumber);
    FacadePtr image(
        m_library.pLoadFromMemoryItf(u"picture.png", png.data(), uint32_t(png.size()), &error));
    ASSERT_TRUE(image);
    EXPECT_FALSE(error.bIsError());
    // Cleared before the first look at the pixels, so a decode put off until rendering would be
    // caught too.
    std::memset(png.data(), 0, png.size());  // the library kept nothing of the caller's bytes
    EXPECT_EQ(image->nGetTypeId(), kImageTypePng);
    ExpectPixels(image.get(), kWidth, kHeight, kPixels);

    // Null data: null without a report; no bytes: nothing passes detection.
    CXError untouched(kModuleNumber);
    // The length of 10 does not matter: the null pointer alone decides, and no error is recorded.
    EXPECT_EQ(m_library.pLoadFromMemoryItf(u"x.png", nullptr, 10, &untouched), nullptr);
    EXPECT_FALSE(untouched.bIsError());
    CXError empty(kModuleNumber);
    // Here the pointer is valid and only the count is 0, so the load gets as far as detection and
    // fails with one nested report.
    EXPECT_EQ(m_library.pLoadFromMemoryItf(u"x.png", png.data(), 0, &empty), nullptr);
    EXPECT_EQ(empty.nGetErrorNumber(), kErrorImageNotLoaded);
    EXPECT_EQ(empty.nGetNestedErrorCount(), 1);
}

TEST_F(ImageLibraryLoading, StreamsDecodeFromAnyPosition) {
    Bytes bmp = EncodeBmp24(kWidth, kHeight, kPixels);
    // Handed to the holder by Attach; the test has no delete or Release of its own for it.
    auto* memory = new CXMemoryStream();
    CStreamHolder holder;
    holder.Attach(memory);
    ASSERT_TRUE(memory->bAttach(bmp.data(), uint32_t(bmp.size())));
    ASSERT_TRUE(holder.bOpen(nullptr, GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr));
    // Byte 20 lies behind the 14-byte file header, inside the info header. A load from the current
    // position would miss the BM mark, so the loader has to go back to the start itself.
    ASSERT_TRUE(holder.bSeek(20, kSeekBegin));
    // The second round starts wherever the first decode left the stream, which tries the rewind
    // from another position.
    for (int32_t kind : {kSourceVMDataBlock, kSourceNamedMemory}) {
        SCOPED_TRACE(kind);
        FacadePtr image(m_library.pLoadFromStreamItf(&holder, kind, nullptr));
        ASSERT_TRUE(image);
        ExpectPixels(image.get(), kWidth, kHeight, kPixels);
    }
    CXError error(kModuleNumber);
    EXPECT_EQ(m_library.pLoadFromStreamItf(nullptr, kSourceFile, &error), nullptr);
    EXPECT_EQ(error.nGetErrorNumber(), kErrorImageNotLoaded);
}

// A reader that answers its bytes (or refuses) and records what it was asked.
class CFakeReader final : public IImageReader {
public:
    Bytes bytes;
    // What bFetch returns after it has filled the block, so a reader can deliver valid bytes and
    // still refuse.
    bool bAnswer = true;
    std::u16string name1;
    std::u16string name2;
    uint32_t nSize = 0;
    int32_t nMinusOne = 0;

    // Copies the names into its own strings, so the checks after the load do not depend on the
    // request's pointers. A null name is recorded as an empty string.
    bool bFetch(STDataRequest* request, CXError*) override {
        nSize = request->nSize;
        nMinusOne = request->nMinusOne;
        name1 = request->pName1 != nullptr ? request->pName1 : u"";
        name2 = request->pName2 != nullptr ? request->pName2 : u"";
        // Without bytes the block is left untouched, which is how the "no bytes" case is made.
        if (!bytes.empty()) request->pBlock->Assign(bytes.data(), int32_t(bytes.size()));
        return bAnswer;
    }
    int32_t nGetIdentity() override { return 7; }
};

TEST_F(ImageLibraryLoading, ReadersFillABlockThatDecodesUnderTheSecondName) {
    CFakeReader reader;
    // A PNG under a BMP name decodes only because the reader's second name is used.
    reader.bytes = EncodeRgbPng(kWidth, kHeight, kPixels);
    FacadePtr image(m_library.pLoadWithReaderItf(&reader, u"first.bmp", u"second.png", nullptr));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->nGetTypeId(), kImageTypePng);
    EXPECT_EQ(reader.name1, u"first.bmp");
    EXPECT_EQ(reader.name2, u"second.png");
    // The size field holds the size of the request structure itself, not a length of picture data.
    EXPECT_EQ(reader.nSize, sizeof(STDataRequest));
    EXPECT_EQ(reader.nMinusOne, -1);

    struct Case {
        const char* what;
        bool bytes;
        bool answer;
    };
    // Each half of a good answer is taken away alone: success with an empty block, then a filled
    // block with a refusal. The second holds a valid PNG, so only the false answer can stop the
    // load. In both cases the result is null and the error stays clear.
    for (const Case& c : {Case{"no bytes", false, true}, Case{"refused", true, false}}) {
        SCOPED_TRACE(c.what);
        CFakeReader silent;
        if (c.bytes) silent.bytes = reader.bytes;
        silent.bAnswer = c.answer;
        CXError error(kModuleNumber);
        EXPECT_EQ(m_library.pLoadWithReaderItf(&silent, u"a.png", nullptr, &error), nullptr);
        EXPECT_FALSE(error.bIsError());
    }
    CXError error(kModuleNumber);
    // A null reader, unlike a reader that delivers nothing, is reported by the library.
    EXPECT_EQ(m_library.pLoadWithReaderItf(nullptr, u"a.png", nullptr, &error), nullptr);
    EXPECT_EQ(error.nGetErrorNumber(), kErrorImageNotLoaded);
}

TEST_F(ImageLibraryLoading, DataBlocksDecodeByContent) {
    CFakeDataContainer container;
    // The block is keyed by a pair of names, neither with a file extension, so the type has to
    // come from the PNG bytes.
    container.blocks[{u"images", u"logo"}] = EncodeRgbPng(kWidth, kHeight, kPixels);
    FacadePtr image(m_library.pLoadFromDataBlockItf(&container, u"images", u"logo", nullptr));
    ASSERT_TRUE(image);
    ExpectPixels(image.get(), kWidth, kHeight, kPixels);

    // An unknown block in a real container, then no container at all. The casts give both list
    // entries one type, which the loop needs to deduce its list.
    for (IDataContainer* source :
         {static_cast<IDataContainer*>(&container), static_cast<IDataContainer*>(nullptr)}) {
        CXError error(kModuleNumber);
        EXPECT_EQ(m_library.pLoadFromDataBlockItf(source, u"images", u"other", &error), nullptr);
        EXPECT_TRUE(error.bIsError());
    }
}

void* ResolveNothing(const char*) {
    return nullptr;
}

// A stand-in library carrying images: a bitmap resource (a packed DIB), a PNG by name and by
// integer id, and a BMP file where only packed DIBs are recognised.
HMODULE ImageResourceLibrary() {
    // The local static runs the lambda on the first call only, so the tests that share this module
    // register the library and its resources once.
    static const HMODULE module = [] {
        QxRegisterStandInLibrary(u"QxImageResources.dll", &ResolveNothing);
        HMODULE library = GetModuleHandleW(u"QxImageResources.dll");
        const Bytes bmp = EncodeBmp24(kWidth, kHeight, kPixels);
        const Bytes png = EncodeRgbPng(kWidth, kHeight, kPixels);
        // A bitmap resource starts at the BITMAPINFOHEADER. The 14 bytes of BITMAPFILEHEADER that
        // open a BMP file are skipped to get there.
        const size_t fileHeader = 14;
        QxAddModuleResource(library, RT_BITMAP, MAKEINTRESOURCEW(101), 0, bmp.data() + fileHeader,
                            static_cast<DWORD>(bmp.size() - fileHeader));
        QxAddModuleResource(library, u"PNG", u"LOGO", 0, png.data(), DWORD(png.size()));
        QxAddModuleResource(library, RT_RCDATA, MAKEINTRESOURCEW(7), 0, png.data(),
                            DWORD(png.size()));
        // The whole BMP file, file header included, under a type other than RT_BITMAP.
        QxAddModuleResource(library, RT_RCDATA, MAKEINTRESOURCEW(8), 0, bmp.data(),
                            DWORD(bmp.size()));
        // An entry that can be found but has no bytes, as opposed to one that is absent.
        QxAddModuleResource(library, RT_RCDATA, MAKEINTRESOURCEW(9), 0, "", 0);
        return library;
    }();
    return module;
}

TEST_F(ImageLibraryLoading, ResourcesLoadByIntegerIdAndByName) {
    HMODULE module = ImageResourceLibrary();
    struct Case {
        LPCWSTR name;
        LPCWSTR type;
        int32_t imageType;
    };
    // Covers an integer id, a name given in another case than it was registered, and the "#" form
    // of an id. RT_RCDATA is type 10, so "#7" with "#10" names the same PNG as the row before it.
    const Case cases[] = {
        {MAKEINTRESOURCEW(101), RT_BITMAP, kImageTypeBmp},
        {u"logo", u"PNG", kImageTypePng},
        {MAKEINTRESOURCEW(7), RT_RCDATA, kImageTypePng},
        {u"#7", u"#10", kImageTypePng},
    };
    for (const Case& c : cases) {
        CXError error(kModuleNumber);
        FacadePtr image(m_library.pLoadFromResourceItf(module, c.name, c.type, &error));
        ASSERT_TRUE(image) << c.imageType;
        EXPECT_FALSE(error.bIsError());
        EXPECT_EQ(image->pGetImage()->nGetTypeId(), c.imageType);
        ExpectPixels(image.get(), kWidth, kHeight, kPixels);
    }
    // A picture loads a resource by its integer id.
    std::unique_ptr<CPicture, PictureRelease> picture(pNewLibraryPicture(&m_library));
    ASSERT_TRUE(picture);
    // The PNG of id 7 again, now reached through a picture that was made on the fixture's library.
    ASSERT_TRUE(picture->bLoadFromResource(module, MAKEINTRESOURCEW(7), RT_RCDATA, nullptr));
    ExpectPixels(picture->pGetImageFacade(), kWidth, kHeight, kPixels);
}

TEST_F(ImageLibraryLoading, MissingResourcesAreReportedWithTheirNames) {
    HMODULE module = ImageResourceLibrary();
    struct Case {
        LPCWSTR name;
        LPCWSTR type;
        // The text looked for in the trace: an integer id appears as "#" and its decimal number, a
        // string name as it stands.
        const char16_t* named;
    };
    const Case cases[] = {
        {MAKEINTRESOURCEW(102), RT_BITMAP, u"#102"},
        {u"NOSUCH", u"PNG", u"NOSUCH"},
        {MAKEINTRESOURCEW(9), RT_RCDATA, u"#9"},  // empty
    };
    for (const Case& c : cases) {
        CXError error(kModuleNumber);
        EXPECT_EQ(m_library.pLoadFromResourceItf(module, c.name, c.type, &error), nullptr);
        EXPECT_EQ(error.nGetLevel(), 2);
        // Stops the test before a std::u16string would be built from a null pointer.
        ASSERT_NE(error.pGetTrace(), nullptr);
        const std::u16string trace = error.pGetTrace();
        EXPECT_NE(trace.find(c.named), std::u16string::npos)
            << std::string(trace.begin(), trace.end());
    }
    // LOGO exists under the type PNG but not under JPEG, so the type is part of the lookup.
    EXPECT_EQ(m_library.pLoadFromResource(module, u"LOGO", u"JPEG", nullptr), nullptr);
    // A BMP file as a resource of another type is not a packed DIB: not recognised, and not
    // reported as a decoding failure.
    CXError error(kModuleNumber);
    EXPECT_EQ(m_library.pLoadFromResourceItf(module, MAKEINTRESOURCEW(8), RT_RCDATA, &error),
              nullptr);
    EXPECT_NE(error.nGetErrorNumber(), kErrorImageNotLoaded);
}

TEST_F(ImageLibraryLoading, InformationLoadsReadTheDescription) {
    const Bytes bmp = EncodeBmp24(kWidth, kHeight, kPixels);
    const fs::path file = m_folder.Write("info.bmp", bmp);
    LibraryImagePtr fromFile(m_library.pLoadInfoFromFile(WidePath(file).c_str(), nullptr));
    ASSERT_TRUE(fromFile);
    // Starts at zero so that a GetSize that writes nothing fails the comparison with 3 and 2.
    SIZE size{0, 0};
    fromFile->GetSize(&size);
    EXPECT_EQ(size.cx, kWidth);
    EXPECT_EQ(size.cy, kHeight);
    LibraryImagePtr fromMemory(
        m_library.pLoadInfoFromNamedMemory(u"info.bmp", bmp.data(), uint32_t(bmp.size()), nullptr));
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->nGetTypeId(), kImageTypeBmp);

    // 64 equal bytes carry neither the BM mark nor a PNG signature, and the name junk.bin gives no
    // hint of a picture type.
    const Bytes junk(64, 0x5A);
    CXError error(kModuleNumber);
    EXPECT_EQ(
        m_library.pLoadInfoFromNamedMemory(u"junk.bin", junk.data(), uint32_t(junk.size()), &error),
        nullptr);
    EXPECT_EQ(error.nGetErrorNumber(), kErrorImageNotLoaded);
    EXPECT_TRUE(bHasMessageId(error, kMsgImageSourceName));
    EXPECT_EQ(FileNameParam(error), u"junk.bin");
    EXPECT_EQ(error.nGetNestedErrorCount(), 1);

    CXError unnamed(kModuleNumber);
    EXPECT_EQ(
        m_library.pLoadInfoFromNamedMemory(nullptr, junk.data(), uint32_t(junk.size()), &unnamed),
        nullptr);
    // The same junk without a name: there is no source to quote, so the message about it is left
    // out.
    EXPECT_FALSE(bHasMessageId(unnamed, kMsgImageSourceName));
}

// A 24-bit DIB section of the pixels (top row first), deleted at the end of the scope.
class CSectionBitmap {
public:
    CSectionBitmap(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
        // Zeroing the structure leaves biCompression at BI_RGB, for which biSizeImage may stay 0.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A positive height makes the section bottom-up, hence the row flip below.
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        m_hBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (m_hBitmap == nullptr || bits == nullptr) return;
        // DIB rows are padded to 4 bytes: for a width of 3, (9 + 3) & ~3 = 12.
        const int32_t stride = (width * 3 + 3) & ~3;
        for (int32_t y = 0; y < height; ++y) {
            // Picture row y is stored at row height - 1 - y: in the 3 x 2 picture the top row
            // starts at byte 12 and the bottom row at byte 0.
            auto* row = static_cast<uint8_t*>(bits) + size_t(height - 1 - y) * stride;
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t p = pixels[size_t(y) * width + x];
                // Stored as blue, green, red: 0x102030 becomes the bytes 30 20 10.
                row[x * 3] = uint8_t(p);
                row[x * 3 + 1] = uint8_t(p >> 8);
                row[x * 3 + 2] = uint8_t(p >> 16);
            }
        }
    }
    ~CSectionBitmap() {
        if (m_hBitmap != nullptr) DeleteObject(m_hBitmap);
    }
    // A copy would delete the same bitmap handle a second time.
    CSectionBitmap(const CSectionBitmap&) = delete;
    CSectionBitmap& operator=(const CSectionBitmap&) = delete;
    HBITMAP hGet() const { return m_hBitmap; }

private:
    HBITMAP m_hBitmap = nullptr;
};

TEST_F(ImageLibraryLoading, BitmapsBecomeImagesOfTheCodecsFormat) {
    CSectionBitmap bitmap(kWidth, kHeight, kPixels);
    ASSERT_NE(bitmap.hGet(), nullptr);
    // Its address travels as an integer in the case table, so it has to outlive the loop.
    STPngSaveOptions png;
    png.nAlphaMode = 1;
    struct Case {
        const char* what;
        int32_t codec;
        intptr_t options;
        int32_t type;
    };
    // Codec 1 takes the dedicated BMP call, which has no codec or options argument; PNG goes
    // through the general one with both.
    for (const Case& c : {Case{"BMP", 1, 0, kImageTypeBmp},
                          Case{"PNG", 8, reinterpret_cast<intptr_t>(&png), kImageTypePng}}) {
        SCOPED_TRACE(c.what);
        CDrawParamsRef* params = m_library.pNewDrawParameters();
        ASSERT_NE(params, nullptr);
        FacadePtr image(
            c.codec == 1 ? m_library.pImageFromBitmapAsBmp(bitmap.hGet(), params)
                         : m_library.pImageFromBitmap(bitmap.hGet(), params, c.codec, c.options));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->nGetTypeId(), c.type);
        ExpectPixels(image.get(), kWidth, kHeight, kPixels);
        CDrawParamsRef* held = image->pGetDrawParameters();
        EXPECT_EQ(held, params) << "the image takes the given parameters";
        // pGetDrawParameters hands out a reference of its own, which is given back here; the
        // Release below drops the one from pNewDrawParameters. The check for null lets the loop
        // finish after a failed expectation.
        if (held != nullptr) held->Release();
        params->Release();
    }
    EXPECT_EQ(m_library.pImageFromBitmap(nullptr, nullptr, 1, 0), nullptr);
    // A valid bitmap with a codec number that the library does not know.
    EXPECT_EQ(m_library.pImageFromBitmap(bitmap.hGet(), nullptr, 77, 0), nullptr);
}

}  // namespace
