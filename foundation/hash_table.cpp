/*
 * Spreads pairs over an array of lists, choosing the list by the derived class's hash modulo the
 * bucket count. Removal builds on lookup: bFind leaves the list cursor on the match and bRemove
 * deletes at that cursor, so nothing may move it in between. The load is tested before a growing
 * insertion and after a removal, and both resize through Rehash, which swaps the new array in
 * last. A table without buckets is a valid state in which lookups and plain insertions simply
 * fail.
 */
#include "foundation/hash_table.h"

#include <limits>
#include <new>

#include "foundation/module_heap.h"
#include "foundation/prime.h"

namespace {
constexpr int32_t kMinShrunkBuckets = 43;

// The first number at or above n that trial division finds prime.
uint32_t nPrimeAtOrAbove(uint32_t n) {
    while (!bIsPrime(n) && n < std::numeric_limits<uint32_t>::max())
        ++n;
    return n;
}
}  // namespace

CXList* CXHashTable::pMakeBuckets(int32_t count) {
    void* block = qx::heap::Alloc(sizeof(CXList) * static_cast<size_t>(count));
    if (!block) return nullptr;
    auto* buckets = static_cast<CXList*>(block);
    for (int32_t i = 0; i < count; ++i)
        new (&buckets[i]) CXList(2 * sizeof(uintptr_t));
    return buckets;
}

void CXHashTable::FreeBuckets(CXList* buckets, int32_t count) {
    if (!buckets) return;
    for (int32_t i = 0; i < count; ++i)
        buckets[i].~CXList();
    qx::heap::Free(buckets);
}

CXHashTable::CXHashTable(int32_t bucketCount) {
    if (bucketCount > 0) {
        m_pBuckets = pMakeBuckets(bucketCount);
        if (m_pBuckets) m_nBucketCount = bucketCount;
    }
}

CXHashTable::~CXHashTable() {
    FreeBuckets(m_pBuckets, m_nBucketCount);
}

bool CXHashTable::Insert(uintptr_t key, uintptr_t value) {
    if (m_nBucketCount == 0) return false;
    const Pair pair{key, value};
    if (!Bucket(key).pInsert(&pair)) return false;
    ++m_nCount;
    return true;
}

bool CXHashTable::bInsertGrow(uintptr_t key, uintptr_t value) {
    // The 64-bit product cannot overflow. With 43 buckets and 129 entries, 129 >= 3 * 43 holds and
    // the table goes to 89, the first prime from 86 up. A table without buckets passes too (0 >=
    // 0) and gets its first 2 here.
    if (static_cast<int64_t>(m_nCount) >= static_cast<int64_t>(m_nGrowLoad) * m_nBucketCount) {
        const uint32_t doubled = static_cast<uint32_t>(m_nBucketCount) * 2u;
        const uint32_t target = nPrimeAtOrAbove(doubled < 2 ? 2 : doubled);
        // A failed growth only makes the chains longer.
        if (target <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
            Rehash(static_cast<int32_t>(target));
    }
    return Insert(key, value);
}

bool CXHashTable::bFind(uintptr_t key, uintptr_t* value) {
    if (m_nBucketCount == 0) return false;
    CXList& bucket = Bucket(key);
    for (auto* pair = static_cast<Pair*>(bucket.pMoveFirst()); pair;
         pair = static_cast<Pair*>(bucket.pMoveNext())) {
        if (bEqual(pair->key, key)) {
            if (value) *value = pair->value;
            return true;
        }
    }
    return false;
}

bool CXHashTable::bRemove(uintptr_t key) {
    if (!bFind(key, nullptr)) return false;
    Bucket(key).RemoveCurrent();
    --m_nCount;
    // With 89 buckets and 88 entries left the target is 47, the first prime from 44 up. At 43
    // buckets the target is 43 again and Rehash returns at once.
    if (static_cast<int64_t>(m_nCount) < static_cast<int64_t>(m_nShrinkLoad) * m_nBucketCount) {
        uint32_t target = nPrimeAtOrAbove(static_cast<uint32_t>(m_nBucketCount) / 2u);
        if (target < kMinShrunkBuckets) target = kMinShrunkBuckets;
        // The entry is gone whatever the shrink does.
        Rehash(static_cast<int32_t>(target));
    }
    return true;
}

bool CXHashTable::Rehash(int32_t newCount) {
    if (newCount <= 0 || newCount == m_nBucketCount) return true;
    CXList* fresh = pMakeBuckets(newCount);
    if (!fresh) return false;
    for (int32_t i = 0; i < m_nBucketCount; ++i) {
        CXList& old = m_pBuckets[i];
        // Each pass must take the head pair out of the old list, because the loop ends only once
        // that list is empty.
        while (auto* pair = static_cast<Pair*>(old.pGetFirst())) {
            CXList& target = fresh[nHash(pair->key) % static_cast<uint32_t>(newCount)];
            old.bMoveFirstTo(target);
        }
    }
    FreeBuckets(m_pBuckets, m_nBucketCount);
    m_pBuckets = fresh;
    m_nBucketCount = newCount;
    return true;
}

bool CXHashTable::PopNext(int32_t& position, uintptr_t* value, uintptr_t* key) {
    if (value) *value = 0;
    for (int32_t i = position < 0 ? 0 : position; i < m_nBucketCount; ++i) {
        CXList& bucket = m_pBuckets[i];
        auto* pair = static_cast<Pair*>(bucket.pMoveFirst());
        if (!pair) continue;
        if (value) *value = pair->value;
        if (key) *key = pair->key;
        // No shrink follows, so positions stay valid between calls; the position stays on this
        // bucket because it may hold more pairs.
        bucket.RemoveCurrent();
        --m_nCount;
        position = i;
        return true;
    }
    return false;
}
