// The per-pixel compositions of 32-bit sections and the keyed stretch from DIB bits.
#include <gtest/gtest.h>

#include <array>

#include "display_test_support.h"
#include "image/drawing/alpha_composition.h"
#include "image/drawing/masked_dib_stretch.h"

namespace {

using Pixel = std::array<uint8_t, 4>;  // B, G, R, A

// A 32-bit section of the pixels in one row.
struct STSection {
    HBITMAP hBitmap = nullptr;
    // Points into memory the bitmap owns, so it is valid only until the destructor deletes
    // hBitmap.
    uint8_t* pBits = nullptr;
    explicit STSection(const std::vector<Pixel>& pixels) {
        void* bits = nullptr;
        // With a single row the vertical order does not matter, and 4-byte pixels need no row
        // padding, so pixel i starts at byte i * 4.
        hBitmap = hCreateDibSection(nullptr, static_cast<int32_t>(pixels.size()), 1, 32, &bits);
        pBits = static_cast<uint8_t*>(bits);
        for (size_t i = 0; i < pixels.size(); ++i)
            std::memcpy(pBits + i * 4, pixels[i].data(), 4);
    }
    ~STSection() { DeleteObject(hBitmap); }
    // A copy would delete the same bitmap a second time.
    STSection(const STSection&) = delete;
    STSection& operator=(const STSection&) = delete;
    Pixel At(size_t i) const {
        return {pBits[i * 4], pBits[i * 4 + 1], pBits[i * 4 + 2], pBits[i * 4 + 3]};
    }
};

TEST(PixelComposition, EachBlendPerChannel) {
    struct STCase {
        const char* name;
        int32_t mode;
        int32_t parameter;
        Pixel source;
        Pixel background;
        Pixel expected;
    };
    // Only the straight cases change the background's alpha byte: 7 becomes the source's 128.
    // Premultiplied adds the source to background * (255 - alpha) / 255, so 10 + 127 gives 137
    // while 200 + 127 is held at 255. The grey case with alpha 51 (one fifth) fits a blend with a
    // grey of 153 rather than with the background: 0.2 * 255 + 0.8 * 153 is about 173. The
    // threshold cases copy the colour unblended, and only when alpha is greater than the
    // parameter.
    const STCase cases[] = {
        {"straight half", 0, 0x10000, {255, 255, 255, 128}, {0, 0, 0, 7}, {128, 128, 128, 128}},
        {"straight opaque", 0, 0x10000, {10, 20, 30, 255}, {200, 200, 200, 0}, {10, 20, 30, 255}},
        {"premultiplied", 0, 0, {128, 128, 128, 128}, {255, 255, 255, 9}, {255, 255, 255, 9}},
        {"premultiplied transparent", 0, 0, {0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"premultiplied from straight input saturates",
         0,
         0,
         {255, 200, 10, 128},
         {255, 255, 255, 0},
         {255, 255, 137, 0}},
        {"onto grey, alpha 0 keeps", 1, 0x1000, {255, 255, 255, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"onto grey, opaque", 1, 0x1000, {255, 0, 40, 255}, {1, 2, 3, 4}, {255, 0, 40, 4}},
        {"onto grey, alpha 51", 1, 0x1000, {255, 0, 153, 51}, {1, 2, 3, 4}, {173, 122, 153, 4}},
        {"threshold, at it", 1, 0x80, {9, 9, 9, 0x80}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"threshold, above it", 1, 0x80, {9, 9, 9, 0x81}, {1, 2, 3, 4}, {9, 9, 9, 4}},
    };
    for (const STCase& c : cases) {
        // Fresh one-pixel sections for each case keep one result from becoming the next
        // background.
        STSection source({c.source});
        STSection background({c.background});
        EXPECT_TRUE(
            bComposeByBlend(background.hBitmap, 1, 1, source.hBitmap, c.mode, c.parameter, true))
            << c.name;
        EXPECT_EQ(background.At(0), c.expected) << c.name;
    }
}

TEST(PixelComposition, NegativeWidthReadsTheSourceMirrored) {
    STSection source({{255, 0, 0, 255}, {0, 0, 255, 128}});
    // Starting from zero makes a repeated blend visible: red 255 at alpha 128 gives 128 once, but
    // a second pass would raise it to about 192.
    STSection background({{0, 0, 0, 0}, {0, 0, 0, 0}});
    ASSERT_TRUE(BlendStraightAlpha(background.hBitmap, -2, 1, source.hBitmap));
    EXPECT_EQ(background.At(0), (Pixel{0, 0, 128, 128}));  // blended once, from column 1
    EXPECT_EQ(background.At(1), (Pixel{255, 0, 0, 255}));
}

TEST(PixelComposition, UnreadableOrSmallSectionsChangeNothing) {
    STSection source({{255, 255, 255, 255}});
    STSection background({{1, 2, 3, 4}});
    // Both sections are one pixel wide, so a width of 2 has to be refused before the first pixel
    // is written; the check at the end would show a partial blend.
    EXPECT_FALSE(BlendPremultiplied(background.hBitmap, 2, 1, source.hBitmap));
    EXPECT_FALSE(BlendStraightAlpha(background.hBitmap, 1, 1, nullptr));
    EXPECT_FALSE(BlendKeyed(nullptr, 1, 1, source.hBitmap, 0, 0x1000));
    EXPECT_EQ(background.At(0), (Pixel{1, 2, 3, 4}));
}

// 3 x 1 red, green, blue; with a mask plane marking the chosen columns.
CDibData* ThreeColumns(uint8_t maskBits) {
    // Each pixel is B, G, R; three padding bytes fill the colour row to 12 bytes. The one-bit mask
    // row follows at offset 12 with its highest bit leftmost, so 0x80 marks red and 0x40 marks
    // green.
    std::vector<uint8_t> rows = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, maskBits, 0, 0, 0};
    CDibData* data = pMakeDib(3, 1, 24, {}, rows, 12);
    // With maskBits 0 the mask bytes are still in the buffer, but no plane is attached. The caller
    // owns the result and wraps it in a DataPtr.
    if (maskBits != 0) data->SetMaskPlane(12, false);
    return data;
}

TEST(KeyedStretch, OnePixelDestinationSamplesTheMiddle) {
    struct STCase {
        const char* name;
        uint8_t mask;
        STStretchKeys keys;
        char expected;
    };
    // The second-key case uses a first key that matches none of the columns, so only a check of
    // both keys can skip green.
    const STCase cases[] = {
        {"no key", 0, {}, 'G'},
        {"the middle is masked", 0x40, {}, '-'},
        {"another column is masked", 0x80, {}, 'G'},
        {"the middle is the key", 0, {true, RGB(0, 255, 0), false, 0}, '-'},
        {"the middle is the second key", 0, {true, RGB(1, 1, 1), true, RGB(0, 255, 0)}, '-'},
    };
    for (const STCase& c : cases) {
        DataPtr data(ThreeColumns(c.mask));
        // The one-pixel stretch lands at x = 1 of three, so a write to either side would replace a
        // '-' in the result.
        CLetterTarget target(3, 1);
        StretchKeyedDib(target.hDc(), 1, 0, 1, 1, 0, 0, 3, 1, static_cast<const CDibData&>(*data),
                        c.keys);
        EXPECT_EQ(target.Rows(), std::vector<std::string>{std::string("-") + c.expected + "-"})
            << c.name;
    }
}

TEST(KeyedStretch, WiderDestinationKeysEachPixel) {
    DataPtr data(ThreeColumns(0x80));  // red masked
    CLetterTarget target(6, 1);
    STStretchKeys keys;
    keys.bHasKey = true;
    // The key is a COLORREF, with red in the low byte, while the DIB stores blue first; the
    // comparison has to bridge the two orders.
    keys.nKey = RGB(0, 0, 255);  // blue keyed
    StretchKeyedDib(target.hDc(), 0, 0, 6, 1, 0, 0, 3, 1, static_cast<const CDibData&>(*data),
                    keys);
    // Each source column covers two pixels: red is dropped by the mask, green is drawn, and blue
    // is dropped by the key.
    EXPECT_EQ(target.Rows(), std::vector<std::string>{"--GG--"});
}

TEST(KeyedStretch, CornerPixelOfEachDepth) {
    // 8 bits: the top-left pixel (the last row of bottom-up rows) is index 1 of the table.
    DataPtr eight(pMakeDib(1, 2, 8, {0x000000, 0x00FF8040}, {0, 0, 0, 0, 1, 0, 0, 0}, 0));
    EXPECT_EQ(nGetCornerPixelColour(static_cast<const CDibData&>(*eight)), RGB(0xFF, 0x80, 0x40));
    // The left pixel of a 4-bit row is the high half of the byte, so 0x10 means index 1 on the
    // left and index 0 on the right.
    DataPtr four(pMakeDib(2, 1, 4, {0x000000, 0x00112233}, {0x10, 0, 0, 0}, 0));
    EXPECT_EQ(nGetCornerPixelColour(static_cast<const CDibData&>(*four)), RGB(0x11, 0x22, 0x33));
    // At 24 bits there is no table: the first bytes 0, 0, 255 are B, G, R and have to come back as
    // red.
    DataPtr full(ThreeColumns(0));
    EXPECT_EQ(nGetCornerPixelColour(static_cast<const CDibData&>(*full)), RGB(255, 0, 0));
}

}  // namespace
