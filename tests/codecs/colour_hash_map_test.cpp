// The colour hash map: growth along the primes, shared buckets, insertion-order iteration,
// shrinking only outside an iteration, and failed growth that keeps every entry.
#include <gtest/gtest.h>

#include <vector>

#include "codecs/effects/colour_hash_map.h"

namespace {

std::vector<std::pair<uint32_t, uint32_t>> Entries(CColorHashMap& map) {
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    uint32_t cursor = 0, value = 0, key = 0;
    while (map.bNext(&cursor, &value, &key))
        entries.emplace_back(key, value);
    map.EndIteration();
    return entries;
}

// Refuses every allocation while set.
class CFailingAllocations {
public:
    CFailingAllocations() {
        CColorHashMap::SetAllocationHook([](size_t) { return false; });
    }
    ~CFailingAllocations() { CColorHashMap::SetAllocationHook(nullptr); }
};

TEST(ColourHashMap, GrowsAlongThePrimes) {
    CColorHashMap map;
    EXPECT_EQ(map.nBucketCount(), 0u);
    EXPECT_EQ(map.pFind(5), nullptr);
    const struct {
        uint32_t insertions, buckets, nodes;
    } steps[] = {{1, 17, 8}, {8, 17, 8}, {9, 53, 26}, {26, 53, 26}, {27, 97, 48}, {49, 193, 96}};
    uint32_t done = 0;
    for (const auto& step : steps) {
        for (; done < step.insertions; ++done)
            *map.pFindOrInsert(done * 1000) = done;
        EXPECT_EQ(map.nBucketCount(), step.buckets) << step.insertions;
        EXPECT_EQ(map.nNodeCapacity(), step.nodes) << step.insertions;
    }
    for (uint32_t i = 0; i < done; ++i)
        ASSERT_EQ(*map.pFind(i * 1000), i);
    EXPECT_EQ(map.nCount(), done);
}

TEST(ColourHashMap, SharedBucketsAndInsertionOrder) {
    CColorHashMap map;
    *map.pFindOrInsert(0) = 10;
    *map.pFindOrInsert(17) = 20;  // the same bucket of 17
    *map.pFindOrInsert(0xFFFFFFFF) = 30;
    EXPECT_EQ(*map.pFindOrInsert(0), 10u);
    EXPECT_EQ(*map.pFind(17), 20u);
    EXPECT_EQ(map.nCount(), 3u);
    EXPECT_EQ(map.bRemove(0), 1);
    EXPECT_EQ(map.bRemove(0), 0);
    EXPECT_EQ(*map.pFind(17), 20u);
    EXPECT_EQ(map.bRemove(17), 1);
    EXPECT_EQ(map.pFind(17), nullptr);

    // Insertion order survives growth and rehashing.
    CColorHashMap ordered;
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    for (uint32_t i = 0; i < 100; ++i) {
        const uint32_t key = (i * 2654435761u) ^ 0x00ADC0DE;
        ASSERT_TRUE(ordered.bInsert(key, i));
        expected.emplace_back(key, i);
    }
    EXPECT_EQ(Entries(ordered), expected);
}

TEST(ColourHashMap, ShrinksOnlyOutsideAnIteration) {
    CColorHashMap map;
    for (uint32_t key = 0; key < 40; ++key)
        *map.pFindOrInsert(key) = key + 1;
    ASSERT_EQ(map.nBucketCount(), 97u);
    // Removing during an iteration: the table keeps its size.
    uint32_t cursor = 0, value = 0, key = 0;
    while (map.bNext(&cursor, &value, &key))
        if (key >= 5) map.bRemove(key);
    EXPECT_EQ(map.nBucketCount(), 97u);
    map.EndIteration();
    EXPECT_EQ(map.nCount(), 5u);
    // The next removal outside shrinks to the smallest size that holds the rest.
    EXPECT_EQ(map.bRemove(4), 1);
    EXPECT_EQ(map.nBucketCount(), 17u);
    EXPECT_EQ(map.nNodeCapacity(), 8u);
    EXPECT_EQ(Entries(map),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(*map.pFind(k), k + 1);
}

TEST(ColourHashMap, FailedGrowthKeepsEveryEntry) {
    CColorHashMap map;
    for (uint32_t key = 0; key < 8; ++key)
        *map.pFindOrInsert(key) = key + 100;
    {
        CFailingAllocations failing;
        uint32_t* dummy = map.pFindOrInsert(999);
        EXPECT_TRUE(CColorHashMap::bIsDummy(dummy));
        EXPECT_EQ(*dummy, 0u);
        *dummy = 5;
        EXPECT_TRUE(CColorHashMap::bIsDummy(map.pFindOrInsert(998)));
        EXPECT_FALSE(map.bInsert(997, 1));
        // Existing entries are still found, and answer their own value, not the dummy.
        EXPECT_FALSE(CColorHashMap::bIsDummy(map.pFindOrInsert(3)));
        EXPECT_EQ(map.nBucketCount(), 17u);
        for (uint32_t key = 0; key < 8; ++key)
            ASSERT_EQ(*map.pFind(key), key + 100);
        EXPECT_EQ(map.pFind(999), nullptr);
    }
    // Growth works again once memory comes back.
    *map.pFindOrInsert(999) = 7;
    EXPECT_EQ(map.nBucketCount(), 53u);
    for (uint32_t key = 0; key < 8; ++key)
        ASSERT_EQ(*map.pFind(key), key + 100);
    EXPECT_EQ(*map.pFind(999), 7u);

    // The second allocation failing alone: nothing half-grown.
    CColorHashMap second;
    for (uint32_t key = 0; key < 8; ++key)
        second.bInsert(key, key);
    CColorHashMap::SetAllocationHook([](size_t bytes) { return bytes != 53 * sizeof(uint32_t); });
    EXPECT_FALSE(second.bInsert(8, 8));
    CColorHashMap::SetAllocationHook(nullptr);
    EXPECT_EQ(second.nBucketCount(), 17u);
    EXPECT_EQ(second.nNodeCapacity(), 8u);
    for (uint32_t key = 0; key < 8; ++key)
        ASSERT_EQ(*second.pFind(key), key);
}

}  // namespace
