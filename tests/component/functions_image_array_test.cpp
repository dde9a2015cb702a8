// Image files and buffers into arrays of pixel values or black-and-white bits (function 1),
// the thresholds behind the bits, and new Image values made from files and buffers (function 2).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "component/functions/black_and_white.h"
#include "foundation/xblob.h"
#include "tests/component/functions_image_support.h"
#include "tests/component/functions_test_destination.h"
#include "tests/component/test_vm_array.h"
#include "vm/vm_value.h"

namespace {

using qx_test::BmpBytes;
using qx_test::DrawingInstance;
using qx_test::PixelFunction;
using qx_test::TempBmpFile;
using qx_test::TestArray;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A 3 x 2 image of distinct colours.
COLORREF Sample(int32_t x, int32_t y) {
    // The channels lie in separate ranges (red 10-12, green 100-101, blue 200-203), so swapped
    // channels or swapped coordinates change the value.
    return RGB(10 + x, 100 + y, 200 + x + y);
}

CXBlob Blob(const std::vector<uint8_t>& bytes) {
    CXBlob blob;
    blob.nAssign(bytes.data(), static_cast<int32_t>(bytes.size()));
    return blob;
}

// Flag bits 1, 2 and 4 select red, green and blue. A COLORREF keeps red in its low byte, so 1 | 4
// gives the mask 0xFF00FF. Channels not asked for read as 0, and flags of 0 still fill the array,
// with six zeros.
TEST(ImageToArray, PixelValuesKeepTheAskedChannels) {
    const TempBmpFile file("array_pixels", BmpBytes(3, 2, Sample));
    struct Case {
        int32_t flags;
        uint32_t mask;
    };
    for (const Case& c :
         {Case{7, 0xFFFFFF}, Case{2, 0x00FF00}, Case{1 | 4, 0xFF00FF}, Case{0, 0}}) {
        TestArray array(1);
        DrawingInstance instance;
        instance->ImageFileToArray(file.Wide().c_str(), &array, c.flags);
        ASSERT_EQ(array.nSize(), 6u) << c.flags;
        // A one-dimensional array is filled row by row: pixel (2, 1) is element 1 * 3 + 2 = 5.
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(array.At(y * 3 + x), Sample(x, y) & c.mask) << c.flags << ": " << x;
        }
    }
}

TEST(ImageToArray, TwoDimensionalArraysAreIndexedByColumnThenRow) {
    const TempBmpFile file("array_columns", BmpBytes(3, 2, Sample));
    TestArray array(2);
    DrawingInstance instance;
    instance->ImageFileToArray(file.Wide().c_str(), &array, 7);
    // The first dimension is the width and the second the height. The image is not square, so
    // exchanged dimensions would fail here before an element is read.
    ASSERT_EQ(array.nCount(0), 3);
    ASSERT_EQ(array.nCount(1), 2);
    EXPECT_EQ(array.At(2, 1), Sample(2, 1));
    EXPECT_EQ(array.At(0, 1), Sample(0, 1));
}

TEST(ImageToArray, GreyValuesFillEveryChannel) {
    auto colour = [](int32_t, int32_t) { return RGB(100, 50, 200); };
    TestArray array(1);
    DrawingInstance instance;
    // Bit 8 asks for grey and 7 selects the three channels that receive it. The source channels
    // differ, so the result depends on the weights.
    instance->ImageBufferToArray(Blob(BmpBytes(2, 2, colour)), &array, 8 | 7);
    ASSERT_EQ(array.nSize(), 4u);
    // trunc(0.59 x 50 + 0.3 x 100 + 0.11 x 200) = 81.
    EXPECT_EQ(array.At(3), 0x515151u);
}

// With 0x4000 the image is scaled to fit 640 x 480 with its ratio kept. 320 x 240 is doubled to
// fill it; 1280 x 480 is limited by its width, halved, and ends at 640 x 240.
TEST(ImageToArray, FitFlagScalesIntoVgaBothWays) {
    struct Case {
        int32_t width, height;
        int64_t expected;
    };
    for (const Case& c : {Case{320, 240, 640 * 480}, Case{1280, 480, 640 * 240}}) {
        const TempBmpFile file(
            "array_vga", BmpBytes(c.width, c.height, [](int32_t, int32_t) { return kWhite; }));
        TestArray array(1);
        DrawingInstance instance;
        instance->ImageFileToArray(file.Wide().c_str(), &array, 0x4000 | 7);
        EXPECT_EQ(static_cast<int64_t>(array.nSize()), c.expected) << c.width;
        // EXPECT_EQ does not stop the test on a mismatch, so an empty array must be kept away from
        // At(0).
        if (array.nSize() > 0) {
            EXPECT_EQ(array.At(0), 0xFFFFFFu);
        }
    }
}

// Words of the bit rows of a width-pixel row.
std::vector<uint32_t> Words(const TestArray& array) {
    std::vector<uint32_t> words;
    // Reads by a single index, so the array must be one-dimensional.
    for (size_t i = 0; i < array.nSize(); ++i)
        words.push_back(array.At(static_cast<int64_t>(i)));
    return words;
}

// Flag 0x2000 packs the pixels into 32-bit words, with a set bit for a dark pixel and the leftmost
// pixel in the lowest bit. Rows start on a new word: 40 pixels need (40 + 31) / 32 = 2 words, so
// ten rows take 20.
TEST(ImageToArray, OneThresholdSetsTheBitsOfDarkPixels) {
    // 40 x 10: dark grey (60) left of x = 20, white from there.
    auto colour = [](int32_t x, int32_t) { return x < 20 ? RGB(60, 60, 60) : kWhite; };
    TestArray array(1);
    DrawingInstance instance;
    instance->ImageBufferToArray(Blob(BmpBytes(40, 10, colour)), &array, 0x2000);
    // Two words a row: bits 0-19 of the first set, the second (pixels 32-39) clear.
    ASSERT_EQ(array.nSize(), 20u);
    for (int32_t y = 0; y < 10; ++y) {
        EXPECT_EQ(array.At(2 * y), 0x000FFFFFu) << y;
        EXPECT_EQ(array.At(2 * y + 1), 0u) << y;
    }
    // A single-coloured image has no dark side to separate, and its white must not be split into
    // set and clear bits.
    TestArray white(1);
    instance->ImageBufferToArray(Blob(BmpBytes(40, 10, [](int32_t, int32_t) { return kWhite; })),
                                 &white, 0x2000);
    ASSERT_EQ(white.nSize(), 20u);
    for (uint32_t word : Words(white))
        EXPECT_EQ(word, 0u);
}

TEST(ImageToArray, AdaptiveThresholdFollowsLocalContrast) {
    // A dark letter-like bar on a light background whose brightness varies across the image:
    // the bar's pixels are darker than their surroundings everywhere.
    auto colour = [](int32_t x, int32_t y) {
        const int32_t paper = 140 + x;  // 140 .. 219
        const bool bar = y >= 30 && y < 34;
        // The bar is 130 darker than the paper in its own column: 10 against 140 at x = 0, 89
        // against 219 at x = 79.
        const int32_t value = bar ? paper - 130 : paper;
        return RGB(value, value, value);
    };
    TestArray array(1);
    DrawingInstance instance;
    instance->ImageBufferToArray(Blob(BmpBytes(80, 64, colour)), &array, 0x1000);
    // 80 pixels need three words a row; the third holds the last 16.
    ASSERT_EQ(array.nSize(), 3u * 64);
    // Finds the word, then the bit within it: (40, 31) is bit 8 of word 31 * 3 + 1 = 94.
    auto bit = [&](int32_t x, int32_t y) { return (array.At(y * 3 + x / 32) >> (x % 32)) & 1; };
    for (int32_t x : {0, 40, 79}) {
        EXPECT_EQ(bit(x, 31), 1u) << "bar at " << x;
        EXPECT_EQ(bit(x, 5), 0u) << "paper at " << x;
        EXPECT_EQ(bit(x, 60), 0u) << "paper at " << x;
    }
}

TEST(ImageToArray, SmallImagesStayWithinTheirPixels) {
    // Smaller than a block and than the 5 x 5 neighbourhood: nothing is read outside.
    for (int32_t size : {1, 3, 9, 20}) {
        // A checkerboard puts full contrast between neighbours even in the smallest sizes that
        // have neighbours.
        auto colour = [](int32_t x, int32_t y) { return (x + y) % 2 ? kBlack : kWhite; };
        for (int32_t flags : {0x1000, 0x2000}) {
            TestArray array(1);
            DrawingInstance instance;
            instance->ImageBufferToArray(Blob(BmpBytes(size, size, colour)), &array, flags);
            // The division comes first: at size 20, (20 + 31) / 32 is 1 word a row, times 20 rows.
            // Multiplying first would give a different count.
            EXPECT_EQ(array.nSize(), static_cast<size_t>((size + 31) / 32 * size)) << size;
        }
    }
}

TEST(ImageToArray, WhatTheArrayCannotHoldIsRefused) {
    const std::vector<uint8_t> bytes = BmpBytes(50, 40, [](int32_t, int32_t) { return kBlack; });
    for (int32_t flags : {7, 0x2000, 0x1000}) {
        // The second argument limits what the array takes. The image needs 50 * 40 = 2000 values
        // for flags 7 and 2 * 40 = 80 words for the bit flags, both far above 10.
        TestArray array(1, 10);
        DrawingInstance instance;
        instance->ImageBufferToArray(Blob(bytes), &array, flags);
        // The refusal must come before the array is touched: no resize is recorded, just the
        // error.
        EXPECT_EQ(array.resizes, 0) << flags;
        EXPECT_EQ(instance->pGetError()->nGetErrorNumber(), 610006u) << flags;
    }
}

TEST(ImageToArray, UnreadableSourcesDoNothing) {
    // One array serves the four calls, so a resize by the missing file, the five stray bytes, the
    // empty buffer or the null path would show in the final count.
    TestArray array(1);
    DrawingInstance instance;
    instance->ImageFileToArray(u"/nonexistent/none.bmp", &array, 7);
    instance->ImageBufferToArray(Blob({1, 2, 3, 4, 5}), &array, 7);
    instance->ImageBufferToArray(CXBlob(), &array, 7);
    instance->ImageFileToArray(nullptr, &array, 7);
    EXPECT_EQ(array.resizes, 0);
}

// ---- The thresholds

TEST(BlackAndWhite, HistogramThresholdSplitsTheTwoPeaks) {
    // White alone at bin 31 gives 21. Peaks at 4 and 28 give 20, nearer the light peak than their
    // midpoint 16, and the small count at bin 10 must not pass for a peak. Peaks at 10 and 12 are
    // too close to separate, and they give 0 like an empty histogram.
    struct Case {
        std::vector<int32_t> histogram;
        int32_t expected;
    };
    std::vector<int32_t> white(33, 0);
    white[31] = 100;
    std::vector<int32_t> twoPeaks(33, 0);
    twoPeaks[4] = 50;
    twoPeaks[28] = 80;
    twoPeaks[10] = 5;
    std::vector<int32_t> close(33, 0);
    close[10] = 40;
    close[12] = 30;
    for (const Case& c : {Case{white, 21}, Case{twoPeaks, 20}, Case{close, 0},
                          Case{std::vector<int32_t>(33, 0), 0}}) {
        EXPECT_EQ(nHistogramThreshold(c.histogram.data(), 33), c.expected);
    }
}

TEST(BlackAndWhite, BlockLevelsUseTheMeanOnlyWhereThereIsContrast) {
    // Two 8 x 8 blocks: the left flat at 100, the right half 0 and half 200.
    std::vector<uint8_t> grey(16 * 8);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 16; ++x)
            grey[y * 16 + x] = x < 8 ? 100 : (y < 4 ? 0 : 200);
    }
    // Holds a pointer into grey, so the vector must stay alive and unresized while the view is
    // used.
    const STGreyImage image{grey.data(), 16, 8};
    // The flat block gets half its value, 100 / 2 = 50, so its own pixels stay above the level.
    // The other block has contrast and gets its mean, (0 + 200) / 2 = 100.
    EXPECT_EQ(pBlockLevels(image, 2, 1), (std::vector<int32_t>{50, 100}));
    std::vector<uint8_t> black(64, 0);
    // Half of 0 would be 0, but a flat black block gets 1, which leaves its pixels below the
    // level.
    EXPECT_EQ(pBlockLevels(STGreyImage{black.data(), 8, 8}, 1, 1), std::vector<int32_t>{1});
}

// ---- New images (function 2)

TEST(NewImage, LoadsFromAFileOrABufferAndIsEmptyWithoutValue) {
    const std::vector<uint8_t> bytes = BmpBytes(3, 2, Sample);
    const TempBmpFile file("new_image", bytes);
    CVMValue name;
    name.SetHeapUnicode(file.Wide().c_str());
    CVMValue buffer;
    ASSERT_EQ(buffer.nSetBuffer(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
    // The same call takes either kind of value: a string is read as a file name, a buffer as the
    // image bytes. Both must give identical pixels.
    for (CVMValue* value : {&name, &buffer}) {
        DrawingInstance instance;
        qx_test::ObjectHold object(instance->pNewImage(value, 0, 0, 0));
        CZEPImage* image = pImageOf(object.get());
        ASSERT_NE(image, nullptr);
        const auto pixels = qx_test::ReadPixels(image);
        ASSERT_EQ(pixels.width, 3);
        ASSERT_EQ(pixels.height, 2);
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(pixels.At(x, y), Sample(x, y));
        }
    }
    DrawingInstance instance;
    qx_test::ObjectHold object(instance->pNewImage(nullptr, 0, 0, 0));
    CZEPImage* image = pImageOf(object.get());
    ASSERT_NE(image, nullptr);
    // No value is not a failure: the caller gets a real Image object that merely has no content.
    EXPECT_FALSE(image->bHasContent());
}

TEST(NewImage, AFailedLoadStillGivesAnImage) {
    CVMValue name;
    name.SetHeapUnicode(u"/nonexistent/missing.bmp");
    DrawingInstance instance;
    qx_test::ObjectHold object(instance->pNewImage(&name, 0, 0, 0));
    CZEPImage* image = pImageOf(object.get());
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->bHasContent());
    // The returned object does not tell a failed load from a request without value; the instance's
    // error does.
    EXPECT_TRUE(instance->pGetError()->bIsError());
}

}  // namespace
