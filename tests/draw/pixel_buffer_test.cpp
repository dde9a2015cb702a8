// Pixel buffer views: bottom-up addressing, the lock they are made from, owned copies, and
// views over real DIB sections.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/dib_section.h"
#include "draw/pixel_buffer_view.h"
#include "draw/pixel_lock.h"
#include "platform/win32/gdi.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// True when the sanitizer sees `address` as freed; always true without the sanitizer.
bool bLooksFreed(const void* address) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed heap memory poisoned for a while, so a stale address can be tested
    // without reading through it.
    return __asan_address_is_poisoned(address) != 0;
#else
    (void)address;
    return true;
#endif
}

// True when the sanitizer sees `address` as usable; always true without the sanitizer.
bool bLooksLive(const void* address) {
#if defined(__SANITIZE_ADDRESS__)
    return __asan_address_is_poisoned(address) == 0;
#else
    (void)address;
    return true;
#endif
}

// A point counts y from the top of the image while storage rows count from the start of the data,
// so pPixelAtPoint flips y and pPixelAt does not. The sign of the stride plays no part in either,
// which is why both strides expect the same addresses.
TEST(PixelBufferView, AddressesRowsBottomUpWithTheStridesMagnitude) {
    std::vector<uint8_t> buffer(12 * 10);
    for (int32_t stride : {12, -12}) {
        SCOPED_TRACE(stride);
        CPixelBufferView view;
        view.Init(buffer.data(), 4, 10, 24, stride, 0);
        const POINT origin{0, 0};
        EXPECT_EQ(view.pPixelAtPoint(&origin), buffer.data() + 9 * 12);  // row 9 of the data
        const POINT bottomRight{3, 9};
        // Storage row 10 - 1 - 9 = 0, then three pixels of 3 bytes each give offset 9.
        EXPECT_EQ(view.pPixelAtPoint(&bottomRight), buffer.data() + 9);
        // pPixelAt takes the row first, then the column, and the row is used as it stands.
        EXPECT_EQ(view.pPixelAt(2, 3), buffer.data() + 2 * 12 + 9);
    }
    CPixelBufferView wide;
    wide.Init(buffer.data(), 3, 10, 32, 12, 1);
    EXPECT_EQ(wide.pPixelAt(1, 2), buffer.data() + 12 + 8);
    // Below a byte per pixel a column does not move the address.
    CPixelBufferView mono;
    // The row holds 96 pixels in 12 bytes. Column 50 has its bit in byte 6, but the address stays
    // at the row start, 3 * 12 = 36, so a caller must find the byte and bit itself.
    mono.Init(buffer.data(), 96, 10, 1, 12, 0);
    EXPECT_EQ(mono.pPixelAt(3, 50), buffer.data() + 36);
}

TEST(PixelBufferView, ContainsOnlyPointsInsideAViewWithData) {
    std::vector<uint8_t> buffer(16 * 4);
    CPixelBufferView view;
    view.Init(buffer.data(), 4, 4, 32, 16, 1);
    // The bounds include 0 and exclude the width and height, so 3 is the last valid coordinate in
    // a 4 x 4 view.
    const struct {
        POINT point;
        bool inside;
    } cases[] = {
        {{0, 0}, true},  {{3, 3}, true},   {{-1, 0}, false},
        {{4, 0}, false}, {{0, -1}, false}, {{0, 4}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view.bContains(&c.point), c.inside) << c.point.x << "," << c.point.y;
    }
    EXPECT_FALSE(view.bContains(nullptr));
    CPixelBufferView empty;
    // The geometry is valid but there is no data. Both address lookups must then give null, not an
    // offset from a null base.
    empty.Init(nullptr, 4, 4, 32, 16, 1);
    const POINT inside{1, 1};
    EXPECT_FALSE(empty.bContains(&inside));
    EXPECT_EQ(empty.pPixelAtPoint(&inside), nullptr);
    EXPECT_EQ(empty.pPixelAt(0, 0), nullptr);
}

// A lock that records what the view asked of it.
class CFakePixelLock : public IPixelLock {
public:
    uint8_t* pBits = nullptr;
    int32_t nStride = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nBitsPerPixel = 0;
    bool bAlpha = false;
    bool bWritten = false;
    // Set by pGetBits. Both bit getters return the same pointer, so only this flag and bWritten
    // tell which one the view called.
    bool bReadOnlyAsked = false;

    // Nothing to release, as the test's vector owns the pixels.
    void Unlock() override {}
    uint8_t* pGetBits() override {
        bReadOnlyAsked = true;
        return pBits;
    }
    uint8_t* pGetBitsForWrite() override {
        bWritten = true;
        return pBits;
    }
    int32_t nGetStride() override { return nStride; }
    int32_t nGetWidth() override { return nWidth; }
    int32_t nGetHeight() override { return nHeight; }
    int32_t nGetBitsPerPixel() override { return nBitsPerPixel; }
    bool bHasAlpha() override { return bAlpha; }
};

TEST(PixelBufferViewLock, TakesTheLocksGeometryAndMarksItWritten) {
    std::vector<uint8_t> pixels(20 * 3);
    CFakePixelLock lock;
    lock.pBits = pixels.data();
    lock.nStride = 20;
    lock.nWidth = 5;
    lock.nHeight = 3;
    lock.nBitsPerPixel = 32;
    lock.bAlpha = true;

    CPixelBufferView view;
    EXPECT_EQ(&view.InitFromLock(&lock), &view);
    EXPECT_EQ(view.pData, pixels.data());
    EXPECT_EQ(view.nWidth, 5);
    EXPECT_EQ(view.nHeight, 3);
    EXPECT_EQ(view.nBitsPerPixel, 32);
    EXPECT_EQ(view.nStride, 20);
    // The alpha flag is an integer in the view, so the test only asks whether it is nonzero.
    EXPECT_NE(view.bHasAlpha, 0);
    EXPECT_TRUE(lock.bWritten);
    EXPECT_FALSE(lock.bReadOnlyAsked);
    // The pixels stay with the lock's side; a view set up this way only borrows them.
    EXPECT_FALSE(view.bOwnsData());

    lock.bAlpha = false;
    view.InitFromLock(&lock);
    EXPECT_EQ(view.bHasAlpha, 0);
    // A null lock resets a view that was in use, leaving no stale pointer or size behind.
    view.InitFromLock(nullptr);
    EXPECT_EQ(view.pData, nullptr);
    EXPECT_EQ(view.nWidth, 0);
}

// Fills bytes with steps of 13 modulo 256. As 13 is odd, no value repeats within 256 bytes, so a
// copy that is shifted or cut short shows up. Seed 1 gives 1, 14, 27 and so on.
std::vector<uint8_t> Pattern(size_t bytes, uint8_t seed) {
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<uint8_t>(seed + i * 13);
    return data;
}

TEST(PixelBufferViewCopy, OwnsACopyOfThePixels) {
    std::vector<uint8_t> pixels = Pattern(12 * 3, 1);
    CPixelBufferView source;
    // The copy must be sized from the stride's magnitude, 12 * 3 = 36 bytes, while the negative
    // stride itself is carried over unchanged.
    source.Init(pixels.data(), 3, 3, 32, -12, 1);
    CPixelBufferView copy;
    EXPECT_EQ(&copy.CopyFrom(source), &copy);
    ASSERT_NE(copy.pData, nullptr);
    EXPECT_NE(copy.pData, pixels.data());
    EXPECT_TRUE(copy.bOwnsData());
    EXPECT_EQ(copy.nWidth, 3);
    EXPECT_EQ(copy.nHeight, 3);
    EXPECT_EQ(copy.nBitsPerPixel, 32);
    EXPECT_EQ(copy.nStride, -12);
    EXPECT_EQ(copy.bHasAlpha, 1);
    EXPECT_EQ(std::memcmp(copy.pData, pixels.data(), pixels.size()), 0);
    // Changing the source afterwards shows that the copy does not share its memory.
    pixels[0] ^= 0xFF;
    EXPECT_NE(copy.pData[0], pixels[0]);
}

TEST(PixelBufferViewCopy, ANewCopyFreesTheBufferItReplaces) {
    std::vector<uint8_t> first = Pattern(8 * 2, 3);
    std::vector<uint8_t> second = Pattern(6 * 4, 9);
    CPixelBufferView a;
    a.Init(first.data(), 2, 2, 32, 8, 0);
    CPixelBufferView b;
    b.Init(second.data(), 2, 4, 24, 6, 0);

    CPixelBufferView view;
    view.CopyFrom(a);
    // Kept only to ask the sanitizer about the address; it must not be dereferenced after the next
    // copy.
    const uint8_t* owned = view.pData;
    view.CopyFrom(b);
    EXPECT_TRUE(bLooksFreed(owned));
    EXPECT_EQ(view.nHeight, 4);
    EXPECT_EQ(std::memcmp(view.pData, second.data(), second.size()), 0);

    // From itself: the pixels survive the swap of buffers.
    const uint8_t* before = view.pData;
    view.CopyFrom(view);
    EXPECT_TRUE(bLooksFreed(before));
    EXPECT_EQ(std::memcmp(view.pData, second.data(), second.size()), 0);

    // Init keeps the owned buffer alive until FreeData.
    const uint8_t* kept = view.pData;
    // The view now points at borrowed pixels while still holding its own buffer, so ownership is
    // recorded apart from pData. FreeData releases the owned buffer and clears pData only when the
    // two are the same.
    view.Init(first.data(), 2, 2, 32, 8, 0);
    EXPECT_TRUE(bLooksLive(kept));
    view.FreeData();
    EXPECT_TRUE(bLooksFreed(kept));
    EXPECT_EQ(view.pData, first.data());  // not the owned buffer: left alone
    EXPECT_FALSE(view.bOwnsData());
}

TEST(PixelBufferViewCopy, RefusedSizesGiveTheGeometryWithoutData) {
    std::vector<uint8_t> small(16);
    // Each source has to be refused before a pixel is read, since small holds just 16 bytes. The
    // product 0x10000 * 0x10000 would wrap to 0 in 32 bits, and the magnitude of INT32_MIN does
    // not fit an int32_t.
    const struct {
        uint8_t* data;
        int32_t height;
        int32_t stride;
    } cases[] = {
        {nullptr, 2, 8},                   // nothing to copy
        {small.data(), -2, 8},             // negative height
        {small.data(), 0x10000, 0x10000},  // 4 GiB
        {small.data(), 1, INT32_MIN},      // |stride| of 2^31
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.stride);
        CPixelBufferView source;
        source.Init(c.data, 2, c.height, 32, c.stride, 0);
        CPixelBufferView view;
        CPixelBufferView earlier;
        earlier.Init(small.data(), 2, 2, 32, 8, 0);
        // Gives the view a buffer of its own first, so that the refused copy can be seen to free
        // it.
        view.CopyFrom(earlier);
        const uint8_t* owned = view.pData;
        view.CopyFrom(source);
        EXPECT_EQ(view.pData, nullptr);
        EXPECT_FALSE(view.bOwnsData());
        EXPECT_EQ(view.nHeight, c.height);
        EXPECT_EQ(view.nStride, c.stride);
        EXPECT_TRUE(bLooksFreed(owned));
    }
}

// Views over DIB sections: storage row 0 is the first row in memory, which is the bottom row
// of a bottom-up section and the top row of a top-down one.
TEST(PixelBufferViewDib, RowsOfEachDepthFollowTheSectionsMemory) {
    for (int32_t bpp : {1, 4, 8, 16, 24, 32}) {
        // GDI reads a positive height as a bottom-up section and a negative one as top-down.
        for (int32_t height : {4, -4}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, height " << height);
            void* bits = nullptr;
            HBITMAP bitmap = hCreateDibSection(nullptr, 5, height, bpp, &bits);
            ASSERT_NE(bitmap, nullptr);
            ASSERT_NE(bits, nullptr);
            DIBSECTION section{};
            ASSERT_EQ(GetObjectW(bitmap, sizeof(section), &section),
                      static_cast<int>(sizeof(section)));
            // Rows are padded to 4 bytes: five pixels of 24 bits are 120 bits, which rounds up to
            // four 32-bit words, or 16 bytes.
            const int32_t stride = ((5 * bpp + 31) / 32) * 4;
            EXPECT_EQ(section.dsBm.bmWidthBytes, stride);
            EXPECT_EQ(section.dsBm.bmBits, bits);

            CPixelBufferView view;
            // The view always gets the positive height 4, because pPixelAt counts rows in memory
            // order whichever way the section is oriented.
            view.Init(static_cast<uint8_t*>(bits), 5, 4, bpp, stride, 0);
            for (int32_t row = 0; row < 4; ++row) {
                EXPECT_EQ(view.pPixelAt(row, 0), static_cast<uint8_t*>(bits) + row * stride);
            }
            // Deleting the section also releases its bits, so the view must not be used past this
            // point.
            DeleteObject(bitmap);
        }
    }
}

// What GDI draws at (x, y) is what the view finds at (x, y) over a bottom-up section, and at
// storage row y over a top-down one.
TEST(PixelBufferViewDib, PixelsDrawnByGdiAreWhereTheViewLooks) {
    for (int32_t bpp : {16, 24, 32}) {
        for (int32_t height : {6, -6}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, height " << height);
            void* bits = nullptr;
            HBITMAP bitmap = hCreateDibSection(nullptr, 7, height, bpp, &bits);
            ASSERT_NE(bitmap, nullptr);
            HDC dc = CreateCompatibleDC(nullptr);
            // The previous bitmap is kept because it has to be selected back before the DC and the
            // section are deleted.
            HGDIOBJ old = SelectObject(dc, bitmap);
            const int32_t stride = ((7 * bpp + 31) / 32) * 4;
            CPixelBufferView view;
            view.Init(static_cast<uint8_t*>(bits), 7, 6, bpp, stride, 0);
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 7; ++x) {
                    // Multiples of 8 survive 5-bit channels.
                    const BYTE r = static_cast<BYTE>(8 * (x + 1));
                    // Blue is always the largest of the three and no channel passes 112, so
                    // nothing overflows a byte and a swap of blue with another channel is caught.
                    const BYTE g = static_cast<BYTE>(8 * (y + 2));
                    const BYTE b = static_cast<BYTE>(8 * (x + y + 3));
                    SetPixelV(dc, x, y, RGB(r, g, b));
                    // pPixelAtPoint flips y, so for a top-down section the test flips it
                    // beforehand. For y = 0 it passes 5, which becomes storage row 6 - 1 - 5 = 0.
                    const POINT point{x, height > 0 ? y : 6 - 1 - y};
                    const uint8_t* pixel = view.pPixelAtPoint(&point);
                    if (bpp == 16) {
                        uint16_t word;
                        // Copied out bytewise, which needs neither alignment nor a cast of the
                        // byte pointer.
                        std::memcpy(&word, pixel, 2);
                        // Red takes bits 10 to 14, green 5 to 9 and blue 0 to 4. At (0, 0) the
                        // channels 8, 16 and 24 shrink to 1, 2 and 3, giving 0x443.
                        EXPECT_EQ(word, (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)) << x << "," << y;
                    } else {
                        // The 24-bit and 32-bit layouts store blue first, the reverse of the order
                        // in RGB().
                        EXPECT_EQ(pixel[0], b) << x << "," << y;
                        EXPECT_EQ(pixel[1], g) << x << "," << y;
                        EXPECT_EQ(pixel[2], r) << x << "," << y;
                    }
                }
            }
            // A bitmap cannot be deleted while it is selected into a DC, so the order of these
            // three calls matters.
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bitmap);
        }
    }
}

}  // namespace
