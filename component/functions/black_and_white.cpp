/*
 * Turns grey images into bit images by comparing each pixel with a threshold. The whole-image path
 * counts greys with MiddleHistogram, finds the split with nHistogramThreshold and sets bits with
 * ThresholdAll. The block path computes levels with pBlockLevels, then ThresholdBlocks averages
 * them around each block. Both paths only set bits and never clear them, so the caller must pass a
 * zeroed buffer of words-per-row x height words.
 */
#include "component/functions/black_and_white.h"

#include <algorithm>

namespace {

constexpr int32_t kBlock = 8;
// A grey of 255 falls in bin 31, so the last bin, 32, stays zero.
constexpr int32_t kHistogramBins = 33;
constexpr int32_t kNeighbourhood = 5;
// Blocks whose grey values span less than this are taken as flat.
constexpr int32_t kMinimumContrast = 25;

void SetBit(uint32_t* bits, int64_t wordsPerRow, int64_t x, int64_t y) {
    // With 2 words per row, pixel (35, 2) is bit 3 of word 2 * 2 + 1 = 5.
    bits[y * wordsPerRow + x / 32] |= 1u << (x % 32);
}

// The block's first pixel and extent along one side of `size` pixels.
struct STSpan {
    int32_t nStart;
    int32_t nLength;
};
STSpan BlockSpan(int32_t index, int32_t size) {
    const int32_t length = std::min(kBlock, size);
    // For 20 pixels, block 2 starts at min(16, 12) = 12 and covers 12 to 19, overlapping block 1
    // by four pixels.
    const int64_t start = std::min<int64_t>(int64_t{index} * kBlock, int64_t{size} - length);
    return STSpan{static_cast<int32_t>(std::max<int64_t>(start, 0)), length};
}

// The neighbourhood of `index` on a grid of `count` blocks: [first, last).
STSpan Neighbourhood(int32_t index, int32_t count) {
    const int32_t first =
        std::clamp(index - kNeighbourhood / 2, 0, std::max(count - kNeighbourhood, 0));
    return STSpan{first, std::min(kNeighbourhood, count - first)};
}

void ThresholdBlock(const STGreyImage& image, STSpan xs, STSpan ys, int32_t threshold,
                    uint32_t* bits) {
    const int64_t wordsPerRow = nWordsPerRow(image.nWidth);
    for (int32_t y = ys.nStart; y < ys.nStart + ys.nLength; ++y) {
        for (int32_t x = xs.nStart; x < xs.nStart + xs.nLength; ++x) {
            if (image.nAt(x, y) < threshold) SetBit(bits, wordsPerRow, x, y);
        }
    }
}

}  // namespace

// The answer is a bin index, not a grey value: a bin of MiddleHistogram spans 8 greys, while
// ThresholdAll compares greys.
int32_t nHistogramThreshold(const int32_t* histogram, int32_t count) {
    if (histogram == nullptr || count <= 0) return 0;
    int32_t a = 0;
    for (int32_t i = 1; i < count; ++i) {
        if (histogram[i] > histogram[a]) a = i;
    }
    const int64_t peak = histogram[a];
    // The second peak: the bin weighed most by its distance from the first.
    int32_t c = 0;
    int64_t best = -1;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t distance = i - a;
        // The squared distance keeps the shoulders of the first peak from winning: 50 pixels 2
        // bins away weigh 200, 10 pixels 10 bins away weigh 1000.
        const int64_t weight = int64_t{histogram[i]} * distance * distance;
        if (weight > best) {
            best = weight;
            c = i;
        }
    }
    const int32_t high = std::max(a, c);
    const int32_t low = std::min(a, c);
    // With 33 bins the limit is 2, so the peaks must lie at least 3 bins apart.
    if ((count >> 4) >= high - low) return 0;
    // Adjacent peaks get this far only with fewer than 16 bins, where the limit above is 0; there
    // is no bin between them to search.
    if (low >= high - 1) return high - 1;
    // The deepest valley between them, weighed toward its middle; the highest bin on ties.
    int32_t answer = high - 1;
    best = -1;
    for (int32_t i = high - 1; i > low; --i) {
        const int64_t fromLow = i - low;
        // Over an empty valley between bins 3 and 9, bins 8, 7 and 6 weigh 25, 32 and 27 times the
        // peak, so 7 wins.
        const int64_t weight = (peak - histogram[i]) * (high - i) * fromLow * fromLow;
        if (weight > best) {
            best = weight;
            answer = i;
        }
    }
    return answer;
}

std::vector<int32_t> MiddleHistogram(const STGreyImage& image) {
    std::vector<int32_t> histogram(kHistogramBins, 0);
    const int64_t width = image.nWidth;
    const int64_t height = image.nHeight;
    if (width <= 0 || height <= 0) return histogram;
    for (int64_t fifth = 1; fifth <= 4; ++fifth) {
        // A height of 100 samples rows 20, 40, 60 and 80; under 5 rows, some row is counted more
        // than once.
        const int64_t y = fifth * height / 5;
        for (int64_t x = width / 5; x < 4 * width / 5; ++x)
            ++histogram[image.nAt(x, y) >> 3];
    }
    return histogram;
}

void ThresholdAll(const STGreyImage& image, int32_t threshold, uint32_t* bits) {
    const int64_t wordsPerRow = nWordsPerRow(image.nWidth);
    for (int64_t y = 0; y < image.nHeight; ++y) {
        for (int64_t x = 0; x < image.nWidth; ++x) {
            // The comparison is strict, so a threshold of 0 marks nothing.
            if (image.nAt(x, y) < threshold) SetBit(bits, wordsPerRow, x, y);
        }
    }
}

std::vector<int32_t> pBlockLevels(const STGreyImage& image, int32_t blocksAcross,
                                  int32_t blocksDown) {
    std::vector<int32_t> levels;
    if (image.nWidth <= 0 || image.nHeight <= 0 || blocksAcross <= 0 || blocksDown <= 0)
        return levels;
    levels.reserve(static_cast<size_t>(blocksAcross) * static_cast<size_t>(blocksDown));
    for (int32_t row = 0; row < blocksDown; ++row) {
        const STSpan ys = BlockSpan(row, image.nHeight);
        for (int32_t column = 0; column < blocksAcross; ++column) {
            const STSpan xs = BlockSpan(column, image.nWidth);
            int32_t minimum = 255;
            int32_t maximum = 0;
            int64_t sum = 0;
            for (int32_t y = ys.nStart; y < ys.nStart + ys.nLength; ++y) {
                for (int32_t x = xs.nStart; x < xs.nStart + xs.nLength; ++x) {
                    const int32_t grey = image.nAt(x, y);
                    minimum = std::min(minimum, grey);
                    maximum = std::max(maximum, grey);
                    sum += grey;
                }
            }
            int32_t level = 0;
            if (maximum - minimum >= kMinimumContrast) {
                level = static_cast<int32_t>(sum / (int64_t{xs.nLength} * ys.nLength));
            } else {
                // Halving keeps a flat light block light: greys 200 to 210 give level 100. An
                // all-black block needs 1, because no grey is below 0.
                level = maximum == 0 ? 1 : minimum >> 1;
            }
            levels.push_back(level);
        }
    }
    return levels;
}

void ThresholdBlocks(const STGreyImage& image, int32_t blocksAcross, int32_t blocksDown,
                     const std::vector<int32_t>& levels, uint32_t* bits) {
    // Only the product is checked, so pass the same two counts as to pBlockLevels. To reach every
    // pixel they must round up: 20 pixels need 3 blocks.
    if (levels.size() != static_cast<size_t>(blocksAcross) * static_cast<size_t>(blocksDown))
        return;
    for (int32_t row = 0; row < blocksDown; ++row) {
        const STSpan around = Neighbourhood(row, blocksDown);
        for (int32_t column = 0; column < blocksAcross; ++column) {
            const STSpan across = Neighbourhood(column, blocksAcross);
            int64_t sum = 0;
            for (int32_t j = around.nStart; j < around.nStart + around.nLength; ++j) {
                for (int32_t i = across.nStart; i < across.nStart + across.nLength; ++i)
                    sum += levels[static_cast<size_t>(j) * blocksAcross + i];
            }
            const int32_t threshold =
                static_cast<int32_t>(sum / (int64_t{across.nLength} * around.nLength));
            // Where a moved block overlaps its neighbour, a pixel is tested against both
            // thresholds and is dark if either marks it.
            ThresholdBlock(image, BlockSpan(column, image.nWidth), BlockSpan(row, image.nHeight),
                           threshold, bits);
        }
    }
}
