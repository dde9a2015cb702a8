/*
 * Checks a map from names to integer values that copies its keys and hands each value to a release
 * function when the entry goes. The test inserts, finds and removes entries in one scope, then
 * counts the releases after the map is destroyed.
 */
#include "svg/svg_name_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/module_heap.h"

namespace {

// Global because the release function receives the value and nothing else.
std::vector<uintptr_t> gReleased;
void RecordRelease(uintptr_t value) {
    gReleased.push_back(value);
}

TEST(SvgNameMap, ExactKeysOwnedCopiesAndReleasedValues) {
    gReleased.clear();
    {
        CSvgNameMap map(RecordRelease);
        std::string key = "grad";
        ASSERT_TRUE(map.bInsert(key.c_str(), 1));
        key = "xxxx";  // the map holds its own copy
        ASSERT_TRUE(map.bInsert("Grad", 2));
        ASSERT_TRUE(map.bInsert("grad", 3));
        uintptr_t value = 0;
        ASSERT_TRUE(map.bFind("grad", &value));
        EXPECT_EQ(value, 3u) << "the newer of equal keys first";
        ASSERT_TRUE(map.bFind("Grad", &value));
        EXPECT_EQ(value, 2u) << "case matters";
        EXPECT_FALSE(map.bFind("GRAD", &value));
        EXPECT_FALSE(map.bFind(nullptr, &value));
        EXPECT_FALSE(map.bInsert(nullptr, 9));
        EXPECT_TRUE(map.bRemove("grad"));
        // Removing takes the newest entry alone, so the older value 1 shows again below.
        EXPECT_EQ(gReleased, std::vector<uintptr_t>{3});
        ASSERT_TRUE(map.bFind("grad", &value));
        EXPECT_EQ(value, 1u);
        for (uintptr_t i = 0; i < 100; ++i)
            ASSERT_TRUE(map.bInsert(("id" + std::to_string(i)).c_str(), 100 + i));
        ASSERT_TRUE(map.bFind("id57", &value));
        EXPECT_EQ(value, 157u);
        {
            qx::heap::ScopedAllocationFailure fail(0);
            EXPECT_FALSE(map.bInsert("late", 7));
        }
        EXPECT_FALSE(map.bFind("late", &value));
        // "grad" with 1, "Grad" and the 100 ids; the failed insert added nothing.
        EXPECT_EQ(map.nGetCount(), 102);
    }
    // The 3 released earlier plus the 102 entries still held.
    EXPECT_EQ(gReleased.size(), 103u) << "destruction releases the rest";
    EXPECT_EQ(CSvgNameMap::nHash("a"), 5381u * 33u + 'a');
}

}  // namespace
