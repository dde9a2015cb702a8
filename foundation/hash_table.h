// CXHashTable: a chained hash table of {key, value} words (pointer-sized; their meaning
// belongs to the derived class, which supplies hashing and key equality). Each bucket is a
// CXList of pairs. Grows at three entries per bucket; shrinks when fewer entries than buckets
// remain, never below 43 buckets.
#pragma once

#include <cstdint>

#include "foundation/xlist.h"

class CXHashTable {
public:
    explicit CXHashTable(int32_t bucketCount);
    virtual ~CXHashTable();
    CXHashTable(const CXHashTable&) = delete;
    CXHashTable& operator=(const CXHashTable&) = delete;

    virtual uint32_t nHash(uintptr_t key) const = 0;
    // Non-zero when the stored key equals key.
    virtual bool bEqual(uintptr_t storedKey, uintptr_t key) const = 0;

    // Adds the pair without a duplicate check; false when there is no bucket or no memory.
    bool Insert(uintptr_t key, uintptr_t value);
    // Insert, after doubling the buckets (to a prime) once the grow load is reached.
    bool bInsertGrow(uintptr_t key, uintptr_t value);
    // Leaves the bucket's cursor on the entry found.
    bool bFind(uintptr_t key, uintptr_t* value);
    // Removes the entry of key, then shrinks the buckets when the table became sparse.
    bool bRemove(uintptr_t key);
    // Moves every entry to a new array of newCount buckets; all or nothing: false, and the
    // table unchanged, when the new buckets cannot be allocated.
    bool Rehash(int32_t newCount);
    // From bucket position on, takes out the first entry left (the position then names its
    // bucket); false, with the value set to 0, when the table is empty from there on.
    bool PopNext(int32_t& position, uintptr_t* value, uintptr_t* key);

    int32_t nGetCount() const { return m_nCount; }
    int32_t nGetBucketCount() const { return m_nBucketCount; }

private:
    struct Pair {
        uintptr_t key;
        uintptr_t value;
    };
    static CXList* pMakeBuckets(int32_t count);
    static void FreeBuckets(CXList* buckets, int32_t count);
    CXList& Bucket(uintptr_t key) const {
        return m_pBuckets[nHash(key) % static_cast<uint32_t>(m_nBucketCount)];
    }

    int32_t m_nGrowLoad = 3;
    int32_t m_nShrinkLoad = 1;
    int32_t m_nBucketCount = 0;
    CXList* m_pBuckets = nullptr;
    int32_t m_nCount = 0;
};
