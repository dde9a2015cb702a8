// CXHashMap: an open hash map of {key, value} words (pointer-sized; the map owns neither)
// with caller-given compare and hash callbacks. All nodes live in one array addressed by
// 1-based indices and are reused through a free list; sizes follow the shared prime table.
// Not locked.
#pragma once

#include <cstdint>

// 0 when key and the stored key are equal.
using HashMapCompareFn = int32_t (*)(uintptr_t key, uintptr_t storedKey);
using HashMapHashFn = uint32_t (*)(uintptr_t key);

class CXHashMap {
public:
    // No arrays yet: Init (7, false) makes the usual 17 buckets and 8 nodes, and the first
    // insertion into a map without arrays does the same. The callbacks default to word
    // equality and a fold of the word.
    CXHashMap();
    virtual ~CXHashMap();
    CXHashMap(const CXHashMap&) = delete;
    CXHashMap& operator=(const CXHashMap&) = delete;

    virtual void SetCompare(HashMapCompareFn compare);
    virtual void SetHash(HashMapHashFn hash);
    virtual int32_t nGetCount() const;
    // No duplicate check: the later of two equal keys is found first.
    virtual bool bInsert(uintptr_t key, uintptr_t value);
    // True once the entry is removed, even when the shrink that may follow cannot be made.
    virtual bool bRemove(uintptr_t key, uintptr_t* value, uintptr_t* storedKey);
    virtual bool bFind(uintptr_t key, uintptr_t* value, uintptr_t* storedKey) const;
    // Iteration in node order from position 0 (which opens an iteration); removal on the way
    // never shrinks. False at the end, which closes the iteration.
    virtual bool bNext(int32_t& position, bool remove, uintptr_t* value, uintptr_t* key);
    // Closes an iteration that stops before the end.
    virtual void EndIteration();
    virtual uintptr_t pLookup(uintptr_t key) const;
    // Growth and shrink are all or nothing: on failure the map is left as it was.
    virtual bool bGrow();
    virtual bool bShrink();
    virtual void Rehash();
    virtual void Compact(int32_t newNodeCapacity);
    virtual HashMapCompareFn pGetCompare() const;
    virtual HashMapHashFn pGetHash() const;
    virtual bool Reset(int32_t capacity);
    virtual bool bSetValueAt(int32_t nodeIndex, uintptr_t value, uintptr_t* oldValue);
    virtual bool bSetKeyAt(int32_t nodeIndex, uintptr_t key, uintptr_t* oldKey);

    // From the current size up, the first prime whose half holds capacity. With discard the
    // map is emptied and starts again from the smallest size.
    bool Init(int32_t capacity, bool discard);

    uint32_t nGetBucketCount() const { return m_nBucketCount; }
    int32_t nGetNodeCapacity() const { return m_nNodeCapacity; }
    int32_t nGetIterationDepth() const { return m_nIterationDepth; }
    int32_t nGetPrimeIndex() const { return m_nPrimeIndex; }

private:
    struct Node {
        uintptr_t key;
        uintptr_t value;
        int32_t previous;  // 1-based index in the chain, 0 = head; -1 = free node
        int32_t next;      // 1-based, 0 = none (the free list is chained here too)
    };
    uint32_t nBucketOf(uintptr_t key) const { return m_pfnHash(key) % m_nBucketCount; }
    int32_t nFindNode(uintptr_t key) const;
    void UnlinkNode(int32_t nodeIndex);
    void FreeArrays();

    Node* m_pNodes = nullptr;
    int32_t m_nNodeCapacity = 0;
    int32_t m_nFreeHead = 0;
    int32_t* m_pBuckets = nullptr;
    uint32_t m_nBucketCount = 0;
    int32_t m_nCount = 0;
    int32_t m_nIterationDepth = 0;
    HashMapCompareFn m_pfnCompare;
    HashMapHashFn m_pfnHash;
    int32_t m_nPrimeIndex = 0;
};
