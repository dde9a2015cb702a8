#include "codecs/effects/dominant_colour.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "codecs/effects/pixel_routines.h"

namespace {

struct CColourCount {
    PackedColour colour;
    int64_t nCount = 0;
};

int32_t nDistanceSquared(PackedColour a, PackedColour b) {
    const int32_t red = a.nRed - b.nRed;
    const int32_t green = a.nGreen - b.nGreen;
    const int32_t blue = a.nBlue - b.nBlue;
    return red * red + green * green + blue * blue;
}

}  // namespace

ColourValue nDominantColourOf(const CPixelBufferView& view) {
    if (!bIsEffectsView(view)) return kColourNotGiven;
    const int32_t rowStep = std::max(1, view.nHeight / 20);
    const int32_t columnStep = std::max(1, view.nWidth / 20);
    // The counts in the order of first occurrence.
    std::vector<CColourCount> counts;
    std::unordered_map<uint32_t, size_t> index;
    for (int32_t row = 0; row < view.nHeight; row += rowStep) {
        for (int32_t column = 0; column < view.nWidth; column += columnStep) {
            const PackedColour pixel = ReadPixel(view, view.pPixelAt(row, column));
            if (pixel.nAlpha < 128) continue;
            const uint32_t key = nWindowsColourOf(pixel).nValue;
            auto [at, inserted] = index.try_emplace(key, counts.size());
            if (inserted) counts.push_back(CColourCount{pixel, 0});
            ++counts[at->second].nCount;
        }
    }
    std::vector<CColourCount> clusters;
    for (const CColourCount& entry : counts) {
        auto cluster = std::find_if(clusters.begin(), clusters.end(), [&](const CColourCount& c) {
            return nDistanceSquared(c.colour, entry.colour) <= 2500;
        });
        if (cluster != clusters.end())
            cluster->nCount += entry.nCount;
        else
            clusters.push_back(entry);
    }
    if (clusters.empty()) return kColourNotGiven;
    std::stable_sort(
        clusters.begin(), clusters.end(),
        [](const CColourCount& a, const CColourCount& b) { return a.nCount > b.nCount; });
    return nWindowsColourOf(clusters.front().colour);
}
