/*
 * Maps word-sized keys to word-sized values with chained buckets whose nodes all live in one
 * array. Links are 1-based node indices with 0 as the end, so the array can be reallocated without
 * repairing them. A node's previous is -1 while it is free, 0 at the head of a chain and otherwise
 * the index before it; free nodes are strung through next from m_nFreeHead. The bucket count is a
 * prime from a table and the node count is half of it, so growing and shrinking move along that
 * table and then rebuild the chains with Rehash.
 */
#include "foundation/hash_map.h"

#include <cstring>

#include "foundation/hash_primes.h"
#include "foundation/module_heap.h"

namespace {
// A compare function answers 0 for equal keys. Keys it calls equal must also hash alike, or
// nFindNode searches the wrong chain.
int32_t nCompareWords(uintptr_t key, uintptr_t storedKey) {
    return key == storedKey ? 0 : 1;
}

uint32_t nHashWord(uintptr_t key) {
    const uint64_t word = key;
    // Folds the upper half into the lower: 0x0000000100000002 gives 3. The 64-bit copy keeps the
    // shift by 32 valid where uintptr_t has 32 bits.
    return static_cast<uint32_t>(word ^ (word >> 32));
}

int32_t nHalf(int32_t primeIndex) {
    // A prime of 17 would allow 8 nodes.
    return static_cast<int32_t>(gnHashPrimes[primeIndex] / 2u);
}
}  // namespace

CXHashMap::CXHashMap() : m_pfnCompare(nCompareWords), m_pfnHash(nHashWord) {}

CXHashMap::~CXHashMap() {
    FreeArrays();
}

void CXHashMap::FreeArrays() {
    qx::heap::Free(m_pNodes);
    qx::heap::Free(m_pBuckets);
    m_pNodes = nullptr;
    m_pBuckets = nullptr;
    m_nNodeCapacity = 0;
    m_nFreeHead = 0;
    m_nBucketCount = 0;
    m_nCount = 0;
}

// Success always leaves an empty map, whatever discard says. With discard the old arrays go first
// and the search starts at the smallest prime, so a failure loses the entries; without it the size
// never drops below the current prime and a failure changes nothing.
bool CXHashMap::Init(int32_t capacity, bool discard) {
    if (discard) {
        FreeArrays();
        m_nPrimeIndex = 0;
    }
    int32_t index = m_nPrimeIndex < 0 ? 0 : m_nPrimeIndex;
    while (index < kHashPrimeCount && nHalf(index) < capacity)
        ++index;
    if (index >= kHashPrimeCount) return false;
    const uint32_t prime = gnHashPrimes[index];
    const int32_t nodeCount = nHalf(index);
    auto* nodes =
        static_cast<Node*>(qx::heap::Alloc(sizeof(Node) * static_cast<size_t>(nodeCount)));
    if (!nodes) return false;
    auto* buckets = static_cast<int32_t*>(qx::heap::Alloc(sizeof(int32_t) * prime));
    if (!buckets) {
        qx::heap::Free(nodes);
        return false;
    }
    for (int32_t i = 0; i < nodeCount; ++i) {
        nodes[i].key = nodes[i].value = 0;
        nodes[i].previous = -1;
        // Slot i has index i + 1, so its successor is i + 2: three nodes get the links 2, 3 and 0.
        nodes[i].next = i + 1 < nodeCount ? i + 2 : 0;
    }
    std::memset(buckets, 0, sizeof(int32_t) * prime);
    FreeArrays();
    m_pNodes = nodes;
    m_nNodeCapacity = nodeCount;
    m_nFreeHead = 1;
    m_pBuckets = buckets;
    m_nBucketCount = prime;
    m_nPrimeIndex = index;
    return true;
}

void CXHashMap::SetCompare(HashMapCompareFn compare) {
    m_pfnCompare = compare ? compare : nCompareWords;
}

void CXHashMap::SetHash(HashMapHashFn hash) {
    if (hash == m_pfnHash) return;
    m_pfnHash = hash ? hash : nHashWord;
    // Entries already stored must stay reachable under the new hash.
    if (m_pBuckets) Rehash();
}

int32_t CXHashMap::nGetCount() const {
    return m_nCount;
}
HashMapCompareFn CXHashMap::pGetCompare() const {
    return m_pfnCompare;
}
HashMapHashFn CXHashMap::pGetHash() const {
    return m_pfnHash;
}

// Does not look for an existing key: a repeated key gets a second node at the chain's head, which
// hides the older one until it is removed or a rehash reorders the chain.
bool CXHashMap::bInsert(uintptr_t key, uintptr_t value) {
    if (m_nFreeHead == 0 && !bGrow()) return false;
    const int32_t index = m_nFreeHead;
    // Taken only after bGrow, which may have moved the node array.
    Node& node = m_pNodes[index - 1];
    m_nFreeHead = node.next;
    node.key = key;
    node.value = value;
    const uint32_t bucket = nBucketOf(key);
    node.previous = 0;
    node.next = m_pBuckets[bucket];
    if (node.next) m_pNodes[node.next - 1].previous = index;
    m_pBuckets[bucket] = index;
    ++m_nCount;
    return true;
}

int32_t CXHashMap::nFindNode(uintptr_t key) const {
    if (m_nCount == 0 || !m_pBuckets) return 0;
    for (int32_t index = m_pBuckets[nBucketOf(key)]; index != 0; index = m_pNodes[index - 1].next)
        if (m_pfnCompare(key, m_pNodes[index - 1].key) == 0) return index;
    return 0;
}

bool CXHashMap::bFind(uintptr_t key, uintptr_t* value, uintptr_t* storedKey) const {
    const int32_t index = nFindNode(key);
    if (index == 0) return false;
    if (value) *value = m_pNodes[index - 1].value;
    if (storedKey) *storedKey = m_pNodes[index - 1].key;
    return true;
}

// Answers 0 for a missing key, the same as for a stored 0; bFind tells the two apart.
uintptr_t CXHashMap::pLookup(uintptr_t key) const {
    const int32_t index = nFindNode(key);
    return index == 0 ? 0 : m_pNodes[index - 1].value;
}

// The node must be in use: a previous of -1 would be taken for a link. The chain is mended before
// next is reused for the free list.
void CXHashMap::UnlinkNode(int32_t index) {
    Node& node = m_pNodes[index - 1];
    if (node.previous) {
        m_pNodes[node.previous - 1].next = node.next;
    } else {
        uint32_t bucket = nBucketOf(node.key);
        // bSetKeyAt may have given a chain head a key of another bucket.
        if (m_pBuckets[bucket] != index)
            for (bucket = 0; bucket < m_nBucketCount && m_pBuckets[bucket] != index; ++bucket) {
            }
        if (bucket < m_nBucketCount) m_pBuckets[bucket] = node.next;
    }
    if (node.next) m_pNodes[node.next - 1].previous = node.previous;
    node.previous = -1;
    node.next = m_nFreeHead;
    m_nFreeHead = index;
    --m_nCount;
}

bool CXHashMap::bRemove(uintptr_t key, uintptr_t* value, uintptr_t* storedKey) {
    const int32_t index = nFindNode(key);
    if (index == 0) return false;
    // Copied out before bShrink can move the nodes.
    if (value) *value = m_pNodes[index - 1].value;
    if (storedKey) *storedKey = m_pNodes[index - 1].key;
    UnlinkNode(index);
    // Shrinks once fewer entries remain than about half the next smaller table could hold: with 17
    // as the smaller prime, at 3 entries against 8 nodes. Waiting that long keeps alternating
    // inserts and removals from resizing each time. During an iteration it must not happen, as
    // nodes would change slots under the caller's position.
    if (m_nIterationDepth == 0 && m_nPrimeIndex > 0 &&
        static_cast<uint32_t>(m_nCount) < gnHashPrimes[m_nPrimeIndex - 1] / 4u)
        bShrink();  // a map that cannot shrink keeps its size; the entry is gone either way
    return true;
}

// Start with position 0 and pass it back unchanged. Entries come in slot order, and the position
// returned is also the node's index for bSetValueAt and bSetKeyAt. A caller that stops before the
// answer is false must call EndIteration, or bRemove will no longer shrink the map.
bool CXHashMap::bNext(int32_t& position, bool remove, uintptr_t* value, uintptr_t* key) {
    if (position == 0) ++m_nIterationDepth;
    for (int32_t i = position < 0 ? 0 : position; i < m_nNodeCapacity; ++i) {
        const Node& node = m_pNodes[i];
        if (node.previous == -1) continue;
        if (value) *value = node.value;
        if (key) *key = node.key;
        // Unlinks directly instead of through bRemove, so the node array keeps its size during the
        // walk.
        if (remove) UnlinkNode(i + 1);
        position = i + 1;
        return true;
    }
    EndIteration();
    return false;
}

void CXHashMap::EndIteration() {
    if (m_nIterationDepth > 0) --m_nIterationDepth;
}

bool CXHashMap::bGrow() {
    if (!m_pNodes) return Init(1, false);
    const int32_t index = m_nPrimeIndex + 1;
    if (index >= kHashPrimeCount) return false;
    const uint32_t prime = gnHashPrimes[index];
    const int32_t nodeCount = nHalf(index);
    auto* nodes = static_cast<Node*>(
        qx::heap::Realloc(m_pNodes, sizeof(Node) * static_cast<size_t>(nodeCount)));
    if (!nodes) return false;
    // The larger node block is harmless if the buckets fail: the capacity is unchanged.
    m_pNodes = nodes;
    auto* buckets = static_cast<int32_t*>(qx::heap::Alloc(sizeof(int32_t) * prime));
    if (!buckets) return false;
    for (int32_t i = m_nNodeCapacity; i < nodeCount; ++i) {
        nodes[i].key = nodes[i].value = 0;
        nodes[i].previous = -1;
        // The last new node leads on to whatever was free before. Growing from 8 nodes makes 9 the
        // new head, the index of slot 8.
        nodes[i].next = i + 1 < nodeCount ? i + 2 : m_nFreeHead;
    }
    if (nodeCount > m_nNodeCapacity) m_nFreeHead = m_nNodeCapacity + 1;
    qx::heap::Free(m_pBuckets);
    m_pBuckets = buckets;
    m_nBucketCount = prime;
    m_nNodeCapacity = nodeCount;
    m_nPrimeIndex = index;
    Rehash();
    return true;
}

bool CXHashMap::bShrink() {
    if (m_nPrimeIndex <= 0 || !m_pNodes) return false;
    int32_t index = m_nPrimeIndex - 1;
    // Goes down while the next smaller table still has room to spare. If the node capacities were
    // 5, 11, 23 and 47, a map of 47 with 8 entries would stop at 11.
    while (index > 0 && nHalf(index - 1) > m_nCount)
        --index;
    const int32_t nodeCount = nHalf(index);
    if (nodeCount < m_nCount) return false;
    const uint32_t prime = gnHashPrimes[index];
    // Allocated before Compact, because from there on the chains are broken until Rehash and there
    // must be no way to fail.
    auto* buckets = static_cast<int32_t*>(qx::heap::Alloc(sizeof(int32_t) * prime));
    if (!buckets) return false;
    Compact(nodeCount);
    // A smaller block that cannot be had leaves the larger one in use.
    if (auto* nodes = static_cast<Node*>(
            qx::heap::Realloc(m_pNodes, sizeof(Node) * static_cast<size_t>(nodeCount))))
        m_pNodes = nodes;
    qx::heap::Free(m_pBuckets);
    m_pBuckets = buckets;
    m_nBucketCount = prime;
    m_nPrimeIndex = index;
    Rehash();
    return true;
}

// Moves entries from the slots about to be cut off into free lower ones. Chain links are not
// adjusted, so the caller has to rehash afterwards.
void CXHashMap::Compact(int32_t newNodeCapacity) {
    if (newNodeCapacity < m_nCount || newNodeCapacity > m_nNodeCapacity) return;
    int32_t lowestFree = 0;
    for (int32_t used = m_nNodeCapacity - 1; used >= newNodeCapacity; --used) {
        if (m_pNodes[used].previous == -1) continue;
        // Always finds a slot below the new capacity, since that capacity is at least the entry
        // count.
        while (m_pNodes[lowestFree].previous != -1)
            ++lowestFree;
        m_pNodes[lowestFree] = m_pNodes[used];
        m_pNodes[used].previous = -1;
    }
    m_nFreeHead = 0;
    for (int32_t i = 0; i < newNodeCapacity; ++i) {
        if (m_pNodes[i].previous != -1) continue;
        m_pNodes[i].next = m_nFreeHead;
        m_nFreeHead = i + 1;
    }
    m_nNodeCapacity = newNodeCapacity;
}

// Rebuilds the chains from the keys alone, ignoring old links, and leaves free nodes and their
// list untouched. Only the -1 mark tells which nodes are in use.
void CXHashMap::Rehash() {
    if (!m_pBuckets) return;
    std::memset(m_pBuckets, 0, sizeof(int32_t) * m_nBucketCount);
    for (int32_t i = 0; i < m_nNodeCapacity; ++i) {
        Node& node = m_pNodes[i];
        if (node.previous == -1) continue;
        const uint32_t bucket = nBucketOf(node.key);
        node.previous = 0;
        node.next = m_pBuckets[bucket];
        if (node.next) m_pNodes[node.next - 1].previous = i + 1;
        m_pBuckets[bucket] = i + 1;
    }
}

bool CXHashMap::Reset(int32_t capacity) {
    // An already empty map keeps its arrays, whatever capacity is asked for.
    if (m_nCount == 0) return true;
    return Init(capacity == 0 ? 7 : capacity, true);
}

// Checks only the range, so the caller must pass the index of a node in use.
bool CXHashMap::bSetValueAt(int32_t nodeIndex, uintptr_t value, uintptr_t* oldValue) {
    if (nodeIndex <= 0 || nodeIndex > m_nNodeCapacity) return false;
    Node& node = m_pNodes[nodeIndex - 1];
    if (oldValue) *oldValue = node.value;
    node.value = value;
    return true;
}

bool CXHashMap::bSetKeyAt(int32_t nodeIndex, uintptr_t key, uintptr_t* oldKey) {
    if (nodeIndex <= 0 || nodeIndex > m_nNodeCapacity) return false;
    Node& node = m_pNodes[nodeIndex - 1];
    if (oldKey) *oldKey = node.key;
    // The node stays in its old chain. A lookup of the new key reaches it only if both keys share
    // a bucket, until the next rehash files it anew.
    node.key = key;
    return true;
}
