// CColorHashMap: 32-bit colour keys to 32-bit values, chained over a node array with a free
// list, sized from a table of primes (a map at size index i has primes[i] buckets and
// primes[i] / 2 nodes, so it is at most half full). Without removals, iteration yields the
// entries in the order of their insertion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CColorHashMap {
public:
    // Test hook: asked before every allocation of the arrays with its size in bytes; false
    // makes that allocation fail. Null for none.
    using AllocationHook = bool (*)(size_t bytes);
    static void SetAllocationHook(AllocationHook hook);

    CColorHashMap() = default;
    virtual ~CColorHashMap();
    CColorHashMap(const CColorHashMap&) = delete;
    CColorHashMap& operator=(const CColorHashMap&) = delete;

    // The entry's value, or a new entry's, 0. When the table cannot grow: a shared dummy,
    // whose writes are lost (bIsDummy tells it apart).
    uint32_t* pFindOrInsert(uint32_t key);
    static bool bIsDummy(const uint32_t* value);
    // The value, or null.
    uint32_t* pFind(uint32_t key);
    // Adds an entry without looking for an existing one; false when the table cannot grow.
    bool bInsert(uint32_t key, uint32_t value);
    // 1 when found and removed, else 0. Outside an iteration the table may shrink.
    int32_t bRemove(uint32_t key);

    // Iteration in node order: `cursor` starts at 0; each call yields the next entry and
    // answers false past the last. The first step marks an iteration as running (removals do
    // not shrink the table meanwhile) until EndIteration.
    bool bNext(uint32_t* cursor, uint32_t* value, uint32_t* key);
    void EndIteration();

    // Relinks every used node, in node order, at the head of its bucket's chain.
    virtual void Rehash();

    uint32_t nBucketCount() const { return uint32_t(m_buckets.size()); }
    uint32_t nNodeCapacity() const { return uint32_t(m_nodes.size()); }
    uint32_t nCount() const { return m_nCount; }

private:
    // Links are 1-based node indexes, 0 none; a free node's back link is -1.
    struct CNode {
        int32_t nBack;
        uint32_t nNext;
        uint32_t nKey;
        uint32_t nValue;
    };
    static constexpr int32_t kFree = -1;

    CNode& Node(uint32_t link) { return m_nodes[link - 1]; }
    uint32_t nLookup(uint32_t key);
    bool bGrow();
    void Shrink();
    // Both arrays at the new sizes, the used nodes (in order) first and the rest free; false,
    // nothing changed, when an allocation fails.
    bool bResize(int32_t sizeIndex);

    std::vector<CNode> m_nodes;
    std::vector<uint32_t> m_buckets;
    uint32_t m_nCount = 0;
    uint32_t m_nFreeHead = 0;
    int32_t m_nSizeIndex = -1;
    int32_t m_nIterating = 0;
};
