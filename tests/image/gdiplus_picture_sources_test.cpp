// GDI+ pictures reached from the drawing layer (surface snapshots, compatible pictures, the
// drawing services), loaded through the image library when GDI+ refuses the data, and written
// by the library's writers where GDI+'s encoders cannot write what is asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/gdiplus_runtime.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_params.h"
#include "draw/picture_factories.h"
#include "foundation/data_container.h"
#include "foundation/memory_stream.h"
#include "foundation/module_def.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "gdiplus_test_bytes.h"
#include "image/image_facade.h"
#include "image/library/image_library.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/picture_proxy.h"
#include "image/pictures/save_options.h"
#include "picture_test_support.h"
#include "platform/win32/files.h"
#include "platform/win32/kernel.h"
#include "platform/win32/resources.h"
#include "platform/win32/standin_libraries.h"
#include "tests/support/fake_data_container.h"

namespace fs = std::filesystem;

namespace {

// Written as 0xAARRGGBB, the order GDI+ uses. The drawing layer's ColourValue further down has red
// in the low byte instead, so the two kinds of constant cannot be swapped.
constexpr ARGB kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kClear = 0x00000000;

using GdiplusPicturePtr = std::unique_ptr<CGdiplusPicture, PictureRelease>;

// The reference is added before the pointer is handed out, so the release at the end of the
// caller's scope balances it. The picture gets no image library of its own.
GdiplusPicturePtr NewPicture() {
    GdiplusPicturePtr picture(new CGdiplusPicture(nullptr));
    picture->AddRef();
    return picture;
}

// The picture's pixels as ARGB, top row first, read through GDI+.
std::vector<ARGB> Pixels(CPicture* picture) {
    // Stays empty for a null picture, a picture without an image or a failed conversion. Tests
    // therefore check the size before they index the result or compare two results.
    std::vector<ARGB> pixels;
    GpImage* image = picture != nullptr ? picture->pGetGdiplusImage() : nullptr;
    if (image == nullptr) return pixels;
    UINT width = 0, height = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    // Indexed images read through a 32-bit copy.
    GpBitmap* argb = nullptr;
    // The clone is a separate bitmap that this function must dispose of. The picture's own image
    // keeps its format, so reading the pixels does not disturb later checks on its depth.
    if (GdipCloneBitmapAreaI(0, 0, INT(width), INT(height), PixelFormat32bppARGB,
                             static_cast<GpBitmap*>(image), &argb) != Ok)
        return pixels;
    // Rows are the outer loop, so pixel (x, y) lands at index y * width + x. In a picture 4 wide,
    // index 5 is x 1, y 1.
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            ARGB pixel = 0;
            GdipBitmapGetPixel(argb, INT(x), INT(y), &pixel);
            pixels.push_back(pixel);
        }
    }
    GdipDisposeImage(argb);
    return pixels;
}

// The bytes as a GDI+ picture.
GdiplusPicturePtr Decoded(const Bytes& bytes) {
    GdiplusPicturePtr picture = NewPicture();
    const STMemoryBytes memory{bytes.data(), bytes.size()};
    // A failed load is recorded but does not stop the test; the caller still gets a picture, one
    // that may have no image.
    EXPECT_TRUE(picture->bLoadFromMemory(&memory, 0, nullptr));
    return picture;
}

// A memory stream open for writing and reading.
struct MemoryOutput {
    MemoryOutput() {
        // The raw pointer is kept beside the holder because bytes() reads the buffer straight from
        // the memory stream, while the save calls write through the holder.
        memory = pNewStream<CXMemoryStream>();
        holder.Attach(memory);
        holder.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr);
    }
    Bytes bytes() const {
        // Copies the whole buffer from its start, whatever the stream's position is after the
        // save.
        const auto* start = static_cast<const uint8_t*>(memory->pGetData());
        return Bytes(start, start + memory->nGetSize());
    }
    CXMemoryStream* memory;
    CStreamHolder holder;
};

}  // namespace

TEST(GdiplusPictureLibrarySaves, GifAndIndexedBmpGoThroughTheLibraryWriters) {
    ASSERT_TRUE(bStartGdiplusOnce());
    CImageLibrary library;
    // The library is declared before the picture, so it is destroyed after it and the pointer
    // given here stays valid for the picture's whole life.
    GdiplusPicturePtr picture(new CGdiplusPicture(&library));
    picture->AddRef();
    picture->SetImage(pBitmap(2, 2, PixelFormat32bppARGB, {kRed, kGreen, kBlue, kClear}));

    // GIF: 32 bits cannot go to GDI+'s encoder.
    CScratchFolder folder;
    const fs::path gif = folder.Path() / "out.gif";
    // The target starts out as 5000 bytes of filler. A save that only overwrote the beginning
    // would leave the file at that length and fail the size check below.
    std::ofstream(gif, std::ios::binary) << std::string(5000, 'x');
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatGif);
    ASSERT_TRUE(picture->bSaveToFile(gif.u16string().c_str(), &options, nullptr));
    const Bytes file = ReadBytes(gif);
    ASSERT_GT(file.size(), 6u);
    EXPECT_LT(file.size(), 5000u) << "the older, longer file is replaced whole";
    EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "GIF");
    const std::vector<ARGB> back = Pixels(Decoded(file).get());
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0], kRed);
    EXPECT_EQ(back[1], kGreen);

    // BMP at 8 bits: GDI+ would write 32; the library reduces the colours.
    for (const auto& [value, bits] : {std::pair{8, 8}, std::pair{4, 4}}) {
        // Each pass asks for a depth through the save value and expects the same depth in the
        // file: 8 gives 8 bits, 4 gives 4.
        CImageDrawParams bmp;
        SetSaveFormat(bmp, kSaveFormatBmp);
        SetSaveValue(bmp, value);
        MemoryOutput out;
        ASSERT_TRUE(picture->bSaveToStream(&out.holder, &bmp, nullptr)) << value;
        const Bytes written = out.bytes();
        ASSERT_GT(written.size(), 30u);
        // The bit count of a BMP is a little-endian 16-bit field at offset 28: 14 bytes of file
        // header plus 14 into the info header. The size check above keeps both reads inside the
        // buffer.
        EXPECT_EQ(written[28] | written[29] << 8, bits);
        const std::vector<ARGB> pixels = Pixels(Decoded(written).get());
        ASSERT_EQ(pixels.size(), 4u);
        EXPECT_EQ(pixels[0], kRed);
        // Index 2 is the first pixel of the second row in this 2 x 2 picture, so a file read back
        // upside down would show red here instead of blue.
        EXPECT_EQ(pixels[2], kBlue);
    }
}

TEST(GdiplusSurfacePictures, SnapshotsAreIndependentGdiplusCopies) {
    ASSERT_TRUE(bStartGdiplusOnce());
    CDrawServices services(nullptr);
    const SIZE size{4, 2};
    // Each pair is a surface type and the depth its snapshot must have. Type 4 keeps alpha at 32
    // bits; type 5 has 24 bits and reads back opaque.
    for (const auto& [type, bits] : {std::pair{4, 32}, std::pair{5, 24}}) {
        SCOPED_TRACE(type);
        ContextPtr context(services.pCreateBitmapContext(&size, type, 0));
        ASSERT_TRUE(context);
        // The low byte is red here, so 0x0000FF is the colour that reads back as 0xFFFF0000
        // through GDI+.
        const ColourValue red(0x0000FF);
        const CDrawBrush brush(&red);
        // Covers columns 0 and 1 of both rows. Of the pixels checked below, index 0 (0, 0) and
        // index 5 (1, 1) lie inside it, and index 3 (3, 0) lies outside.
        const CIntRect left(0, 0, 2, 2);
        context->DrawRectFilled(&brush, nullptr, &left);
        SurfacePtr surface(context->pGetSurface());
        // Set before the snapshot is taken, because the snapshot has to carry the surface's scale
        // along with its pixels.
        surface->SetScale(2.0);
        PicturePtr snapshot(surface->pSnapshotImage());
        ASSERT_TRUE(snapshot);
        // The snapshot is a proxy with the GDI+ picture inside it, so the concrete type is looked
        // for on the innermost picture and not on the snapshot itself.
        EXPECT_NE(dynamic_cast<CPictureProxy*>(snapshot.get()), nullptr);
        EXPECT_NE(dynamic_cast<CGdiplusPicture*>(snapshot->pGetInnermost()), nullptr);
        EXPECT_EQ(snapshot->nGetBitsPerPixel(0), bits);
        EXPECT_DOUBLE_EQ(snapshot->dGetScale(), 2.0);
        // Drawing on after the snapshot leaves it as it was.
        const ColourValue blue(0xFF0000);
        const CDrawBrush later(&blue);
        const CIntRect whole(0, 0, 4, 2);
        // Paints the entire surface blue. If the snapshot shared the surface's pixels, the red and
        // unpainted checks below would all find blue.
        context->DrawRectFilled(&later, nullptr, &whole);
        const std::vector<ARGB> pixels = Pixels(snapshot.get());
        ASSERT_EQ(pixels.size(), 8u);
        EXPECT_EQ(pixels[0], kRed);
        EXPECT_EQ(pixels[5], kRed);
        EXPECT_EQ(pixels[3] >> 24, type == 4 ? 0u : 0xFFu) << "unpainted: clear or black";

        // The copy draws on a GDI bitmap too (through the proxy's conversion).
        ContextPtr gdi = MakeBitmapContext(4, 2);
        const CIntRect at(0, 0, 4, 2);
        gdi->PaintImageInRect(snapshot.get(), &at);
        // The expected value is red again, this time in the drawing layer's byte order.
        EXPECT_EQ(PixelAt(gdi.get(), 1, 1), 0x0000FFu);

        // Saved as PNG and read back, the pixels are the drawing's.
        CImageDrawParams png;
        SetSaveFormat(png, kSaveFormatPng);
        MemoryOutput out;
        ASSERT_TRUE(snapshot->bSaveToStream(&out.holder, &png, nullptr));
        EXPECT_EQ(Pixels(Decoded(out.bytes()).get())[1], kRed);

        PicturePtr compatible(surface->pNewCompatibleImage());
        ASSERT_TRUE(compatible);
        // Unlike the snapshot, the compatible picture is a GDI+ picture directly, with no proxy
        // around it. It starts without an image, hence the width of 0.
        EXPECT_NE(dynamic_cast<CGdiplusPicture*>(compatible.get()), nullptr);
        EXPECT_EQ(compatible->nGetWidth(), 0);
    }
}

TEST(GdiplusSurfacePictures, DrawingServicesMakeGdiplusPictures) {
    ASSERT_TRUE(bStartGdiplusOnce());
    CDrawServices services(nullptr);
    PicturePtr empty(services.pNewGdipImage());
    ASSERT_TRUE(empty);
    EXPECT_NE(dynamic_cast<CGdiplusPicture*>(empty.get()), nullptr);
    EXPECT_EQ(empty->pGetGdiplusImage(), nullptr);
    // No bitmap gives no picture at all, whereas the call without a source gives an empty one.
    EXPECT_EQ(services.pNewGdipImageFrom(nullptr), nullptr);

    GpBitmap* bitmap = pBitmap(2, 1, PixelFormat24bppRGB, {kRed, kBlue});
    PicturePtr copy(services.pNewGdipImageFrom(bitmap));
    // Changing the source after the copy, and then disposing of it, shows that the new picture
    // neither shares its pixels nor depends on its lifetime.
    GdipBitmapSetPixel(bitmap, 0, 0, kGreen);  // the caller's bitmap stays the caller's
    GdipDisposeImage(bitmap);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->nGetBitsPerPixel(0), 24);
    EXPECT_EQ(Pixels(copy.get()), (std::vector<ARGB>{kRed, kBlue}));
}

namespace {

// Both roots come from macros set by the build. The fallback fixtures must be present, while a
// missing BMP suite is dealt with in the test that uses it.
const fs::path kFallbackFixtures = fs::path(QX_FIXTURES_DIR) / "gdiplus_fallback";
const fs::path kBmpSuite = fs::path(QX_CORPORA_DIR) / "bmpsuite";

// The WEBP fixture's pixels (GDI+ has no WEBP decoder), top row first.
const std::vector<ARGB> kWebpPixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                       0xFF102030, 0xFFFFFFFF, 0xFF000000};

// The GDI+ picture's pixels, opaque: bitmaps made from the library's images carry no alpha.
std::vector<ARGB> OpaquePixels(CPicture* picture) {
    std::vector<ARGB> pixels = Pixels(picture);
    // Forcing the alpha to 0xFF on both sides of a comparison leaves only the colours to be
    // compared; for example 0x00102030 becomes 0xFF102030.
    for (ARGB& pixel : pixels)
        pixel |= 0xFF000000;
    return pixels;
}

}  // namespace

TEST(GdiplusPictureFallback, FilesGdiplusRefusesLoadThroughTheLibrary) {
    ASSERT_TRUE(bStartGdiplusOnce());
    const fs::path file = kFallbackFixtures / "three_by_two.webp";
    const Bytes bytes = ReadBytes(file);
    ASSERT_FALSE(bytes.empty());

    // This picture was made with a null library, so the fallback has to work without one being
    // passed to the constructor.
    GdiplusPicturePtr fromFile = NewPicture();
    ASSERT_TRUE(fromFile->bLoadFromFile(file.u16string().c_str(), 0, nullptr));
    EXPECT_NE(fromFile->pGetGdiplusImage(), nullptr) << "held as a GDI+ bitmap";
    EXPECT_EQ(OpaquePixels(fromFile.get()), kWebpPixels);

    // A stream is read from where it stands, by GDI+ and then by the library.
    CXMemoryStream* memory = pNewStream<CXMemoryStream>();
    CStreamHolder stream;
    stream.Attach(memory);
    ASSERT_TRUE(stream.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(stream.bWrite(bytes.data(), uint32_t(bytes.size()), nullptr));
    // Writing leaves the position at the end of the data. Without this seek the load would start
    // there and find nothing to read.
    ASSERT_TRUE(stream.bSeek(0, kSeekBegin));
    GdiplusPicturePtr fromStream = NewPicture();
    ASSERT_TRUE(fromStream->bLoadFromStream(&stream, 0, nullptr));
    EXPECT_EQ(OpaquePixels(fromStream.get()), kWebpPixels);

    const STMemoryBytes block{bytes.data(), bytes.size()};
    GdiplusPicturePtr fromMemory = NewPicture();
    ASSERT_TRUE(fromMemory->bLoadFromMemory(&block, 0, nullptr));
    EXPECT_EQ(OpaquePixels(fromMemory.get()), kWebpPixels);

    // What neither GDI+ nor the library reads leaves the picture empty, with the library's
    // report.
    const Bytes cut(bytes.begin(), bytes.begin() + 20);
    const STMemoryBytes damaged{cut.data(), cut.size()};
    CXError error(kModuleNumber);
    // The picture is reused on purpose: it still holds the image from the load above, and the
    // failed load must drop it rather than leave the old pixels in place.
    EXPECT_FALSE(fromMemory->bLoadFromMemory(&damaged, 0, &error));
    EXPECT_EQ(fromMemory->pGetGdiplusImage(), nullptr);
    EXPECT_TRUE(error.bIsError());
}

TEST(GdiplusPictureFallback, RunLengthBmpsMatchTheirReference) {
    ASSERT_TRUE(bStartGdiplusOnce());
    const fs::path rle = kBmpSuite / "g" / "pal8rle.bmp";
    if (!fs::exists(rle)) {
        // A missing suite is a failure where the CI variable is set, so the check cannot drop out
        // unnoticed there; elsewhere the test is only skipped.
        if (std::getenv("CI") != nullptr) FAIL() << "the BMP suite is missing";
        GTEST_SKIP() << "the BMP suite is missing";
    }
    GdiplusPicturePtr reference = NewPicture();
    // The PNG holds the same picture without run-length coding, so it supplies the expected pixels
    // for the BMP.
    ASSERT_TRUE(
        reference->bLoadFromFile((kBmpSuite / "ref" / "pal8.png").u16string().c_str(), 0, nullptr));
    GdiplusPicturePtr picture = NewPicture();
    ASSERT_TRUE(picture->bLoadFromFile(rle.u16string().c_str(), 0, nullptr));
    const std::vector<ARGB> pixels = OpaquePixels(picture.get());
    // Two failed reads would both give empty lists and compare equal, so an empty result is ruled
    // out first.
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels, OpaquePixels(reference.get()));
}

TEST(GdiplusPictureFallback, ContainersResourcesAndImageFacades) {
    ASSERT_TRUE(bStartGdiplusOnce());
    const Bytes webp = ReadBytes(kFallbackFixtures / "three_by_two.webp");
    ASSERT_FALSE(webp.empty());

    CFakeDataContainer container;
    // The block is stored under a section name and an entry name, and the loads below must give
    // both.
    ASSERT_TRUE(container.WriteBlock(u"images", u"webp", webp.data(), uint32_t(webp.size())));
    GdiplusPicturePtr picture = NewPicture();
    EXPECT_TRUE(picture->bLoadFromContainer(&container, u"images", u"webp", nullptr));
    EXPECT_EQ(OpaquePixels(picture.get()), kWebpPixels);
    // Asking for an entry that was not stored fails and also clears the image loaded just before.
    EXPECT_FALSE(picture->bLoadFromContainer(&container, u"images", u"none", nullptr));
    EXPECT_EQ(picture->pGetGdiplusImage(), nullptr);
    EXPECT_FALSE(picture->bLoadFromContainer(nullptr, u"images", u"webp", nullptr));

    // Resources: a bitmap through GDI+, other types from their bytes.
    ASSERT_TRUE(QxRegisterStandInLibrary(u"QxGdiplusPictureResources.dll",
                                         [](const char*) { return static_cast<void*>(nullptr); }));
    HMODULE module = GetModuleHandleW(u"QxGdiplusPictureResources.dll");
    GpBitmap* bitmap = pBitmap(2, 1, PixelFormat24bppRGB, {kRed, kBlue});
    const Bytes bmp = Encode(bitmap, u"image/bmp");
    GdipDisposeImage(bitmap);
    ASSERT_GT(bmp.size(), 14u);
    // A bitmap resource is stored without the 14-byte file header that a BMP file begins with, so
    // both the pointer and the size skip it.
    ASSERT_TRUE(QxAddModuleResource(module, RT_BITMAP, MAKEINTRESOURCEW(8), 0, bmp.data() + 14,
                                    DWORD(bmp.size() - 14)));
    ASSERT_TRUE(QxAddModuleResource(module, RT_RCDATA, MAKEINTRESOURCEW(9), 0, webp.data(),
                                    DWORD(webp.size())));
    EXPECT_TRUE(picture->bLoadFromResource(module, MAKEINTRESOURCEW(8), RT_BITMAP, nullptr));
    EXPECT_EQ(Pixels(picture.get()), (std::vector<ARGB>{kRed, kBlue}));
    // The same picture is loaded again and again through this test, so each success also shows
    // that a new image replaces the previous one.
    EXPECT_TRUE(picture->bLoadFromResource(module, MAKEINTRESOURCEW(9), RT_RCDATA, nullptr));
    EXPECT_EQ(OpaquePixels(picture.get()), kWebpPixels);
    // Nothing was added under id 10, so the lookup itself fails.
    EXPECT_FALSE(picture->bLoadFromResource(module, MAKEINTRESOURCEW(10), RT_RCDATA, nullptr));

    // The library's image of the file, as PNG bytes or as a bitmap.
    PicturePtr library(pNewLibraryPicture(nullptr));
    ASSERT_TRUE(library->bLoadFromFile(
        (kFallbackFixtures / "three_by_two.webp").u16string().c_str(), 0, nullptr));
    // The facade is taken from the library picture, which stays in scope until the test ends,
    // after the last use of the facade.
    IImageFacade* facade = library->pGetImageFacade();
    ASSERT_NE(facade, nullptr);
    EXPECT_TRUE(picture->bSetFromImageFacade(facade));
    // The format name shows which route was taken: the image reached GDI+ as encoded PNG bytes and
    // not under its WEBP name.
    EXPECT_EQ(std::u16string(picture->pGetFormatName()), u"PNG");
    EXPECT_EQ(OpaquePixels(picture.get()), kWebpPixels);
    EXPECT_FALSE(picture->bSetFromImageFacade(nullptr));
    // The second way in must give the same colours as the first. Both answer false for a null
    // facade.
    EXPECT_TRUE(picture->bLoadFromImageFacade(facade, nullptr));
    EXPECT_EQ(OpaquePixels(picture.get()), kWebpPixels);
    EXPECT_FALSE(picture->bLoadFromImageFacade(nullptr, nullptr));
}
