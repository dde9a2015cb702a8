// Black-and-white bit images of grey images: one threshold for the whole image, chosen from a
// histogram of its middle, or a threshold per 8 x 8 block from the levels of the blocks around
// it. Bits are rows of ((width + 31) / 32) 32-bit words; bit (x mod 32) of word
// y x words-per-row + x / 32 is set for a dark pixel (grey below the threshold).
#pragma once

#include <cstdint>
#include <vector>

// A width x height table of grey values, rows top first.
struct STGreyImage {
    const uint8_t* pGrey = nullptr;
    int32_t nWidth = 0;
    int32_t nHeight = 0;

    uint8_t nAt(int64_t x, int64_t y) const { return pGrey[y * nWidth + x]; }
};

// The grey value of a pixel for the bit images.
inline uint8_t nBitGrey(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint8_t>((306u * red + 601u * green + 117u * blue + 512u) >> 10);
}

inline int64_t nWordsPerRow(int32_t width) {
    return (int64_t{width} + 31) / 32;
}

// The bin that splits the histogram's two main peaks, 0 when they lie too close together.
int32_t nHistogramThreshold(const int32_t* histogram, int32_t count);
// The 33-bin histogram (grey >> 3) of the rows at 1/5 .. 4/5 of the height, across the middle
// three fifths of the width.
std::vector<int32_t> MiddleHistogram(const STGreyImage& image);
// Sets the bit of every pixel whose grey value is below the threshold.
void ThresholdAll(const STGreyImage& image, int32_t threshold, uint32_t* bits);

// The level of every 8 x 8 block, row after row: the mean of a block of enough contrast, else
// half its darkest value (1 for an all-black block). Blocks that would pass the right or bottom
// edge are moved back inside; images smaller than a block use what they have.
std::vector<int32_t> pBlockLevels(const STGreyImage& image, int32_t blocksAcross,
                                  int32_t blocksDown);
// Each block's pixels against the mean level of the 5 x 5 blocks around it (the neighbourhood
// moved to stay on the grid; grids narrower than 5 use what they have).
void ThresholdBlocks(const STGreyImage& image, int32_t blocksAcross, int32_t blocksDown,
                     const std::vector<int32_t>& levels, uint32_t* bits);
