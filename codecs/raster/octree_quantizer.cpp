/*
 * Builds a palette in two phases: colours are summed into tree leaves, then GetPalette averages
 * the sums into entries. AddColour walks from the root by one bit of each channel per level and,
 * past the leaf limit, calls ReduceOctree to fold children into their parent. Nodes live in one
 * vector and refer to each other by link, freed slots are recycled through m_free, and
 * m_anReducible lists the inner nodes of each level. SetProtectedColour must come before the
 * pixels it is to keep out, since each is tested as it is added.
 */
#include "codecs/raster/octree_quantizer.h"

#include <algorithm>

#include "codecs/dib/packed_dib_layout.h"

// The byte and the place within it follow from x: for 1 bit, x = 10 gives byte 1 and a shift of 5;
// for 4 bits, x = 5 gives the low nibble of byte 2.
uint32_t nGetDibPixelIndex(int32_t x, int32_t y, int32_t bitsPerPixel, uint64_t stride,
                           const uint8_t* bits) {
    const uint8_t* row = bits + uint64_t(y) * stride;
    switch (bitsPerPixel) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4:
            return (x & 1) != 0 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        default:
            return row[x];
    }
}

// The limit stays at 16 or more, so a smaller palette starts from a finer tree and is grouped in
// GetPalette.
COctreeQuantizer::COctreeQuantizer(int32_t colours)
    : m_nLeafLimit(static_cast<uint32_t>(std::max(colours, 16))), m_nColours(colours) {
    m_nodes.reserve(4096);
}

COctreeQuantizer::~COctreeQuantizer() {
    FreeTree();
}

void COctreeQuantizer::FreeTree() {
    m_nodes.clear();
    m_free.clear();
    m_nRoot = kNone;
    m_nLeafCount = 0;
    m_anReducible.fill(kNone);
}

void COctreeQuantizer::SetProtectedColour(uint8_t red, uint8_t green, uint8_t blue) {
    m_bProtect = true;
    m_anProtected[0] = red;
    m_anProtected[1] = green;
    m_anProtected[2] = blue;
}

uint32_t COctreeQuantizer::nNewNode() {
    if (!m_free.empty()) {
        const uint32_t link = m_free.back();
        m_free.pop_back();
        // A recycled slot still holds its old sums, leaf mark and links, so it is reset before
        // reuse.
        Node(link) = COctreeNode{};
        return link;
    }
    m_nodes.emplace_back();
    return static_cast<uint32_t>(m_nodes.size());
}

void COctreeQuantizer::FreeNode(uint32_t node) {
    m_free.push_back(node);
}

void COctreeQuantizer::AddColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    if (m_bProtect && red == m_anProtected[0] && green == m_anProtected[1] &&
        blue == m_anProtected[2]) {
        ++m_nProtectedPixels;
        return;
    }
    // Links, not addresses: a new node may move the node array.
    uint32_t parent = kNone;
    uint32_t branch = 0;
    for (int32_t level = 0;; ++level) {
        uint32_t link = parent == kNone ? m_nRoot : Node(parent).anChildren[branch];
        if (link == kNone) {
            link = nNewNode();
            (parent == kNone ? m_nRoot : Node(parent).anChildren[branch]) = link;
            if (level == kDepth) {
                Node(link).bLeaf = true;
                ++m_nLeafCount;
            } else {
                // An inner node goes to the head of its level's list, where ReduceOctree takes it
                // first.
                Node(link).nNext = m_anReducible[level];
                m_anReducible[level] = link;
            }
        }
        COctreeNode& node = Node(link);
        if (node.bLeaf) {
            ++node.nPixelCount;
            node.anSums[0] += red;
            node.anSums[1] += green;
            node.anSums[2] += blue;
            node.anSums[3] += alpha;
            break;
        }
        // A node at level 8 is always a leaf, so the shift stays within 7 to 0. Red 200, green
        // 100, blue 50 take branch 4 at level 0 (bits 1, 0, 0) and branch 6 at level 1 (bits 1, 1,
        // 0).
        const int shift = 7 - level;
        parent = link;
        branch =
            (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
    }
    // One reduction may not be enough: folding a node with a single child leaves the leaf count
    // unchanged.
    while (m_nLeafCount > m_nLeafLimit)
        ReduceOctree();
}

// Turns an inner node of the deepest occupied level into a leaf. Its children are all leaves, as
// an inner child would stand in a deeper list and be picked first, so their sums can be added and
// their slots freed without a further walk.
void COctreeQuantizer::ReduceOctree() {
    int32_t level = kDepth - 1;
    while (level > 0 && m_anReducible[level] == kNone)
        --level;
    const uint32_t link = m_anReducible[level];
    if (link == kNone) return;
    ++m_nReductions;
    COctreeNode& node = Node(link);
    m_anReducible[level] = node.nNext;
    node.nNext = kNone;
    uint32_t removed = 0;
    for (uint32_t& child : node.anChildren) {
        if (child == kNone) continue;
        const COctreeNode& leaf = Node(child);
        node.nPixelCount += leaf.nPixelCount;
        for (int i = 0; i < 4; ++i)
            node.anSums[i] += leaf.anSums[i];
        FreeNode(child);
        child = kNone;
        ++removed;
    }
    node.bLeaf = true;
    // The parent becomes one leaf in place of those removed: three children lower the count by 2.
    m_nLeafCount = m_nLeafCount + 1 - removed;
}

bool COctreeQuantizer::bAddColors(const uint8_t* dib, uint64_t blockBytes) {
    STPackedDibLayout layout{};
    if (!bReadPackedDibLayout(dib, blockBytes, &layout) ||
        layout.pHeader->biCompression != BI_RGB || !bHasWholeRows(layout, blockBytes))
        return false;
    const int32_t bits = layout.pHeader->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
    const uint8_t* pixels = dib + layout.nPixelOffset;
    const auto width = layout.pHeader->biWidth;
    const auto rows = static_cast<int32_t>(layout.nRows);
    if (bits == 24) {
        for (int32_t y = 0; y < rows; ++y) {
            const uint8_t* pixel = pixels + uint64_t(y) * layout.nStride;
            for (int32_t x = 0; x < width; ++x, pixel += 3)
                AddColour(pixel[2], pixel[1], pixel[0], 0);
        }
        return true;
    }
    const auto* table = reinterpret_cast<const RGBQUAD*>(dib + layout.pHeader->biSize);
    // The table is taken to fill the gap between header and pixels: with a 40-byte header and
    // pixels at offset 1064, (1064 - 40) / 4 = 256 entries.
    const uint64_t entries = (layout.nPixelOffset - layout.pHeader->biSize) / sizeof(RGBQUAD);
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t index = nGetDibPixelIndex(x, y, bits, layout.nStride, pixels);
            const RGBQUAD colour = index < entries ? table[index] : RGBQUAD{};
            AddColour(colour.rgbRed, colour.rgbGreen, colour.rgbBlue, colour.rgbReserved);
        }
    }
    return true;
}

void COctreeQuantizer::CollectOctreeLeaves(uint32_t link, std::vector<CLeaf>* leaves) {
    if (link == kNone) return;
    const COctreeNode& node = Node(link);
    if (node.bLeaf) {
        if (node.nPixelCount != 0)
            leaves->push_back(
                CLeaf{node.nPixelCount,
                      {node.anSums[0], node.anSums[1], node.anSums[2], node.anSums[3]}});
        return;
    }
    for (uint32_t child : node.anChildren)
        CollectOctreeLeaves(child, leaves);
}

uint32_t COctreeQuantizer::GetPalette(RGBQUAD* entries) {
    if (entries == nullptr) return 0;
    const bool protectedEntry = m_nProtectedPixels != 0;
    // The protected colour takes one of the N places.
    const auto places = static_cast<uint32_t>(std::max(m_nColours - (protectedEntry ? 1 : 0), 1));
    // These reductions change the tree itself, and one can remove up to seven leaves, so fewer
    // colours than places may remain.
    if (m_nColours >= 16)
        while (m_nLeafCount > places && m_nRoot != kNone)
            ReduceOctree();
    std::vector<CLeaf> leaves;
    CollectOctreeLeaves(m_nRoot, &leaves);
    const auto average = [](const CLeaf& leaf) {
        const uint64_t count = std::max<uint64_t>(leaf.nCount, 1);
        return RGBQUAD{uint8_t(leaf.anSums[2] / count), uint8_t(leaf.anSums[1] / count),
                       uint8_t(leaf.anSums[0] / count), uint8_t(leaf.anSums[3] / count)};
    };
    uint32_t written = 0;
    const auto count = static_cast<uint32_t>(leaves.size());
    if (m_nColours >= 16 || places >= count) {
        for (const CLeaf& leaf : leaves)
            entries[written++] = average(leaf);
    } else {
        // Groups of leaves in tree order, merged by their counts.
        for (uint32_t i = 0; i < places; ++i) {
            CLeaf group{0, {}};
            // Ten leaves in 4 places form the ranges 0-1, 2-4, 5-6 and 7-9; with more leaves than
            // places no range is empty.
            for (uint32_t at = count * i / places; at < count * (i + 1) / places; ++at) {
                group.nCount += leaves[at].nCount;
                for (int c = 0; c < 4; ++c)
                    group.anSums[c] += leaves[at].anSums[c];
            }
            entries[written++] = average(group);
        }
    }
    if (protectedEntry)
        entries[written++] = RGBQUAD{m_anProtected[2], m_anProtected[1], m_anProtected[0], 0};
    return written;
}
