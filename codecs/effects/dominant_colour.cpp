/*
 * Finds the main colour in two stages. A coarse grid of pixels is counted by exact colour in a
 * hash map, then the distinct colours are merged greedily into clusters that carry the summed
 * counts. The cluster with the highest count supplies its founding colour, so the answer is a
 * colour that was really sampled, not an average.
 */
#include "codecs/effects/dominant_colour.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codecs/effects/colour_hash_map.h"
#include "codecs/effects/pixel_routines.h"

namespace {

struct CColourCount {
    uint32_t nColour;  // a Windows colour
    int64_t nCount = 0;
};

int32_t nDistanceSquared(uint32_t a, uint32_t b) {
    int32_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t d = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

}  // namespace

ColourValue nDominantColourOf(const CPixelBufferView& view) {
    if (!bIsEffectsView(view)) return kColourNotGiven;
    // The division truncates, so the grid varies: a height of 100 steps by 5 and gives 20 rows, a
    // height of 39 steps by 1 and gives 39.
    const int32_t rowStep = std::max(1, view.nHeight / 20);
    const int32_t columnStep = std::max(1, view.nWidth / 20);
    CColorHashMap counts;
    for (int32_t row = 0; row < view.nHeight; row += rowStep) {
        for (int32_t column = 0; column < view.nWidth; column += columnStep) {
            const PackedColour pixel = ReadPixel(view, view.pPixelAt(row, column));
            if (pixel.nAlpha < 128) continue;
            uint32_t* count = counts.pFindOrInsert(nWindowsColourOf(pixel).nValue);
            // A count that cannot be kept would found a wrong answer.
            if (CColorHashMap::bIsDummy(count)) return kColourNotGiven;
            ++*count;
        }
    }
    // The map's node order is the order of first occurrence.
    std::vector<CColourCount> clusters;
    uint32_t cursor = 0, count = 0, colour = 0;
    while (counts.bNext(&cursor, &count, &colour)) {
        // Distance is measured to the founder, so a cluster does not drift as it grows. The limit
        // 2500 is 50 squared: a difference of 50 in one channel still joins.
        auto cluster = std::find_if(clusters.begin(), clusters.end(), [&](const CColourCount& c) {
            return nDistanceSquared(c.nColour, colour) <= 2500;
        });
        if (cluster != clusters.end())
            cluster->nCount += count;
        else
            clusters.push_back(CColourCount{colour, count});
    }
    counts.EndIteration();
    if (clusters.empty()) return kColourNotGiven;
    std::stable_sort(
        clusters.begin(), clusters.end(),
        [](const CColourCount& a, const CColourCount& b) { return a.nCount > b.nCount; });
    return ColourValue{clusters.front().nColour};
}
