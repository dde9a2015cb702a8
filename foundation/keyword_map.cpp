/*
 * Chains entries through 1-based indices into one node array, with the bucket array holding the
 * chain heads. Adding takes a node from the free list and pushes it at the head of its chain, so a
 * lookup meets the newest match first. An empty free list triggers growth, which enlarges both
 * arrays and then relinks every used node. Hashing and comparison must fold case alike, or equal
 * names would land in different buckets.
 */
#include "foundation/keyword_map.h"

#include <cstring>

#include "foundation/hash_primes.h"
#include "foundation/module_heap.h"

namespace {
// Upper case of a byte widened as a signed 8-bit value to a UTF-16 unit. Only ASCII letters
// change: the widened high bytes (U+FF80 to U+FFFF) have no case.
uint16_t nUpperUnit(char byte) {
    // Going through signed char gives the same unit whether plain char is signed or not: byte 0xE9
    // becomes 0xFFE9.
    const auto unit = static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(byte)));
    return (unit >= u'a' && unit <= u'z') ? static_cast<uint16_t>(unit - (u'a' - u'A')) : unit;
}

bool bSameNameNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (nUpperUnit(*a) != nUpperUnit(*b)) return false;
        // One terminator test is enough, because the units were just found equal.
        if (*a == '\0') return true;
    }
}
}  // namespace

uint32_t nKeywordHash(const char* name) {
    uint32_t hash = 5381;
    for (; *name; ++name)
        hash = hash * 33u + nUpperUnit(*name);
    return hash;
}

CXKeywordMap::~CXKeywordMap() {
    qx::heap::Free(m_pNodes);
    qx::heap::Free(m_pBuckets);
}

bool CXKeywordMap::bGrow() {
    const int32_t index = m_nPrimeIndex + 1;
    if (index >= kHashPrimeCount) return false;
    const uint32_t prime = gnHashPrimes[index];
    const auto nodeCount = static_cast<int32_t>(prime / 2u);
    auto* nodes = static_cast<Node*>(
        qx::heap::Realloc(m_pNodes, sizeof(Node) * static_cast<size_t>(nodeCount)));
    if (!nodes) return false;
    // Realloc may have released the old block, so the new pointer is stored before anything else
    // can fail.
    m_pNodes = nodes;  // harmless if the buckets fail: the capacity is unchanged
    auto* buckets = static_cast<int32_t*>(qx::heap::Alloc(sizeof(int32_t) * prime));
    if (!buckets) return false;
    // Indices are 1-based, so node i links to i + 2, its right neighbour. With 8 first nodes, node
    // 0 gets next 2 and the last one gets the old free head.
    for (int32_t i = m_nNodeCapacity; i < nodeCount; ++i) {
        nodes[i] = Node{-1, i + 1 < nodeCount ? i + 2 : m_nFreeHead, nullptr, 0};
    }
    m_nFreeHead = m_nNodeCapacity + 1;
    qx::heap::Free(m_pBuckets);
    m_pBuckets = buckets;
    m_nBucketCount = prime;
    m_nNodeCapacity = nodeCount;
    m_nPrimeIndex = index;
    Rehash();
    return true;
}

void CXKeywordMap::Rehash() {
    if (!m_pBuckets) return;
    std::memset(m_pBuckets, 0, sizeof(int32_t) * m_nBucketCount);
    // Nodes are pushed in ascending order. When growth comes from bAdd the free list is empty, so
    // nodes are handed out in that order too and newer duplicates stay in front.
    for (int32_t i = 0; i < m_nNodeCapacity; ++i) {
        Node& node = m_pNodes[i];
        if (node.previous == -1) continue;
        const uint32_t bucket = nKeywordHash(node.name) % m_nBucketCount;
        node.previous = 0;
        node.next = m_pBuckets[bucket];
        if (node.next) m_pNodes[node.next - 1].previous = i + 1;
        m_pBuckets[bucket] = i + 1;
    }
}

bool CXKeywordMap::bAdd(const char* name, uintptr_t value) {
    if (!name) return false;
    if (m_nFreeHead == 0 && !bGrow()) return false;
    const int32_t index = m_nFreeHead;
    Node& node = m_pNodes[index - 1];
    // The free link must be read before the node is overwritten.
    m_nFreeHead = node.next;
    const uint32_t bucket = nKeywordHash(name) % m_nBucketCount;
    node = Node{0, m_pBuckets[bucket], name, value};
    if (node.next) m_pNodes[node.next - 1].previous = index;
    m_pBuckets[bucket] = index;
    ++m_nCount;
    return true;
}

bool CXKeywordMap::bFind(const char* name, uintptr_t* value) const {
    // The count test also prevents a modulo by zero while there are no buckets.
    if (!name || m_nCount == 0) return false;
    for (int32_t index = m_pBuckets[nKeywordHash(name) % m_nBucketCount]; index != 0;
         index = m_pNodes[index - 1].next) {
        const Node& node = m_pNodes[index - 1];
        if (bSameNameNoCase(node.name, name)) {
            if (value) *value = node.value;
            return true;
        }
    }
    return false;
}
