// The picture proxy: loads into an inner picture, forwards, shares copies until a change, and
// converts for surfaces that cannot draw its picture.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "draw/gdiplus_runtime.h"
#include "draw/picture_factories.h"
#include "foundation/xerror.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/picture_proxy.h"
#include "picture_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 2 x 2, B, G, R, A top row first.
const Bytes kPixels = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};

// The null return lets each test stop at its ASSERT_TRUE. Nothing pads the rows of kPixels and the
// stride goes in as -1: the tests read pixel (1, 1) back as 10, 11, 12, 255, so the rows are taken
// as 8 bytes apart.
PicturePtr MakeProxyWithPixels() {
    PicturePtr proxy(pNewPictureProxy(nullptr));
    const SIZE size{2, 2};
    if (!proxy || !proxy->bSetPixels(kPixels.data(), 0, &size, -1, 0, nullptr)) return nullptr;
    return proxy;
}

// A 24-bit BMP file of width x height whose pixels are all (b, g, r).
Bytes MakeBmpFile(int32_t width, int32_t height, uint8_t b, uint8_t g, uint8_t r) {
    // BMP rows end on a multiple of 4 bytes: a width of 3 gives 9 bytes of pixels and a stride of
    // 12, and a width of 4 gives exactly 12.
    const int32_t stride = (width * 3 + 3) & ~3;
    const uint32_t pixelBytes = static_cast<uint32_t>(stride * height);
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Fields not written
    // below stay 0, which for the compression field means plain pixels, and the row padding stays
    // 0 too.
    Bytes file(54 + pixelBytes, 0);
    // Fields such as the one at offset 2 are not aligned for their type, so they are copied rather
    // than assigned through a pointer. The bytes go out in the host's order, which must be
    // little-endian to match the format.
    const auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&file[at], &v, 2); };
    const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    // A positive height means that the bottom row comes first in the file. With one colour
    // everywhere the row order cannot show in the pixels.
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, pixelBytes);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &file[54 + static_cast<size_t>(y * stride + x * 3)];
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    return file;
}

// Covers a proxy that has never loaded: size questions give 0, there is still one page, and the
// format name is an empty string rather than null, since its length is taken here.
TEST(PictureProxy, EmptyProxyAnswersWithoutATarget) {
    PicturePtr proxy(pNewPictureProxy(nullptr));
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->nGetWidth(), 0);
    EXPECT_EQ(proxy->nGetHeight(), 0);
    EXPECT_EQ(proxy->nGetPageCount(), 1);
    EXPECT_EQ(std::char_traits<char16_t>::length(proxy->pGetFormatName()), 0u);
    EXPECT_EQ(proxy->nGetBitsPerPixel(0), 32);
    EXPECT_TRUE(proxy->bHasTransparency());
    EXPECT_EQ(proxy->pLockPixels(1, 0), nullptr);
    // With no inner picture to hand out, the proxy offers itself as the drawable.
    EXPECT_EQ(proxy->pGetDrawable(), proxy.get());
    EXPECT_DOUBLE_EQ(proxy->dGetScale(), 1.0);
}

TEST(PictureProxy, PixelsMakeARasterInnerPictureThatItForwardsTo) {
    PicturePtr proxy = MakeProxyWithPixels();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->nGetWidth(), 2);
    EXPECT_EQ(proxy->nGetHeight(), 2);
    EXPECT_EQ(proxy->nGetBitsPerPixel(0), 32);
    LockPtr lock(proxy->pLockPixels(1, 0));
    ASSERT_TRUE(lock);
    EXPECT_EQ(LockedPixel(lock.get(), 1, 1), (Bytes{10, 11, 12, 255}));
    // The lock is given back before the picture beneath it is scaled and then replaced.
    lock.reset();
    proxy->SetScale(2.0);
    EXPECT_DOUBLE_EQ(proxy->dGetScale(), 2.0);
    // The cast holds because pNewPictureProxy made the object. The scale is read from the inner
    // picture as well, to show that it was passed on and not just remembered by the proxy.
    EXPECT_DOUBLE_EQ(static_cast<CPictureProxy*>(proxy.get())->pGetInner()->dGetScale(), 2.0);

    // A refused set of pixels leaves the proxy empty: every load starts by dropping the old one.
    const SIZE bad{0, 0};
    CXError error;
    EXPECT_FALSE(proxy->bSetPixels(kPixels.data(), 0, &bad, -1, 0, &error));
    EXPECT_EQ(proxy->nGetWidth(), 0);
    EXPECT_EQ(error.nGetErrorNumber(), 610001u);
}

TEST(PictureProxy, SharedCopyGetsItsOwnPixelsBeforeAWrite) {
    PicturePtr proxy = MakeProxyWithPixels();
    ASSERT_TRUE(proxy);
    // The copy is a second proxy over the same inner picture, so no pixels are duplicated yet.
    PicturePtr copy(proxy->pGetBitmap(0));
    ASSERT_TRUE(copy);
    auto* first = static_cast<CPictureProxy*>(proxy.get());
    auto* second = static_cast<CPictureProxy*>(copy.get());
    EXPECT_EQ(second->pGetInner(), first->pGetInner());
    {
        // Asking for a write lock is what separates the two. It has to happen before the bits are
        // handed out, or the 99 would show up in the first proxy as well. The block ends the lock
        // before both pictures are locked again for reading.
        LockPtr lock(copy->pLockPixels(1, 1));
        ASSERT_TRUE(lock);
        lock->pGetBitsForWrite()[0] = 99;
    }
    EXPECT_NE(second->pGetInner(), first->pGetInner());
    LockPtr original(proxy->pLockPixels(1, 0));
    LockPtr changed(copy->pLockPixels(1, 0));
    ASSERT_TRUE(original && changed);
    EXPECT_EQ(LockedPixel(original.get(), 0, 0)[0], 1);
    EXPECT_EQ(LockedPixel(changed.get(), 0, 0)[0], 99);
}

TEST(PictureProxy, DrawsItsPictureOrAConversionForItsSurface) {
    // A GDI surface draws the codec-backed picture as it is, and a GDI+ one through a copy.
    ASSERT_TRUE(bStartGdiplusOnce());
    PicturePtr gdiplus(new CGdiplusPicture(nullptr));
    // A new picture starts with a count of zero, so the reference that PicturePtr later releases
    // is taken by hand.
    gdiplus->AddRef();
    const SIZE size{2, 2};
    ASSERT_TRUE(gdiplus->bSetPixels(kPixels.data(), 0, &size, -1, 0, nullptr));
    PicturePtr proxy = MakeProxyWithPixels();
    ASSERT_TRUE(proxy);
    auto* asProxy = static_cast<CPictureProxy*>(proxy.get());
    for (const bool converted : {false, true}) {
        SCOPED_TRACE(converted ? "GDI+ picture" : "codec-backed picture");
        // The second round keeps the same proxy and only swaps its inner picture. The GDI+ picture
        // is declared before the proxy, so it is released after it.
        if (converted) asProxy->SetInner(gdiplus.get());
        ContextPtr context = MakeBitmapContext(4, 4);
        ASSERT_TRUE(context);
        // Repeated passes show that the conversion is reused: the count stays at 1 instead of
        // growing to 3.
        for (int pass = 0; pass < 3; ++pass) {
            // A 2 x 2 target at (1, 1) draws without scaling, so source pixel (0, 0) lands on (1,
            // 1) and source pixel (1, 1) on (2, 2). Bytes 1, 2, 3 are blue, green, red and thus
            // RGB(3, 2, 1).
            const CDblRect rect{1, 1, 2, 2};
            context->PaintImageInRectEx(proxy.get(), &rect);
            EXPECT_EQ(PixelAt(context.get(), 1, 1), RGB(3, 2, 1));
            EXPECT_EQ(PixelAt(context.get(), 2, 2), RGB(12, 11, 10));
            EXPECT_EQ(PixelAt(context.get(), 0, 0), RGB(0, 0, 0));
            // One conversion for this kind of surface, made at the first drawing.
            EXPECT_EQ(asProxy->nGetConversionCount(), converted ? 1u : 0u);
        }
    }
    // A change of the inner picture drops the conversions.
    asProxy->SetInner(nullptr);
    EXPECT_EQ(asProxy->nGetConversionCount(), 0u);
}

TEST(PictureProxy, LoadsABmpFromMemory) {
    const Bytes file = MakeBmpFile(3, 2, 30, 20, 10);
    PicturePtr proxy(pNewPictureProxy(nullptr));
    ASSERT_TRUE(proxy);
    const STMemoryBytes bytes{file.data(), file.size()};
    CXError error;
    ASSERT_TRUE(proxy->bLoadFromMemory(&bytes, 0, &error));
    EXPECT_EQ(proxy->nGetWidth(), 3);
    EXPECT_EQ(proxy->nGetHeight(), 2);
    // Comparing four characters takes in the terminator, so a longer name that merely begins with
    // BMP fails.
    EXPECT_EQ(std::char_traits<char16_t>::compare(proxy->pGetFormatName(), u"BMP", 4), 0);
    LockPtr lock(proxy->pLockPixels(1, 0));
    ASSERT_TRUE(lock);
    EXPECT_EQ(LockedPixel(lock.get(), 2, 1), (Bytes{30, 20, 10}));

    // These bytes carry no BMP signature. The load runs on the proxy that already holds the 3 x 2
    // picture, so the width of 0 afterwards shows that a failed load drops the old picture.
    const Bytes garbage(64, 0x5A);
    const STMemoryBytes junk{garbage.data(), garbage.size()};
    CXError failure;
    EXPECT_FALSE(proxy->bLoadFromMemory(&junk, 0, &failure));
    EXPECT_EQ(proxy->nGetWidth(), 0);
    EXPECT_EQ(failure.nGetErrorNumber(), 610001u);
}

TEST(PictureProxy, LoadsABmpFile) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array. It
    // then serves as the folder's name.
    char pattern[] = "/tmp/qxpictures-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/p.bmp";
    const Bytes file = MakeBmpFile(4, 1, 0, 0, 255);
    // The stream is a temporary that closes at the end of the statement, so the whole file is on
    // disk before the proxy opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    // Each char is widened by itself, which is enough for a path made of ASCII characters.
    const std::u16string name(path.begin(), path.end());
    PicturePtr proxy(pNewPictureProxy(nullptr));
    ASSERT_TRUE(proxy);
    CXError error;
    EXPECT_TRUE(proxy->bLoadFromFile(name.c_str(), 2, &error));
    EXPECT_EQ(proxy->nGetWidth(), 4);
    const std::u16string missing = name + u"x";
    EXPECT_FALSE(proxy->bLoadFromFile(missing.c_str(), 2, &error));
    EXPECT_EQ(error.nGetErrorNumber(), 610001u);
    EXPECT_EQ(proxy->nGetWidth(), 0);
    std::filesystem::remove_all(pattern);
}

TEST(PictureProxy, GdiplusDecodesFirstOnlyWhereItIsPreferred) {
    ASSERT_TRUE(bStartGdiplusOnce());
    const Bytes file = MakeBmpFile(3, 2, 30, 20, 10);
    const STMemoryBytes bytes{file.data(), file.size()};
    for (const bool preferGdiplus : {true, false}) {
        SCOPED_TRACE(preferGdiplus ? "GDI+ preferred" : "GDI+ not preferred");
        // The last two flags are the same in both rounds, so only the GDI+ preference can make the
        // difference.
        PicturePtr proxy(pNewConfiguredPictureProxy(nullptr, preferGdiplus, true, true));
        ASSERT_TRUE(proxy);
        CXError error;
        ASSERT_TRUE(proxy->bLoadFromMemory(&bytes, 0, &error));
        // The two checks go together: a preferred GDI+ leaves an image and no facade, and
        // otherwise there is a facade and no image. The pixel read below must come out the same
        // either way.
        EXPECT_EQ(proxy->pGetGdiplusImage() != nullptr, preferGdiplus);
        EXPECT_EQ(proxy->pGetImageFacade() == nullptr, preferGdiplus);
        LockPtr lock(proxy->pLockPixels(1, 0));
        ASSERT_TRUE(lock);
        EXPECT_EQ(LockedPixel(lock.get(), 2, 1), (Bytes{30, 20, 10}));
    }
}

TEST(PictureProxy, PreferredDecoderFollowsTheExtension) {
    struct Case {
        const char16_t* name;
        CPictureProxy::EDecoder decoder;
    };
    // Case does not matter, the whole extension must match (svgz is not svg), and both kinds of
    // slash end a folder name, so a dot in a folder never counts. A null name is allowed.
    const Case cases[] = {
        {u"drawing.SVG", CPictureProxy::kDecoderSvg},
        {u"drawing.svgz", CPictureProxy::kDecoderNone},
        {u"doc.pdf", CPictureProxy::kDecoderPdf},
        {u"a/b.QxPic", CPictureProxy::kDecoderRuntimeFormat},
        {u"C:\\dir.svg\\file", CPictureProxy::kDecoderNone},
        {u"C:\\dir.old\\file", CPictureProxy::kDecoderNone},
        {u"/dir.old/file", CPictureProxy::kDecoderNone},
        {u"/dir.pdf/doc.PDF", CPictureProxy::kDecoderPdf},
        {u"noextension", CPictureProxy::kDecoderNone},
        {nullptr, CPictureProxy::kDecoderNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nPreferredDecoder(c.name), c.decoder);
}

}  // namespace
