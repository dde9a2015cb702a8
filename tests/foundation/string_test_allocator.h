// A string allocator for tests: records every call, lays out the header itself, moves every
// buffer it grows (so stale pointers show), fills new content with 0xCD (so a missing
// terminator shows) and can be told to refuse the next request.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "foundation/string_buffer.h"
#include "foundation/vm_links.h"

class CTestStringAllocator final : public IVMStringAllocator {
public:
    static constexpr int32_t kRefusedCode = 14;         // out of memory
    static constexpr int32_t kLargestServed = 1 << 20;  // bytes; larger requests are refused

    struct STCall {
        int slot;
        int32_t capacity;
    };

    void Free(void* data) override {
        calls.push_back({3, 0});
        ASSERT_EQ(live.erase(data), 1u) << "freed a buffer this allocator did not make";
        std::free(pGetStringHeader(data));
    }

    int32_t nAllocate(void** ppData, int32_t capacityBytes, int32_t reserved) override {
        calls.push_back({4, capacityBytes});
        EXPECT_EQ(reserved, 0);
        if (int32_t code = nRefusal(capacityBytes)) return code;
        *ppData = pMake(capacityBytes);
        return 0;
    }

    int32_t nReallocate(void** ppData, int32_t capacityBytes, int32_t reserved) override {
        calls.push_back({5, capacityBytes});
        EXPECT_EQ(reserved, 0);
        EXPECT_EQ(live.count(*ppData), 1u) << "reallocating a buffer this allocator did not make";
        EXPECT_LT(pGetStringHeader(*ppData)->refCount, 2) << "reallocating a shared buffer";
        if (int32_t code = nRefusal(capacityBytes)) return code;
        STStringHeader old = *pGetStringHeader(*ppData);
        void* fresh = pMake(capacityBytes);
        std::memcpy(fresh, *ppData, static_cast<size_t>(old.length));
        STStringHeader* header = pGetStringHeader(fresh);
        header->flags = old.flags;
        header->length = old.length;
        std::memcpy(static_cast<char*>(fresh) + old.length,
                    static_cast<char*>(*ppData) + old.length, 2);
        live.erase(*ppData);
        std::free(pGetStringHeader(*ppData));
        *ppData = fresh;
        return 0;
    }

    int nCount(int slot) const {
        int n = 0;
        for (const STCall& call : calls)
            n += call.slot == slot;
        return n;
    }

    std::vector<STCall> calls;
    std::set<void*> live;
    int32_t refuseNext = 0;  // the code the next allocate or reallocate answers

private:
    int32_t nRefusal(int32_t capacityBytes) {
        if (refuseNext != 0) {
            int32_t code = refuseNext;
            refuseNext = 0;
            return code;
        }
        return capacityBytes < 0 || capacityBytes > kLargestServed ? kRefusedCode : 0;
    }

    void* pMake(int32_t capacityBytes) {
        auto* block = static_cast<unsigned char*>(
            std::malloc(sizeof(STStringHeader) + static_cast<size_t>(capacityBytes) + 2));
        std::memset(block + sizeof(STStringHeader), 0xCD, static_cast<size_t>(capacityBytes) + 2);
        // The header word by word, little-endian, as the VM writes it.
        const uint32_t words[4] = {0, 1, static_cast<uint32_t>(capacityBytes), 0};
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                block[w * 4 + b] = (words[w] >> (8 * b)) & 0xFF;
        void* data = block + sizeof(STStringHeader);
        live.insert(data);
        return data;
    }
};

// Installs the test allocator as the VM's for the length of a test and checks that every
// buffer came back.
class StringAllocatorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = gpVMStringAllocator;
        gpVMStringAllocator = &allocator;
    }
    void TearDown() override {
        gpVMStringAllocator = m_previous;
        EXPECT_TRUE(allocator.live.empty()) << allocator.live.size() << " buffers leaked";
    }

    // The 16 header bytes before `data`, compared byte by byte with the expected words.
    static void ExpectHeader(const void* data, uint32_t flags, int32_t count, int32_t capacity,
                             int32_t length) {
        ASSERT_NE(data, nullptr);
        const auto* bytes = static_cast<const unsigned char*>(data) - 16;
        const uint32_t words[4] = {flags, static_cast<uint32_t>(count),
                                   static_cast<uint32_t>(capacity), static_cast<uint32_t>(length)};
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ(bytes[w * 4 + b], (words[w] >> (8 * b)) & 0xFF)
                    << "header word " << w << " byte " << b;
    }

    static int32_t nRefCount(const void* data) { return pGetStringHeader(data)->refCount; }

    CTestStringAllocator allocator;

private:
    IVMStringAllocator* m_previous = nullptr;
};
