// CNinePartDesc: how a picture is drawn as a resizable frame: four margins cut it into a 3 x 3
// grid (parts 1 to 9 row by row from the top left); the corners keep their size, the edges and
// the centre are stretched or tiled. Other modules fill it, so its layout is fixed (88 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

class CNinePartDesc {
public:
    static constexpr uint32_t kScalesGiven = 0x80000000;

    int32_t nLeft = 0;  // picture pixels: width of parts 1, 4, 7
    int32_t nRight = 0;
    int32_t nTop = 0;
    int32_t nBottom = 0;
    int32_t bTileTopBottom = 0;                        // parts 2 and 8
    int32_t bTileLeftRight = 0;                        // parts 4 and 6
    int32_t bTileCentre = 0;                           // part 5
    int32_t abParts[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};  // 0: the part is not drawn
    int32_t nReserved = 0;
    uint32_t nFlags = 0;
    double dScaleX = 1.0;  // of the margins, with kScalesGiven
    double dScaleY = 1.0;
};
static_assert(sizeof(CNinePartDesc) == 88);
static_assert(offsetof(CNinePartDesc, nFlags) == 68 && offsetof(CNinePartDesc, dScaleX) == 72);
