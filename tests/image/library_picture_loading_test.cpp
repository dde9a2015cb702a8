// Pictures of the drawing layer load through their owner library (the main library for a
// picture without owner, the codecs themselves outside the library's initialised period), and
// the Image value reads the main library's format switches.
#include <gtest/gtest.h>

#include <filesystem>

#include "draw/model/draw_params.h"
#include "draw/picture.h"
#include "draw/picture_factories.h"
#include "foundation/xerror.h"
#include "image/dib_image.h"
#include "image/image_facade.h"
#include "image/library/external_image_libraries.h"
#include "image/library/image_library.h"
#include "image/library/main_image_library.h"
#include "image/pictures/library_picture.h"
#include "library_test_support.h"
#include "module/image_library_exports.h"

namespace {

using LoadedPicture = std::unique_ptr<CPicture, PictureRelease>;

const std::vector<uint32_t> kPixels = {0xFF8000, 0x0080FF};

bool bLoadPng(CPicture* picture, CXError* error) {
    const Bytes png = EncodeRgbPng(2, 1, kPixels);
    const STMemoryBytes bytes{png.data(), png.size()};
    return picture->bLoadFromMemory(&bytes, 0, error);
}

TEST(LibraryPictureLoading, TheOwnerLibraryDecidesAndReports) {
    CImageLibrary owner;
    LoadedPicture picture(pNewLibraryPicture(&owner));
    ASSERT_TRUE(picture);
    ASSERT_TRUE(bLoadPng(picture.get(), nullptr));
    IImageFacade* image = picture->pGetImageFacade();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pGetImage()->pGetOwner(), &owner);
    EXPECT_EQ(RenderFacade(image).pixels, kPixels);
    // The loaded image draws with its own transparency.
    CDrawParamsRef* params = image->pGetDrawParameters();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->nGetTransparencyMode(), CDrawParams::kTransparencyImage);
    params->Release();

    // A picture that asks for GDI+ codecs turns the switch on for its load only.
    static_cast<CLibraryPicture*>(picture.get())->SetUseGdiplusCodecs(1);
    ASSERT_TRUE(bLoadPng(picture.get(), nullptr));
    EXPECT_EQ(owner.nGetGdiplusCodecs(), 0);
    static_cast<CLibraryPicture*>(picture.get())->SetUseGdiplusCodecs(0);

    owner.rGetFormatMask().Clear(CFormatMask::kPng);
    CXError error(kModuleNumber);
    EXPECT_FALSE(bLoadPng(picture.get(), &error));
    EXPECT_EQ(picture->pGetImageFacade(), nullptr);
    EXPECT_EQ(error.nGetErrorNumber(), kErrorImageNotLoaded);
    EXPECT_EQ(error.nGetNestedErrorCount(), 1) << "the library's report, with the codec's nested";

    CScratchFolder folder;
    const std::filesystem::path missing = folder.Path() / "missing.bmp";
    CXError fileError(kModuleNumber);
    EXPECT_FALSE(picture->bLoadFromFile(WidePath(missing).c_str(), 0, &fileError));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_NE(fileError.pGetParam(kErrorParamFileName), nullptr);
}

TEST(LibraryPictureLoading, WithoutOwnerTheMainLibraryThenTheCodecs) {
    LoadedPicture picture(pNewLibraryPicture(nullptr));
    ASSERT_TRUE(picture);
    EXPECT_EQ(nMainImageLibraryFlags(), 0u);
    EXPECT_TRUE(bLoadPng(picture.get(), nullptr)) << "the codecs serve without a library";

    ASSERT_EQ(bExternalInitLibrary(nullptr), 1);
    CImageLibrary* main = pGetMainImageLibrary();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(bLoadPng(picture.get(), nullptr));
    EXPECT_EQ(picture->pGetImageFacade()->pGetImage()->pGetOwner(), main);
    main->rGetFormatMask().Clear(CFormatMask::kPng);
    EXPECT_FALSE(bLoadPng(picture.get(), nullptr));
    main->rGetFormatMask().Set(CFormatMask::kPng);

    // The Image value's view of the main library's TIFF switch.
    EXPECT_EQ(nMainImageLibraryFlags() & CFormatMask::kTiff, 0u);
    SetMainLibraryFormats(CFormatMask::kTiff, true);
    EXPECT_EQ(nMainImageLibraryFlags() & CFormatMask::kTiff, CFormatMask::kTiff);
    EXPECT_EQ(nMainImageLibraryFlags(), main->rGetFormatMask().nGet());
    picture.reset();
    ExternalTermLibrary();
    EXPECT_EQ(nMainImageLibraryFlags(), 0u);
}

}  // namespace
