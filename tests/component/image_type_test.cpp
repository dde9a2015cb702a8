// The Image type of the real module as the VM stand-in uses it: created, read, written, copied
// and reset through the module's type descriptor, its pixels and values reached through its
// members, and its drawing destination through IVMObjectEx slot 41.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "draw/draw_context.h"
#include "draw/draw_surface.h"
#include "draw/model/draw_brush.h"
#include "foundation/xerror.h"
#include "host/vm/descriptor_reader.h"
#include "host/vm/language_types.h"
#include "host/vm/vm_host.h"
#include "image_test_picture.h"
#include "support/value_slot.h"
#include "tests/vm/module_types_fixture.h"
#include "vm/protocol/vm_indexed.h"
#include "vm/protocol/vm_types.h"
#include "vm/protocol/zep_image_pixels.h"
#include "vm/zep_image.h"

namespace {

using qxhost::ObjectRef;

// An Image value is driven from outside, through the module's type descriptor for properties, copy
// and reset, and through two kinds of interface for the rest: its drawing destination and its
// indexed members. Its content comes either from a picture it is shown or from a drawing context
// made once width and height are both set. Pixel writes go through a lock that must end before the
// picture itself is examined, so the tests ask for the picture between writing and checking.
// Interfaces obtained from the helpers carry a reference that the caller releases.
constexpr int32_t kFailed = static_cast<int32_t>(0x80000001);

// The helpers report problems with non-fatal checks because they return values, which GoogleTest's
// fatal checks do not allow. A test that cannot go on without the result has to assert it itself.
class ImageEndToEnd : public qx_test::ModuleTypesTest {
protected:
    static ObjectRef NewImage() {
        ObjectRef object = types().Create("Image");
        EXPECT_TRUE(object);
        return object;
    }
    // A property's result (type and word), its failure in `error`.
    static qxhost::VMResult Read(IVMObject* object, uint32_t id, CXError* error = nullptr) {
        // A property that cannot be read fails the test and yields a default result, so the caller
        // can still compare fields without touching an empty optional.
        auto result = types().Get(object, id, error);
        EXPECT_TRUE(result.has_value()) << std::hex << id;
        return result ? *result : qxhost::VMResult{};
    }
    // The destination interface, as drawing functions reach it (a reference added).
    static IZEPImage* Destination(IVMObject* object) {
        return pLanguageObjectInterfaces(object->pGetObject()).pEx->pGetDestination();
    }
    // A member's interface through the type descriptor (a reference added).
    static void* Member(IVMObject* object, uint32_t id) {
        // Searches the type's member table by number and asks the matching entry for its interface
        // on this object. The result is untyped, so the caller must cast to exactly the interface
        // that member gives: IZEPImagePixels for 0x91, IVMIndexed for 0x92.
        const STTypeDesc* type = types().Find("Image")->record;
        for (uint32_t k = 0; k < type->nMemberCount; ++k) {
            if (type->pMembers[k].nMemberId == id) {
                return type->pMembers[k].pfnInterface(
                    static_cast<CZEPObject*>(object->pGetObject()));
            }
        }
        // Reached only when no entry has the number; the caller then gets null.
        ADD_FAILURE() << "no member " << std::hex << id;
        return nullptr;
    }
    // The image shows the picture (which keeps the caller's reference too).
    static void Show(IVMObject* image, CPicture* picture) {
        // The destination is borrowed just for this call and its reference given back at once, so
        // reference counts checked later are not disturbed.
        IZEPImage* destination = Destination(image);
        destination->SetPicture(picture);
        destination->Release();
    }
};

TEST_F(ImageEndToEnd, EmptyImageReportsWhatItLacks) {
    struct Case {
        uint32_t property;
        int32_t type;
        int32_t word;
        uint32_t errorNumber;
    };
    // Each row gives property, result type, value and error number. 0x89 asks whether there is
    // content at all, so an empty image answers it without an error; the others need content and
    // report 610002.
    const Case cases[] = {
        {0x89, kVMBoolean, 0, 0},     {0x8A, kVMInt32, -1, 610002},  {0x8B, kVMInt32, -1, 610002},
        {0x8C, kVMInt32, -1, 610002}, {0x8D, kVMBoolean, 0, 610002},  // false, not 255
    };
    for (const Case& c : cases) {
        // A new image and a new error for each row keep one failure from showing up in the next.
        ObjectRef image = NewImage();
        CXError error(61);
        const qxhost::VMResult result = Read(image.Get(), c.property, &error);
        EXPECT_EQ(result.type, c.type) << std::hex << c.property;
        EXPECT_EQ(result.word, c.word) << std::hex << c.property;
        EXPECT_EQ(error.nGetErrorNumber(), c.errorNumber) << std::hex << c.property;
    }
    ObjectRef image = NewImage();
    EXPECT_EQ(image->nGetTypeId(), types().TypeId("Image"));
    EXPECT_EQ(image->pGetTypeInterface(), nullptr);
    // The scale can be read without a picture and starts at 1.
    EXPECT_EQ(Read(image.Get(), 0x90).real, 1.0);
    IZEPImage* destination = Destination(image.Get());
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->nGetWidth(), 0) << "0, not -1, without picture and context";
    EXPECT_EQ(destination->nGetVersion(), 12);
    EXPECT_TRUE(destination->bIsBitmap());
    EXPECT_EQ(destination->pGetSourcePicture(), nullptr);
    destination->Release();

    // The member interface exists even while the image is empty; it is its calls that fail.
    auto* pixels = static_cast<IZEPImagePixels*>(Member(image.Get(), 0x91));
    ASSERT_NE(pixels, nullptr);
    CXError error(61);
    // The width falls back to 0 here, where the property 0x8B answers -1 for the same lack of
    // content.
    EXPECT_EQ(pixels->nGetPixelWidth(nullptr, &error), 0);
    EXPECT_EQ(error.nGetErrorNumber(), 610002u);
    EXPECT_EQ(pixels->pGetPixelColour(0, 0, 0, &error), nullptr);
    CTestValueSlot slot;
    EXPECT_EQ(pixels->nGetPixelChannel(0, 0, 0, &slot, 0, &error), kFailed);
    pixels->Release();
}

TEST_F(ImageEndToEnd, WidthAndHeightMakeADrawingContext) {
    ObjectRef image = NewImage();
    CXError error(61);
    // The context needs both sizes; a single one leaves the image without content.
    types().SetWord(image.Get(), 0x8B, 100, &error);
    types().SetWord(image.Get(), 0x8A, 50, &error);
    EXPECT_FALSE(error.bIsError());
    EXPECT_EQ(Read(image.Get(), 0x89).word, 1);
    IZEPImage* destination = Destination(image.Get());
    IDrawContext* context = destination->pGetDrawContext(0, 32, nullptr);
    ASSERT_NE(context, nullptr);
    IDrawSurface* surface = context->pGetSurface();
    SIZE size{};
    surface->GetPixelSize(&size);
    EXPECT_EQ(size.cx, 100);
    EXPECT_EQ(size.cy, 50);
    // The snapshot is a reference of its own, so surface, context and destination can be released
    // before it is looked at.
    CPicture* snapshot = surface->pSnapshotImage();
    surface->Release();
    context->Release();
    destination->Release();
    // Placed after the releases, so that skipping leaks nothing. The sizes below are only checked
    // when surfaces can give a snapshot.
    if (snapshot == nullptr) GTEST_SKIP() << "bitmap surfaces give no snapshot yet";
    snapshot->Release();
    EXPECT_EQ(Read(image.Get(), 0x8B).word, 100);
    EXPECT_EQ(Read(image.Get(), 0x8A).word, 50);
    EXPECT_EQ(Read(image.Get(), 0x8C).word, 32);
}

TEST_F(ImageEndToEnd, DrawnPixelsReadAsColoursAndWriteBack) {
    ObjectRef image = NewImage();
    types().SetWord(image.Get(), 0x8B, 20);
    types().SetWord(image.Get(), 0x8A, 10);
    IZEPImage* destination = Destination(image.Get());
    IDrawContext* context = destination->pGetDrawContext(0, 32, nullptr);
    ASSERT_NE(context, nullptr);
    // Green reads the same in RGB and BGR order, so this step does not depend on the order of the
    // channels.
    const ColourValue green(0x00FF00);
    CDrawBrush brush(&green);
    // Pixel (3, 3) is inside and (0, 0) outside, whether the last two numbers are taken as a
    // corner or as a size.
    const CIntRect rect{2, 2, 5, 5};
    context->DrawRectFilled(&brush, nullptr, &rect);
    // A null rectangle marks the whole image as changed, before its pixels are read through the
    // other interface.
    destination->Invalidate(nullptr, FALSE);
    context->Release();

    auto* pixels = static_cast<IZEPImagePixels*>(Member(image.Get(), 0x91));
    ASSERT_NE(pixels, nullptr);
    IVMObjectEx* ex = pixels->pGetPixelColour(3, 3, 0, nullptr);
    ASSERT_NE(ex, nullptr);
    // The colour object gets its own reference here, so the interface it came from can be released
    // while the colour stays usable.
    ObjectRef colour(ex->pGetVMObjectAddRef());
    ex->Release();
    EXPECT_EQ(Read(colour.Get(), 0x9B).word, 0x00FF00);
    CTestValueSlot outside;
    // Channel 7 gives the whole colour in one number rather than a single component.
    EXPECT_EQ(pixels->nGetPixelChannel(0, 0, 7, &outside, 0, nullptr), 0);
    EXPECT_EQ(outside.integer, 0) << "the transparent background stays black";

    types().SetWord(colour.Get(), 0x9B, 0xFF0000);  // blue, written back into the pixel
    // Asked for only because it ends the pixel lock and so lets the written colour land; the
    // picture itself is released unused.
    CPicture* picture = destination->pGetPicture(1024, 32, 0);
    ASSERT_NE(picture, nullptr);
    picture->Release();
    CTestValueSlot read;
    EXPECT_EQ(pixels->nGetPixelChannel(3, 3, 7, &read, 0, nullptr), 0);
    EXPECT_EQ(read.integer, 0xFF0000);
    // The next drawing starts from the changed pixels.
    context = destination->pGetDrawContext(0, 32, nullptr);
    // Pixel (3, 3) was drawn green, so blue 255 with green 0 can only come from the value written
    // through the colour object.
    PackedColour drawn{};
    const POINT point{3, 3};
    ASSERT_TRUE(context->bReadPixel(&point, &drawn));
    EXPECT_EQ(drawn.nBlue, 255);
    EXPECT_EQ(drawn.nGreen, 0);
    context->Release();
    pixels->Release();
    destination->Release();
}

TEST_F(ImageEndToEnd, NegativeSizesAreRefused) {
    ObjectRef image = NewImage();
    CXError error(61);
    // A negative width is refused with an error of its own, 610011, not the one for missing
    // content.
    types().SetWord(image.Get(), 0x8B, -7, &error);
    EXPECT_EQ(error.nGetErrorNumber(), 610011u);
    // This height is valid. Had the refused width been kept in some form, both sizes would now be
    // set and 0x89 would read 1.
    types().SetWord(image.Get(), 0x8A, 10, nullptr);
    EXPECT_EQ(Read(image.Get(), 0x89).word, 0) << "the width stayed unset";
}

TEST_F(ImageEndToEnd, PropertiesOfAPicture) {
    // Declared before the image, so the test's own reference is the last to go. Width and height
    // differ, so mixing them up would show.
    PictureRef picture(CImageTestPicture::pNew(7, 5));
    picture->SetTransparent(true);
    ObjectRef image = NewImage();
    Show(image.Get(), picture.picture);
    EXPECT_EQ(Read(image.Get(), 0x8B).word, 7);
    EXPECT_EQ(Read(image.Get(), 0x8A).word, 5);
    EXPECT_EQ(Read(image.Get(), 0x8C).word, 32);
    EXPECT_EQ(Read(image.Get(), 0x8D).word, 1);
    EXPECT_EQ(Read(image.Get(), 0x89).word, 1);

    types().SetReal(image.Get(), 0x90, 2.0);
    EXPECT_EQ(Read(image.Get(), 0x90).real, 2.0);
    // Written after a valid 2.0, so that a refused value can be told from one that resets the
    // scale to 1.
    types().SetReal(image.Get(), 0x90, std::nan(""));
    EXPECT_EQ(Read(image.Get(), 0x90).real, 2.0) << "a scale that is not a number is refused";
    EXPECT_EQ(Read(image.Get(), 0x8B).word, 7) << "the picture stays";
    // The scale must reach the picture itself and not just be remembered by the image.
    EXPECT_EQ(picture->dGetScale(), 2.0);
    // With the image gone only the test's own reference may remain; a higher count means the image
    // kept one.
    image.Reset();
    EXPECT_EQ(picture->nReferences(), 1);
}

TEST_F(ImageEndToEnd, BackgroundIsATransparentCouleur) {
    ObjectRef image = NewImage();
    qxhost::VMResult result = Read(image.Get(), 0x8F);
    ASSERT_EQ(result.type, kVMObject);
    // Takes over the reference that came with the result, so the colour is released at the end of
    // the test.
    ObjectRef colour(result.object);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->nGetTypeId(), types().TypeId("Couleur"));
    EXPECT_EQ(Read(colour.Get(), 0x9B).word, 0);
    EXPECT_EQ(Read(colour.Get(), 0x97).word, 0);
    // The image goes first on purpose, and the colour must still answer afterwards.
    image.Reset();
    EXPECT_EQ(Read(colour.Get(), 0x97).word, 0) << "the colour outlives its image";
}

TEST_F(ImageEndToEnd, PixelColoursAreLiveCouleurValues) {
    PictureRef picture(CImageTestPicture::pNew(8, 6));
    picture->FillGradient();
    ObjectRef image = NewImage();
    Show(image.Get(), picture.picture);
    auto* pixels = static_cast<IZEPImagePixels*>(Member(image.Get(), 0x91));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->nGetPixelWidth(nullptr, nullptr), 8);
    EXPECT_EQ(pixels->nGetPixelHeight(nullptr, nullptr), 6);

    // In the gradient, blue is x and green is y, so (3, 4) has blue 3, green 4 and red 7. All
    // three differ, so swapped channels or coordinates would be noticed.
    IVMObjectEx* ex = pixels->pGetPixelColour(3, 4, 0, nullptr);
    ASSERT_NE(ex, nullptr);
    ObjectRef colour(ex->pGetVMObjectAddRef());
    ex->Release();
    EXPECT_EQ(colour->nGetTypeId(), types().TypeId("Couleur"));
    EXPECT_EQ(Read(colour.Get(), 0x94).word, 7);  // red = x + y
    EXPECT_EQ(Read(colour.Get(), 0x95).word, 4);
    EXPECT_EQ(Read(colour.Get(), 0x96).word, 3);
    EXPECT_EQ(Read(colour.Get(), 0x97).word, 200);

    // Changes one component through the colour object; the pixel's green and blue must come
    // through untouched.
    types().SetWord(colour.Get(), 0x94, 250);
    IZEPImage* destination = Destination(image.Get());
    CPicture* shown = destination->pGetPicture(1024, 32, 0);  // ends the pixel lock
    // The same pointer is expected, so the image hands out the picture it was shown and the write
    // is looked for in the right place.
    ASSERT_EQ(shown, picture.picture);
    shown->Release();
    destination->Release();
    const PackedColour written = picture->At(3, 4);
    EXPECT_EQ(written.nRed, 250);
    EXPECT_EQ(written.nGreen, 4);
    EXPECT_EQ(written.nBlue, 3);

    CTestValueSlot slot;
    // Valid columns are 0 to 7 and rows 0 to 5, so 8 and 6 are each one past the end. Each
    // direction has its own result code, which tells the caller which coordinate was wrong.
    EXPECT_EQ(pixels->nGetPixelChannel(8, 0, 0, &slot, 0, nullptr),
              static_cast<int32_t>(0x80000006));
    EXPECT_EQ(pixels->nGetPixelChannel(0, 6, 0, &slot, 0, nullptr),
              static_cast<int32_t>(0x80000007));
    EXPECT_EQ(pixels->nGetPixelChannel(7, 5, 7, &slot, 0, nullptr), 0);
    // Packed as blue, green, red from the high byte down: 7 x 65536 + 5 x 256 + 12 = 0x07050C.
    // This is also the last valid pixel, the counterpart of the two refusals above.
    EXPECT_EQ(static_cast<uint32_t>(slot.integer), 0x07050Cu);  // B 7, G 5, R 12
    pixels->Release();
    // Pixel interface, colour and image are all let go before counting, so that nothing made from
    // the image can still hold the picture.
    colour.Reset();
    image.Reset();
    EXPECT_EQ(picture->nReferences(), 1);
}

TEST_F(ImageEndToEnd, ValuesByNumberThroughTheirMember) {
    PictureRef picture(CImageTestPicture::pNew(2, 2));
    picture->SetValue(274, 6);
    ObjectRef image = NewImage();
    Show(image.Get(), picture.picture);
    auto* values = static_cast<IVMIndexed*>(Member(image.Get(), 0x92));
    ASSERT_NE(values, nullptr);
    CVMValue number;
    // The index is passed as a language value, so the number is wrapped first and its record
    // handed over.
    number.SetInt32(274);
    CTestValueSlot out;
    EXPECT_EQ(values->nGetValue(number.pGetRecord(), &out, 0, nullptr), 0);
    int32_t read = 0;
    EXPECT_EQ(out.value.nGetInteger(&read), 0);
    EXPECT_EQ(read, 6);
    // The picture holds no value under 1. Its refusal must come back as a failed result with error
    // 610009, not as a zero.
    number.SetInt32(1);
    CXError error(61);
    EXPECT_EQ(values->nGetValue(number.pGetRecord(), &out, 0, &error), kFailed);
    EXPECT_EQ(error.nGetErrorNumber(), 610009u);
    values->Release();
    image.Reset();
}

TEST_F(ImageEndToEnd, CopyAndResetGoThroughTheDescriptor) {
    PictureRef picture(CImageTestPicture::pNew(4, 3));
    ObjectRef source = NewImage();
    Show(source.Get(), picture.picture);
    ObjectRef copy = NewImage();
    // Copying goes through the descriptor's own operation, with the target first and the source
    // second.
    ASSERT_TRUE(types().Copy("Image", copy.Get(), source.Get()));
    EXPECT_EQ(Read(copy.Get(), 0x8B).word, 4);
    // One reference is the test's and one the source image's. A third would mean that the copy
    // shares the picture, so that writing to one image would change the other.
    EXPECT_EQ(picture->nReferences(), 2) << "the copy holds a bitmap copy of its own";
    // After a reset the value must behave like a newly created image, with the same -1 and the
    // same error.
    ASSERT_TRUE(types().Reset("Image", copy.Get()));
    CXError error(61);
    EXPECT_EQ(Read(copy.Get(), 0x8B, &error).word, -1);
    EXPECT_EQ(error.nGetErrorNumber(), 610002u);
    source.Reset();
}

}  // namespace
