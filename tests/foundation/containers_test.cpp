/*
 * Unit tests that drive the foundation containers through their public calls: growing array,
 * memory block, stack, pointer array, cursor list, hash table, hash map and keyword map. A typical
 * test fills a container with known values, performs one kind of change, then checks count,
 * capacity or bucket count together with the stored contents. Many sizes are exact, so a changed
 * growth or shrink rule shows up here first. ScopedAllocationFailure makes allocations fail until
 * its scope closes; its argument is the number of allocations that still succeed, and the tests
 * then check that a failed operation kept the old contents.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/grow_array.h"
#include "foundation/hash_map.h"
#include "foundation/hash_table.h"
#include "foundation/keyword_map.h"
#include "foundation/mem_block.h"
#include "foundation/module_heap.h"
#include "foundation/pointer_array.h"
#include "foundation/xlist.h"
#include "foundation/xstack.h"

namespace {

using qx::heap::ScopedAllocationFailure;

// Reads by index up to nGetCount(), so spare capacity never appears in the result and two arrays
// of different capacity can compare equal.
std::vector<int32_t> Contents(const CXGrowArray& array) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < array.nGetCount(); ++i)
        out.push_back(*array.pAt<int32_t>(i));
    return out;
}

// A failed ASSERT_TRUE returns from this helper alone; the calling test runs on with fewer
// elements than it asked for.
void AppendInts(CXGrowArray& array, std::initializer_list<int32_t> values) {
    for (int32_t v : values)
        ASSERT_TRUE(array.Append(&v));
}

// ---- CXGrowArray ----

TEST(GrowArray, StepOneBecomesTwentyAboveCapacity100ForSmallElements) {
    // Step 1 means one reallocation per append at first. Entry i of the list is the capacity after
    // growth number i + 1: entries 99 and 100 are 100 and 101, and from there each growth adds 20,
    // giving 121, 141 and 161. The append that needs 161 is the 142nd, so 145 appends are enough
    // to see it.
    CXGrowArray small(4, 1);
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 145; ++i) {
        const int32_t before = small.nGetCapacity();
        ASSERT_TRUE(small.Append(&i));
        if (small.nGetCapacity() != before) capacities.push_back(small.nGetCapacity());
    }
    EXPECT_EQ(capacities[99], 100);
    EXPECT_EQ(capacities[100], 101);
    EXPECT_EQ(capacities[101], 121);
    EXPECT_EQ(capacities[102], 141);
    EXPECT_EQ(capacities[103], 161);

    // With 300-byte elements the larger step does not apply: 103 appends still end at a capacity
    // of exactly 103.
    CXGrowArray large(300, 1);
    std::vector<unsigned char> element(300, 7);
    for (int32_t i = 0; i < 103; ++i)
        ASSERT_TRUE(large.Append(element.data()));
    EXPECT_EQ(large.nGetCapacity(), 103);
}

TEST(GrowArray, InsertRemoveMoveSwap) {
    CXGrowArray array(4, 3);
    AppendInts(array, {1, 2, 3, 4, 5});
    int32_t v = 0;
    ASSERT_TRUE(array.InsertAt(&v, 0));
    v = 6;
    // An index equal to the count is a valid insert position and appends. Further down index 9 is
    // refused because the count is 8 by then, while RemoveAt(7) is refused with 7 elements:
    // removal needs an existing element.
    ASSERT_TRUE(array.InsertAt(&v, array.nGetCount()));
    v = 9;
    ASSERT_TRUE(array.InsertAt(&v, 3));
    EXPECT_EQ(Contents(array), (std::vector<int32_t>{0, 1, 2, 9, 3, 4, 5, 6}));
    EXPECT_FALSE(array.InsertAt(&v, 9));

    ASSERT_TRUE(array.RemoveAt(3));
    EXPECT_FALSE(array.RemoveAt(7));
    EXPECT_EQ(Contents(array), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    // Removing an element closes the gap but gives no memory back; Compact is the call that lowers
    // the capacity.
    const int32_t capacity = array.nGetCapacity();
    ASSERT_TRUE(array.RemoveAt(0));
    EXPECT_EQ(array.nGetCapacity(), capacity);

    ASSERT_TRUE(array.Move(0, 4));  // 1 2 3 4 5 6 -> 2 3 4 5 1 6
    EXPECT_EQ(Contents(array), (std::vector<int32_t>{2, 3, 4, 5, 1, 6}));
    // The second argument is the index the element has after the move, whichever direction it
    // travels: 6 goes from index 5 to index 1, and 3 4 5 1 each shift up by one.
    ASSERT_TRUE(array.Move(5, 1));
    EXPECT_EQ(Contents(array), (std::vector<int32_t>{2, 6, 3, 4, 5, 1}));
    ASSERT_TRUE(array.Swap(0, 5));
    EXPECT_EQ(Contents(array), (std::vector<int32_t>{1, 6, 3, 4, 5, 2}));
    EXPECT_FALSE(array.Move(0, 6));
    EXPECT_FALSE(array.Swap(-1, 0));
    // Six elements are left, so index 6 is one past the end and yields null, even though the
    // capacity is larger.
    EXPECT_EQ(array.pGetAt(6), nullptr);
}

TEST(GrowArray, ReserveMoreRoundsUpToTheGrowStep) {
    CXGrowArray array(4, 4);
    for (int32_t i = 0; i < 10; ++i)
        ASSERT_TRUE(array.Append(&i));
    // Ten appends with step 4 grow the capacity 4, 8, 12. ReserveMore counts from the 10 elements
    // in use, not from the capacity: 10 + 5 = 15 rounds up to 16, and 10 + 6 = 16 needs no further
    // growth.
    ASSERT_EQ(array.nGetCapacity(), 12);
    ASSERT_TRUE(array.ReserveMore(5));
    EXPECT_EQ(array.nGetCapacity(), 16);
    ASSERT_TRUE(array.ReserveMore(6));  // fits already
    EXPECT_EQ(array.nGetCapacity(), 16);
}

TEST(GrowArray, EnsureCapacity) {
    CXGrowArray array(4, 1);
    EXPECT_EQ(array.nEnsureCapacity(0), 0);
    // A large request on an empty array is met exactly. When the request already fits, the answer
    // is the requested number and not the capacity: 50 comes back while the capacity stays 101.
    // After a failed growth the old capacity is returned, as FailedGrowthKeepsTheContents shows,
    // so a caller compares the answer with what it asked for.
    EXPECT_EQ(array.nEnsureCapacity(101), 101);
    EXPECT_EQ(array.nEnsureCapacity(50), 50);
    // A missing count of 1 above capacity 100 follows the step rule.
    EXPECT_EQ(array.nEnsureCapacity(102), 121);
}

TEST(GrowArray, SetAt32PadsWithTheFiller) {
    CXGrowArray array(4, 1);
    const int32_t filler = -1, element = 42;
    // SetAt32 writes the element at index 32. On an empty array, indexes 0 to 31 are filled with
    // the filler first, which makes 33 elements in a single growth.
    ASSERT_TRUE(array.SetAt32(&element, &filler));
    EXPECT_EQ(array.nGetCapacity(), 33);
    ASSERT_EQ(array.nGetCount(), 33);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(*array.pAt<int32_t>(i), -1);
    EXPECT_EQ(*array.pAt<int32_t>(32), 42);
    const int32_t other = 7;
    // Index 32 exists now, so the element is overwritten in place and neither the count nor the
    // padding changes.
    ASSERT_TRUE(array.SetAt32(&other, &filler));
    EXPECT_EQ(array.nGetCount(), 33);
    EXPECT_EQ(*array.pAt<int32_t>(32), 7);

    // With exactly 32 elements there is no gap to pad: the new element lands directly behind the
    // last one, and index 31 keeps its own value.
    CXGrowArray exact(4, 1);
    for (int32_t i = 0; i < 32; ++i)
        ASSERT_TRUE(exact.Append(&i));
    ASSERT_TRUE(exact.SetAt32(&element, &filler));
    EXPECT_EQ(exact.nGetCount(), 33);
    EXPECT_EQ(*exact.pAt<int32_t>(31), 31);
}

TEST(GrowArray, FillCompactRemoveAllAndTakeOver) {
    CXGrowArray array(4, 5);
    const int32_t seven = 7;
    ASSERT_TRUE(array.InitFilled(&seven, 3));
    EXPECT_EQ(Contents(array), (std::vector<int32_t>{7, 7, 7}));
    // InitFilled allocates exactly the 3 elements it needs and ignores the step. The next append
    // adds a full step, 3 + 5 = 8, and Compact cuts that back to the 4 elements in use.
    EXPECT_EQ(array.nGetCapacity(), 3);
    const int32_t one = 1;
    ASSERT_TRUE(array.Append(&one));
    EXPECT_EQ(array.nGetCapacity(), 8);
    ASSERT_TRUE(array.Compact());
    EXPECT_EQ(array.nGetCapacity(), 4);

    CXGrowArray empty(4, 5);
    const int32_t v = 3;
    ASSERT_TRUE(empty.Append(&v));
    ASSERT_TRUE(empty.RemoveAt(0));
    // Compacting an array with no elements frees the buffer altogether, so the pointer becomes
    // null and the capacity 0.
    ASSERT_TRUE(empty.Compact());
    EXPECT_EQ(empty.pGetBuffer(), nullptr);
    EXPECT_EQ(empty.nGetCapacity(), 0);

    CXGrowArray target(4, 1);
    AppendInts(target, {9});
    // TakeOver drops the target's old element 9 and leaves the source empty with a null buffer. It
    // demands equal element sizes: the 8-byte array below refuses a 4-byte source, which then
    // still holds its 4 elements.
    ASSERT_TRUE(target.TakeOver(array));
    EXPECT_EQ(Contents(target), (std::vector<int32_t>{7, 7, 7, 1}));
    EXPECT_EQ(array.nGetCount(), 0);
    EXPECT_EQ(array.pGetBuffer(), nullptr);
    CXGrowArray wide(8, 1);
    EXPECT_FALSE(wide.TakeOver(target));
    EXPECT_EQ(target.nGetCount(), 4);
}

TEST(GrowArray, FailedGrowthKeepsTheContents) {
    CXGrowArray array(4, 2);
    // Two elements with step 2 fill the capacity completely, so even a single append has to
    // allocate and can be made to fail.
    AppendInts(array, {1, 2});
    {
        ScopedAllocationFailure failure(0);
        const int32_t v = 3;
        EXPECT_FALSE(array.Append(&v));
        EXPECT_FALSE(array.InsertAt(&v, 0));
        EXPECT_FALSE(array.ReserveMore(10));
        EXPECT_FALSE(array.InitFilled(&v, 5));
        // On failure the answer is the unchanged capacity 2, less than the 10 asked for.
        EXPECT_EQ(array.nEnsureCapacity(10), 2);
    }
    EXPECT_EQ(Contents(array), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(array.nGetCapacity(), 2);
    const int32_t v = 3;
    EXPECT_TRUE(array.Append(&v));
    EXPECT_EQ(Contents(array), (std::vector<int32_t>{1, 2, 3}));
}

// ---- CMemBlock, CXStack, CPointerArray ----

TEST(MemBlock, ResizeAndAssign) {
    CMemBlock block;
    const char text[] = "abcdef";
    ASSERT_TRUE(block.Assign(text, 6));
    EXPECT_EQ(block.nGetSize(), 6);
    EXPECT_EQ(std::memcmp(block.pGetData(), text, 6), 0);
    // Size 0 releases the memory, so the data pointer is null rather than the address of an empty
    // block. A negative size is refused.
    ASSERT_TRUE(block.Resize(0));
    EXPECT_EQ(block.pGetData(), nullptr);
    EXPECT_FALSE(block.Resize(-1));
    {
        ScopedAllocationFailure failure(0);
        EXPECT_FALSE(block.Resize(10));
    }
    EXPECT_EQ(block.nGetSize(), 0);
    EXPECT_EQ(block.pGetData(), nullptr);
}

TEST(Stack, PushPopInReverseOrder) {
    CXStack stack(4);
    for (int32_t i = 1; i <= 3; ++i) {
        // pPush answers the address of the stored copy, which lets a caller go on editing the
        // element in place.
        auto* stored = static_cast<int32_t*>(stack.pPush(&i));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(*stored, i);
    }
    EXPECT_EQ(stack.nGetCount(), 3);
    int32_t out = 0;
    for (int32_t expected = 3; expected >= 1; --expected) {
        ASSERT_TRUE(stack.bPop(&out));
        EXPECT_EQ(out, expected);
    }
    EXPECT_FALSE(stack.bPop(&out));
    {
        // Although three elements were popped just before, a push has to allocate again here. When
        // that fails it answers null and the count stays 0.
        ScopedAllocationFailure failure(0);
        EXPECT_EQ(stack.pPush(&out), nullptr);
    }
    EXPECT_EQ(stack.nGetCount(), 0);
}

TEST(PointerArray, GrowsWithZeroedSlots) {
    CPointerArray array(2);
    // Asking for index 3 raises the count to 4 and leaves spare slots behind it. The returned
    // address points into the array's own storage, so it must be used before a later call can move
    // that storage.
    void** slot = array.pGetAtGrow(3);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(array.nGetCount(), 4);
    EXPECT_EQ(array.nGetCapacity(), 6);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(array.pGetAt(i), nullptr);
    int marker = 0;
    *slot = &marker;
    // Cutting the count to 2 and raising it again must not bring the old marker back: slots that
    // re-enter the count are zeroed, even when the memory was never given up.
    ASSERT_TRUE(array.SetCount(2));
    ASSERT_TRUE(array.SetCount(4));
    EXPECT_EQ(array.pGetAt(3), nullptr);
    {
        ScopedAllocationFailure failure(0);
        EXPECT_EQ(array.pGetAtGrow(10), nullptr);
    }
    EXPECT_EQ(array.nGetCount(), 4);
    // A count of 0 frees the slots, unlike the cut to 2 above, so items and capacity go back to
    // null and 0.
    ASSERT_TRUE(array.SetCount(0));
    EXPECT_EQ(array.pGetItems(), nullptr);
    EXPECT_EQ(array.nGetCapacity(), 0);
}

TEST(PointerArray, ComparePointersSortsByAddress) {
    int objects[3];
    void* items[] = {&objects[2], &objects[0], &objects[1]};
    // The addresses of one array's elements ascend with the index, which fixes the expected order.
    // nComparePointers receives the addresses of the slots, as qsort and bsearch pass them, so the
    // key below is handed over as the address of a pointer too.
    std::qsort(items, 3, sizeof(void*), nComparePointers);
    EXPECT_EQ(items[0], &objects[0]);
    EXPECT_EQ(items[2], &objects[2]);
    void* key = &objects[1];
    EXPECT_EQ(std::bsearch(&key, items, 3, sizeof(void*), nComparePointers), &items[1]);
}

// ---- CXList ----

TEST(List, InsertBeforeCursorAndRemoveCurrent) {
    // pInsert places the new node in front of the cursor and moves the cursor onto it, so the
    // cursor index stays the same while the former current node slides back by one. In an empty
    // list the new node gets index 0.
    CXList list(4);
    int32_t v = 1;
    list.pInsert(&v);
    EXPECT_EQ(list.nGetCursorIndex(), 0);
    v = 2;
    list.pInsert(&v);  // in front of 1, becomes the cursor
    EXPECT_EQ(*static_cast<int32_t*>(list.pGetCurrent()), 2);
    EXPECT_EQ(*static_cast<int32_t*>(list.pGetFirst()), 2);
    list.pMoveFirst();
    list.pMoveNext();  // on 1, index 1
    v = 3;
    list.pInsert(&v);  // 2 3 1, cursor on 3 at index 1
    EXPECT_EQ(list.nGetCursorIndex(), 1);
    EXPECT_EQ(list.nGetCount(), 3);
    list.RemoveCurrent();  // cursor back to 2, index 0
    EXPECT_EQ(*static_cast<int32_t*>(list.pGetCurrent()), 2);
    EXPECT_EQ(list.nGetCursorIndex(), 0);
    list.RemoveCurrent();  // no node before: first node (1)
    EXPECT_EQ(*static_cast<int32_t*>(list.pGetCurrent()), 1);
    EXPECT_EQ(list.nGetCursorIndex(), 0);
    list.RemoveCurrent();
    EXPECT_EQ(list.pGetCurrent(), nullptr);
    // An empty list has no current node, and its cursor index is -1.
    EXPECT_EQ(list.nGetCursorIndex(), -1);
    EXPECT_EQ(list.nGetCount(), 0);
}

// ---- CXHashTable ----

class WordTable : public CXHashTable {
public:
    using CXHashTable::CXHashTable;
    // The key is its own hash, cut to 32 bits. Keys that differ only in higher bits would
    // therefore collide, and bEqual keeps them apart by comparing the whole word.
    uint32_t nHash(uintptr_t key) const override { return static_cast<uint32_t>(key); }
    bool bEqual(uintptr_t storedKey, uintptr_t key) const override { return storedKey == key; }
};

TEST(HashTable, GrowsShrinksAndEmpties) {
    WordTable table(7);
    for (uintptr_t k = 1; k <= 21; ++k)
        ASSERT_TRUE(table.bInsertGrow(k, k * 10));
    EXPECT_EQ(table.nGetBucketCount(), 7);
    ASSERT_TRUE(table.bInsertGrow(22, 220));  // 21 = 3 x 7 reached: first prime >= 14
    EXPECT_EQ(table.nGetBucketCount(), 17);
    for (uintptr_t k = 1; k <= 22; ++k) {
        uintptr_t value = 0;
        ASSERT_TRUE(table.bFind(k, &value)) << k;
        EXPECT_EQ(value, k * 10);
    }
    // The value pointer may be null when a caller only wants to know whether the key is present.
    EXPECT_FALSE(table.bFind(99, nullptr));
    EXPECT_FALSE(table.bRemove(99));

    // 17 buckets: the first removal leaving fewer than 17 entries goes to 43 buckets.
    for (uintptr_t k = 1; k <= 5; ++k)
        ASSERT_TRUE(table.bRemove(k));
    EXPECT_EQ(table.nGetBucketCount(), 17);
    ASSERT_TRUE(table.bRemove(6));
    EXPECT_EQ(table.nGetBucketCount(), 43);
    EXPECT_EQ(table.nGetCount(), 16);

    int32_t position = 0;
    uintptr_t value = 0, key = 0, sum = 0;
    // PopNext removes each entry as it hands it out, so the loop drains the table. The call that
    // finds nothing answers false and sets the value to 0; the last real value was at least 70.
    // Keys 7 to 22 remain, whose sum is 29 x 16 / 2 = 232.
    while (table.PopNext(position, &value, &key)) {
        EXPECT_EQ(value, key * 10);
        sum += key;
    }
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(sum, (7u + 22u) * 16u / 2u);
    EXPECT_EQ(table.nGetCount(), 0);
}

TEST(HashTable, SevenBucketsGoTo43AtTheFirstSparseRemoval) {
    WordTable table(7);
    for (uintptr_t k = 0; k < 7; ++k)
        ASSERT_TRUE(table.Insert(k, k));
    // Seven entries in 7 buckets drop to 6, fewer than the buckets, and that alone triggers the
    // rehash to 43. Key 0 with value 0 is an ordinary entry.
    ASSERT_TRUE(table.bRemove(3));
    EXPECT_EQ(table.nGetBucketCount(), 43);
    EXPECT_TRUE(table.bFind(6, nullptr));
}

TEST(HashTable, FailedRehashKeepsTheTable) {
    WordTable table(7);
    for (uintptr_t k = 0; k < 10; ++k)
        ASSERT_TRUE(table.Insert(k, k));
    {
        ScopedAllocationFailure failure(0);
        EXPECT_FALSE(table.Rehash(43));
        EXPECT_TRUE(table.bRemove(4));  // removed even though the shrink fails
    }
    EXPECT_EQ(table.nGetBucketCount(), 7);
    EXPECT_EQ(table.nGetCount(), 9);
    // The failed Rehash must have left every chain intact: of the ten keys, 4 alone is gone.
    for (uintptr_t k = 0; k < 10; ++k)
        EXPECT_EQ(table.bFind(k, nullptr), k != 4) << k;
}

// ---- CXHashMap ----

class HashMapTest : public ::testing::Test {
protected:
    // A requested size of 7 yields 17 buckets, the starting point that the counts in these tests
    // rely on.
    void SetUp() override { ASSERT_TRUE(map.Init(7, false)); }
    // Both ends are included. Each value is the key plus 1000, so an entry that got mixed up with
    // another one is noticed on lookup.
    void InsertKeys(uintptr_t first, uintptr_t last) {
        for (uintptr_t k = first; k <= last; ++k)
            ASSERT_TRUE(map.bInsert(k, k + 1000));
    }
    void ExpectKeys(uintptr_t first, uintptr_t last) {
        for (uintptr_t k = first; k <= last; ++k)
            EXPECT_EQ(map.pLookup(k), k + 1000) << k;
    }
    CXHashMap map;
};

// The node capacity is half the bucket count, rounded down: 17 / 2 = 8 and 53 / 2 = 26. The ninth
// entry finds no free node and makes nodes and buckets grow together.
TEST_F(HashMapTest, InitGivesSeventeenBucketsAndTheNinthInsertionGrows) {
    EXPECT_EQ(map.nGetBucketCount(), 17u);
    EXPECT_EQ(map.nGetNodeCapacity(), 8);
    InsertKeys(1, 8);
    EXPECT_EQ(map.nGetBucketCount(), 17u);
    InsertKeys(9, 9);
    EXPECT_EQ(map.nGetBucketCount(), 53u);
    EXPECT_EQ(map.nGetNodeCapacity(), 26);
    ExpectKeys(1, 9);
    EXPECT_EQ(map.nGetCount(), 9);
}

TEST_F(HashMapTest, DuplicatesAreKeptAndTheLaterIsFoundFirst) {
    ASSERT_TRUE(map.bInsert(5, 1));
    ASSERT_TRUE(map.bInsert(5, 2));
    uintptr_t value = 0, stored = 0;
    ASSERT_TRUE(map.bFind(5, &value, &stored));
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(stored, 5u);
    // Removal takes the entry that a lookup would find, the later one with value 2, and uncovers
    // the earlier one.
    ASSERT_TRUE(map.bRemove(5, &value, nullptr));
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(map.pLookup(5), 1u);
    EXPECT_FALSE(map.bFind(6, nullptr, nullptr));
}

TEST_F(HashMapTest, RemovingShrinksBackButNotDuringIteration) {
    InsertKeys(1, 9);
    ASSERT_EQ(map.nGetBucketCount(), 53u);
    for (uintptr_t k = 1; k <= 5; ++k)
        ASSERT_TRUE(map.bRemove(k, nullptr, nullptr));
    EXPECT_EQ(map.nGetBucketCount(), 53u);  // count 4 is not below 17 / 4
    ASSERT_TRUE(map.bRemove(6, nullptr, nullptr));
    EXPECT_EQ(map.nGetBucketCount(), 17u);
    EXPECT_EQ(map.nGetNodeCapacity(), 8);
    ExpectKeys(7, 9);

    InsertKeys(10, 15);  // 9 entries: 53 buckets again
    ASSERT_EQ(map.nGetBucketCount(), 53u);
    int32_t position = 0;
    uintptr_t key = 0;
    ASSERT_TRUE(map.bNext(position, false, nullptr, &key));
    // Seven removals leave 2 entries, below the shrink limit of 4, but the iteration begun by
    // bNext is still open. Rebuilding now would invalidate its position, so the buckets stay at 53
    // until the iteration has ended and another removal follows.
    for (uintptr_t k = 7; k <= 13; ++k)
        ASSERT_TRUE(map.bRemove(k, nullptr, nullptr));
    EXPECT_EQ(map.nGetBucketCount(), 53u);
    map.EndIteration();
    EXPECT_EQ(map.nGetIterationDepth(), 0);
    ASSERT_TRUE(map.bRemove(14, nullptr, nullptr));
    EXPECT_EQ(map.nGetBucketCount(), 17u);
    ExpectKeys(15, 15);
}

TEST_F(HashMapTest, IteratingWithRemoveEmptiesWithoutShrink) {
    InsertKeys(1, 20);
    const uint32_t buckets = map.nGetBucketCount();
    int32_t position = 0;
    uintptr_t value = 0, key = 0;
    int32_t seen = 0;
    // With true as second argument bNext removes the entry it returns. The call that finds no more
    // entries closes the iteration itself, so the depth is 0 afterwards without EndIteration. The
    // buckets stay as they were although the map is empty.
    while (map.bNext(position, true, &value, &key)) {
        EXPECT_EQ(value, key + 1000);
        ++seen;
        if (seen == 1) {
            EXPECT_EQ(map.nGetIterationDepth(), 1);
        }
    }
    EXPECT_EQ(seen, 20);
    EXPECT_EQ(map.nGetCount(), 0);
    EXPECT_EQ(map.nGetBucketCount(), buckets);
    EXPECT_EQ(map.nGetIterationDepth(), 0);
    InsertKeys(1, 3);
    ExpectKeys(1, 3);
}

TEST_F(HashMapTest, FailedGrowthAndShrinkKeepTheMap) {
    InsertKeys(1, 8);
    {
        ScopedAllocationFailure failure(0);
        EXPECT_FALSE(map.bInsert(9, 1009));
    }
    {
        ScopedAllocationFailure failure(1);  // node block grows, the buckets do not
        EXPECT_FALSE(map.bInsert(9, 1009));
    }
    EXPECT_EQ(map.nGetBucketCount(), 17u);
    EXPECT_EQ(map.nGetCount(), 8);
    ExpectKeys(1, 8);
    // The same insertion now succeeds and grows to 53 buckets, which shows that neither failed
    // attempt left the node block and the buckets out of step.
    InsertKeys(9, 9);
    ASSERT_EQ(map.nGetBucketCount(), 53u);
    for (uintptr_t k = 1; k <= 5; ++k)
        ASSERT_TRUE(map.bRemove(k, nullptr, nullptr));
    {
        // Removing key 6 leaves 3 entries, so the map tries to shrink. A failure there costs
        // memory but not correctness: the removal still counts and its value is delivered.
        ScopedAllocationFailure failure(0);
        uintptr_t value = 0;
        EXPECT_TRUE(map.bRemove(6, &value, nullptr));  // removed, though the shrink fails
        EXPECT_EQ(value, 1006u);
    }
    EXPECT_EQ(map.nGetBucketCount(), 53u);
    EXPECT_EQ(map.nGetCount(), 3);
    EXPECT_FALSE(map.bFind(6, nullptr, nullptr));
    ExpectKeys(7, 9);
}

TEST_F(HashMapTest, CallbacksSetValueAtAndReset) {
    map.SetHash([](uintptr_t) -> uint32_t { return 3; });  // every key in one chain
    // The compare callback gets the sought key first and the stored key second, and 0 means equal.
    // Here 105 matches the stored 5, so its value 1005 is found.
    map.SetCompare([](uintptr_t key, uintptr_t stored) -> int32_t {
        return (key % 100) == (stored % 100) ? 0 : 1;
    });
    InsertKeys(1, 12);
    EXPECT_EQ(map.pLookup(105), 1005u);
    EXPECT_NE(map.pGetHash(), nullptr);
    EXPECT_NE(map.pGetCompare(), nullptr);

    uintptr_t old = 0;
    // Valid positions run from 1 to the node capacity: 0 is the start value of an iteration and
    // names no entry, and one past the capacity is refused.
    EXPECT_FALSE(map.bSetValueAt(0, 1, &old));
    EXPECT_FALSE(map.bSetValueAt(map.nGetNodeCapacity() + 1, 1, &old));
    int32_t position = 0;
    uintptr_t key = 0;
    ASSERT_TRUE(map.bNext(position, false, nullptr, &key));
    map.EndIteration();
    // The position from bNext still names its entry after the iteration is closed, as long as the
    // map is not changed in between. The replaced value comes back through the last argument.
    ASSERT_TRUE(map.bSetValueAt(position, 77, &old));
    EXPECT_EQ(old, key + 1000);
    EXPECT_EQ(map.pLookup(key), 77u);

    // Twelve entries had grown the map to 53 buckets; Reset drops them and returns to the starting
    // 17.
    ASSERT_TRUE(map.Reset(0));
    EXPECT_EQ(map.nGetCount(), 0);
    EXPECT_EQ(map.nGetBucketCount(), 17u);
}

TEST(HashMap, FirstInsertionIntoAMapWithoutArrays) {
    // Without Init the map has no arrays yet. A lookup must cope with that, and the first
    // insertion creates the arrays with the default 17 buckets.
    CXHashMap map;
    EXPECT_FALSE(map.bFind(1, nullptr, nullptr));
    ASSERT_TRUE(map.bInsert(1, 2));
    EXPECT_EQ(map.nGetBucketCount(), 17u);
    EXPECT_EQ(map.pLookup(1), 2u);
}

// ---- CXKeywordMap ----

TEST(KeywordMap, HashAndLookupIgnoreCase) {
    EXPECT_EQ(nKeywordHash("Rect"), nKeywordHash("rect"));
    EXPECT_EQ(nKeywordHash(""), 5381u);
    // The hash starts at 5381 and takes hash x 33 + character for each character, after raising it
    // to upper case: "a" gives 177573 + 65 = 177638.
    EXPECT_EQ(nKeywordHash("a"), 5381u * 33u + 'A');
    // Bytes above 0x7F widen as signed values.
    EXPECT_EQ(nKeywordHash("\xE9"), 5381u * 33u + 0xFFE9u);

    CXKeywordMap map;
    EXPECT_FALSE(map.bFind("rect", nullptr));
    ASSERT_TRUE(map.bAdd("rect", 1));
    uintptr_t value = 0;
    ASSERT_TRUE(map.bFind("RECT", &value));
    EXPECT_EQ(value, 1u);
    // A name matches over its full length only, so neither a shorter prefix nor a longer name is
    // found.
    EXPECT_FALSE(map.bFind("rec", nullptr));
    EXPECT_FALSE(map.bFind("rects", nullptr));
}

TEST(KeywordMap, GrowsAndKeepsEveryName) {
    static const char* const kNames[] = {"circle",   "ellipse", "line",    "path",  "polygon",
                                         "polyline", "rect",    "text",    "g",     "svg",
                                         "use",      "defs",    "symbol",  "image", "tspan",
                                         "marker",   "pattern", "clipPath"};
    CXKeywordMap map;
    for (uintptr_t i = 0; i < std::size(kNames); ++i)
        ASSERT_TRUE(map.bAdd(kNames[i], i));
    EXPECT_EQ(map.nGetBucketCount(), 53u);
    EXPECT_EQ(map.nGetCount(), 18);
    for (uintptr_t i = 0; i < std::size(kNames); ++i) {
        // 99 is no valid index here, so a find that answers true without writing the value is
        // caught.
        uintptr_t value = 99;
        ASSERT_TRUE(map.bFind(kNames[i], &value)) << kNames[i];
        EXPECT_EQ(value, i);
    }
    uintptr_t value = 0;
    ASSERT_TRUE(map.bFind("CLIPPATH", &value));
    EXPECT_EQ(value, 17u);

    // This failure lasts to the end of the test, so the final lookup also shows that finding a
    // name needs no memory.
    ScopedAllocationFailure failure(0);
    for (int i = 0; i < 30; ++i)
        map.bAdd("extra", 1);  // fills the free nodes, then fails
    EXPECT_EQ(map.nGetBucketCount(), 53u);
    EXPECT_TRUE(map.bFind("rect", nullptr));
}

}  // namespace
