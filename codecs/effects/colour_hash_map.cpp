/*
 * Keeps a chained hash table in two arrays: buckets holding the link of their first node, and
 * nodes that sit either in a bucket's chain or in the free list. Inserting takes a node from the
 * free list and grows the table when that list is empty; removing gives the node back and may
 * shrink it. Either resize replaces both arrays, so value pointers handed out earlier must not be
 * used afterwards.
 */
#include "codecs/effects/colour_hash_map.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

// Must stay ascending, as shrinking takes the first size that fits. Half of the last one,
// 2147483645, still fits the signed back link.
constexpr uint32_t kPrimes[] = {17,        53,        97,         193,        389,       769,
                                1543,      3079,      6151,       12289,      24593,     49157,
                                98317,     196613,    393241,     786433,     1572869,   3145739,
                                6291469,   12582917,  25165843,   50331653,   100663319, 201326611,
                                402653189, 805306457, 1610612741, 3221225473, 4294967291};
constexpr int32_t kPrimeCount = static_cast<int32_t>(std::size(kPrimes));

CColorHashMap::AllocationHook g_allocationHook = nullptr;
uint32_t g_dummy = 0;

bool bMayAllocate(size_t bytes) {
    return g_allocationHook == nullptr || g_allocationHook(bytes);
}

}  // namespace

void CColorHashMap::SetAllocationHook(AllocationHook hook) {
    g_allocationHook = hook;
}

CColorHashMap::~CColorHashMap() = default;

bool CColorHashMap::bIsDummy(const uint32_t* value) {
    return value == &g_dummy;
}

uint32_t CColorHashMap::nLookup(uint32_t key) {
    // A new map has no buckets, and the remainder below would divide by zero.
    if (m_buckets.empty()) return 0;
    uint32_t link = m_buckets[key % m_buckets.size()];
    while (link != 0 && Node(link).nKey != key)
        link = Node(link).nNext;
    return link;
}

uint32_t* CColorHashMap::pFind(uint32_t key) {
    const uint32_t link = nLookup(key);
    return link != 0 ? &Node(link).nValue : nullptr;
}

uint32_t* CColorHashMap::pFindOrInsert(uint32_t key) {
    if (uint32_t* value = pFind(key)) return value;
    if (!bInsert(key, 0)) {
        // Cleared each time it is handed out, so that a value written through an earlier dummy
        // does not show up as a new entry's.
        g_dummy = 0;
        return &g_dummy;
    }
    // The new entry heads its chain.
    return &Node(m_buckets[key % m_buckets.size()]).nValue;
}

bool CColorHashMap::bInsert(uint32_t key, uint32_t value) {
    // Growing has to come before the node and bucket are looked up, since it replaces both arrays.
    // The first insertion makes 17 buckets and 8 nodes, the ninth 53 and 26.
    if (m_nFreeHead == 0 && !bGrow()) return false;
    const uint32_t link = m_nFreeHead;
    CNode& node = Node(link);
    m_nFreeHead = node.nNext;
    uint32_t& first = m_buckets[key % m_buckets.size()];
    node = CNode{0, first, key, value};
    if (first != 0) Node(first).nBack = static_cast<int32_t>(link);
    first = link;
    ++m_nCount;
    return true;
}

int32_t CColorHashMap::bRemove(uint32_t key) {
    const uint32_t link = nLookup(key);
    if (link == 0) return 0;
    CNode& node = Node(link);
    // A back link of 0 means the node heads its chain, so the bucket itself must be redirected.
    if (node.nBack == 0)
        m_buckets[key % m_buckets.size()] = node.nNext;
    else
        Node(uint32_t(node.nBack)).nNext = node.nNext;
    if (node.nNext != 0) Node(node.nNext).nBack = node.nBack;
    node.nBack = kFree;
    node.nNext = m_nFreeHead;
    m_nFreeHead = link;
    --m_nCount;
    // Waits until the next smaller size would be about half full, which keeps the table from
    // flipping between two sizes: with 53 buckets, it shrinks when 3 entries are left.
    if (m_nIterating == 0 && m_nSizeIndex >= 1 && m_nCount < kPrimes[m_nSizeIndex - 1] / 4)
        Shrink();
    return 1;
}

bool CColorHashMap::bNext(uint32_t* cursor, uint32_t* value, uint32_t* key) {
    // Every call with the cursor at 0 counts as a new iteration, and reaching the end does not
    // undo that; EndIteration must follow. Growth keeps the cursor valid, because it happens only
    // with all nodes in use and so leaves their indexes alone, whereas shrinking could move them.
    if (*cursor == 0) ++m_nIterating;
    while (*cursor < m_nodes.size()) {
        const CNode& node = m_nodes[(*cursor)++];
        if (node.nBack == kFree) continue;
        *value = node.nValue;
        *key = node.nKey;
        return true;
    }
    return false;
}

void CColorHashMap::EndIteration() {
    if (m_nIterating > 0) --m_nIterating;
}

void CColorHashMap::Rehash() {
    std::fill(m_buckets.begin(), m_buckets.end(), 0u);
    for (uint32_t link = 1; link <= m_nodes.size(); ++link) {
        CNode& node = Node(link);
        // Free nodes are skipped because their next link holds the free list.
        if (node.nBack == kFree) continue;
        uint32_t& first = m_buckets[node.nKey % m_buckets.size()];
        node.nBack = 0;
        node.nNext = first;
        if (first != 0) Node(first).nBack = static_cast<int32_t>(link);
        first = link;
    }
}

bool CColorHashMap::bResize(int32_t sizeIndex) {
    const uint32_t buckets = kPrimes[sizeIndex];
    const uint32_t nodes = buckets / 2;
    if (nodes < m_nCount) return false;
    std::vector<CNode> newNodes;
    std::vector<uint32_t> newBuckets;
    try {
        if (!bMayAllocate(size_t{nodes} * sizeof(CNode))) return false;
        newNodes.resize(nodes);
        if (!bMayAllocate(size_t{buckets} * sizeof(uint32_t))) return false;
        newBuckets.resize(buckets);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Nothing in the map has changed up to here, so a failed allocation leaves it whole. The
    // copied nodes carry stale links until Rehash rebuilds the chains.
    uint32_t used = 0;
    for (const CNode& node : m_nodes)
        if (node.nBack != kFree) newNodes[used++] = node;
    // The rest free, in index order.
    for (uint32_t i = used; i < nodes; ++i)
        newNodes[i] = CNode{kFree, i + 2 <= nodes ? i + 2 : 0, 0, 0};
    // Links count from 1, so the first free node, at index `used`, has link used + 1: going from 8
    // full nodes to 26 gives 9.
    m_nFreeHead = used < nodes ? used + 1 : 0;
    m_nodes.swap(newNodes);
    m_buckets.swap(newBuckets);
    m_nSizeIndex = sizeIndex;
    Rehash();
    return true;
}

bool CColorHashMap::bGrow() {
    // Past the last prime the table stays as it is.
    return m_nSizeIndex + 1 < kPrimeCount && bResize(m_nSizeIndex + 1);
}

void CColorHashMap::Shrink() {
    int32_t index = 0;
    while (index < m_nSizeIndex && kPrimes[index] / 2 < m_nCount)
        ++index;
    // The result is ignored: if the smaller arrays cannot be had, the map carries on with the
    // present ones.
    if (index < m_nSizeIndex) bResize(index);
}
