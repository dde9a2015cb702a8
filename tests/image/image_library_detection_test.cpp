// How the image library picks the codec of a source: the name's extension when that type's
// test confirms it, otherwise the first enabled type whose test accepts the bytes; formats
// switched off in the library's mask are not recognised at all.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "foundation/xerror.h"
#include "foundation/xstring.h"
#include "image/image.h"
#include "image/image_facade.h"
#include "image/image_types.h"
#include "image/library/image_library.h"
#include "library_test_support.h"

namespace {

const std::vector<uint32_t> kPixels = {0x336699, 0xCC0000, 0x00CC00, 0x0000CC};

std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

int32_t nLoadedType(CImageLibrary& library, LPCWSTR name, const Bytes& bytes, CXError* error) {
    IImageFacade* image =
        library.pLoadFromMemoryItf(name, bytes.data(), uint32_t(bytes.size()), error);
    if (image == nullptr) return 0;
    const int32_t type = image->nGetTypeId();
    image->Release();
    return type;
}

TEST(ImageLibraryDetection, ExtensionFirstThenContent) {
    CImageLibrary library;
    const Bytes png = EncodeRgbPng(2, 2, kPixels);
    const Bytes bmp = EncodeBmp24(2, 2, kPixels);
    struct Case {
        LPCWSTR name;
        const Bytes* bytes;
        int32_t type;
    };
    for (const Case& c : {
             Case{u"right.png", &png, kImageTypePng},
             Case{u"shouting.PNG", &png, kImageTypePng},
             Case{u"wrong.JPG", &png, kImageTypePng},  // the JPEG test fails, probing finds PNG
             Case{u"wrong.png", &bmp, kImageTypeBmp},
             Case{u"no-extension", &png, kImageTypePng},
             Case{u"dir.v2\\file", &bmp, kImageTypeBmp},  // a dot in a folder is no extension
             Case{nullptr, &bmp, kImageTypeBmp},
         }) {
        SCOPED_TRACE(c.name != nullptr ? Narrow(c.name) : "unnamed");
        CXError error(kModuleNumber);
        EXPECT_EQ(nLoadedType(library, c.name, *c.bytes, &error), c.type);
        EXPECT_FALSE(error.bIsError());
    }
}

TEST(ImageLibraryDetection, DisabledFormatsAreNotRecognised) {
    CImageLibrary library;
    const Bytes png = EncodeRgbPng(2, 2, kPixels);
    library.rGetFormatMask().Clear(CFormatMask::kPng);
    for (LPCWSTR name : {u"a.png", u"a.bin"}) {
        CXError error(kModuleNumber);
        EXPECT_EQ(nLoadedType(library, name, png, &error), 0);
        EXPECT_EQ(error.nGetErrorNumber(), kErrorImageNotLoaded);
    }
    library.rGetFormatMask().Set(CFormatMask::kPng);
    EXPECT_EQ(nLoadedType(library, u"a.bin", png, nullptr), kImageTypePng);
}

TEST(ImageLibraryDetection, TheTableSlotsAnswerForTheLibrarysMask) {
    CImageLibrary library;
    EXPECT_EQ(library.nTypeFromExtension(u".jpeg"), kImageTypeJpeg);
    EXPECT_EQ(library.nTypeFromExtension(u"webp"), kImageTypeWebp);
    EXPECT_EQ(library.nTypeFromExtension(u""), 0);

    // The SWF switch: the mask bit, the provider word, and the factory's refusal without it.
    EXPECT_EQ(library.SetSwfSupport(1, 0x1234), 1);
    EXPECT_TRUE(library.rGetFormatMask().bIsSet(CFormatMask::kSwf));
    EXPECT_EQ(library.nGetSwfProvider(), 0x1234);
    CImage* swf = library.pCreateCodec(kImageTypeSwf);
    ASSERT_NE(swf, nullptr);
    EXPECT_EQ(swf->pGetOwner(), &library);
    swf->Release();
    EXPECT_EQ(library.SetSwfSupport(0, 0), 1);
    EXPECT_FALSE(library.rGetFormatMask().bIsSet(CFormatMask::kSwf));
    EXPECT_EQ(library.pCreateCodec(kImageTypeSwf), nullptr);
    EXPECT_EQ(library.pCreateCodec(kImageTypePdf), nullptr);

    // Without GDI+ started the switch stays off.
    EXPECT_EQ(library.nSetUseGdiplusCodecs(0), 0);
    EXPECT_EQ(library.nGetGdiplusCodecs(), 0);

    CXString list;
    library.GetExtensionList(list);
    ASSERT_NE(list.pGetText(), nullptr);
    EXPECT_EQ(std::u16string(list.pGetText()).substr(0, 11), u".jpeg\t.jpg\t");
}

}  // namespace
