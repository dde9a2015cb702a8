// COctreeQuantizer: a palette of at most N colours for a packed DIB, from an octree of depth
// 8 whose nodes are merged, deepest and newest first, whenever it holds more than
// max(N, 16) leaves.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/win32/gdi_types.h"

class COctreeQuantizer {
public:
    static constexpr int32_t kDepth = 8;

    explicit COctreeQuantizer(int32_t colours);
    virtual ~COctreeQuantizer();
    COctreeQuantizer(const COctreeQuantizer&) = delete;
    COctreeQuantizer& operator=(const COctreeQuantizer&) = delete;

    // Pixels of this RGB colour are kept out of the tree and get an exact entry of their own
    // in the palette, which then holds at most N - 1 colours besides.
    void SetProtectedColour(uint8_t red, uint8_t green, uint8_t blue);
    // Adds every pixel of a packed DIB (header, colour table, rows) of 1, 4, 8 or 24 bits,
    // uncompressed. False, nothing added, for another depth or a block shorter than its
    // layout. Indexes past the colour table count as black.
    bool bAddColors(const uint8_t* dib, uint64_t blockBytes);
    // Adds one colour (alpha as given).
    void AddColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    // Writes the palette into `entries` (256, the unused ones left as they are); answers the
    // number of colours written.
    uint32_t GetPalette(RGBQUAD* entries);
    void FreeTree();

    uint32_t nLeafCount() const { return m_nLeafCount; }
    // How many reductions ran: for tests of when merging starts.
    uint64_t nReductions() const { return m_nReductions; }

private:
    static constexpr uint32_t kNone = 0;  // node links are 1-based
    struct COctreeNode {
        bool bLeaf = false;
        uint32_t nPixelCount = 0;
        // Wider than 32 bits: a colour sum of a large image would wrap.
        uint64_t anSums[4] = {};  // red, green, blue, alpha
        std::array<uint32_t, 8> anChildren{};
        uint32_t nNext = kNone;  // in the reducible list of its level
    };
    struct CLeaf {
        uint32_t nCount;
        uint64_t anSums[4];
    };

    uint32_t nNewNode();
    void FreeNode(uint32_t node);
    COctreeNode& Node(uint32_t link) { return m_nodes[link - 1]; }
    void ReduceOctree();
    void CollectOctreeLeaves(uint32_t node, std::vector<CLeaf>* leaves);

    std::vector<COctreeNode> m_nodes;
    std::vector<uint32_t> m_free;
    uint32_t m_nRoot = kNone;
    uint32_t m_nLeafCount = 0;
    std::array<uint32_t, kDepth + 1> m_anReducible{};
    uint32_t m_nLeafLimit;
    int32_t m_nColours;
    bool m_bProtect = false;
    uint8_t m_anProtected[3] = {};
    uint64_t m_nProtectedPixels = 0;
    uint64_t m_nReductions = 0;
};

// The palette index of pixel (x, row y in memory) of 1-, 4- or 8-bit rows: the high nibble
// first for 4 bits, the most significant bit first for 1 bit. No range check.
uint32_t nGetDibPixelIndex(int32_t x, int32_t y, int32_t bitsPerPixel, uint64_t stride,
                           const uint8_t* bits);
