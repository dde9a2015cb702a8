// The process-wide font cache: matching by description, size, resolutions and kind; eviction
// of the least recently used entry; the module stop; several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "text/font_cache.h"

namespace {

// Checks a process-wide cache that maps a font description, size, two DPI values and a kind to a
// reference-counted holder. The holder here counts AddRef and Release but never deletes itself,
// since it lives on the test's stack or in its vector. Inserting takes one reference; eviction or
// clearing gives it back, so the two counters show exactly when the cache let go. A test clears
// the cache before its holders go out of scope, as the cache still points at them until then.
class CountingHolder final : public IFontCacheHolder {
public:
    void AddRef() override { ++references; }
    void Release() override {
        --references;
        ++releases;
    }
    // Atomic because the threaded test may insert on one thread and evict the same holder on
    // another.
    std::atomic<int> references{0};
    std::atomic<int> releases{0};
};

CFontDesc Desc(const char16_t* face) {
    CFontDesc desc;
    desc.sFaceName = face;
    desc.nWeight = 400;
    return desc;
}

// The cache outlives a single test, so it is emptied on both sides. TearDown runs after the body's
// locals are gone, which is why the bodies also clear it themselves.
class FontCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConstructFontCache();
        ClearFontCacheEntries();
    }
    void TearDown() override { ClearFontCacheEntries(); }
};

TEST_F(FontCacheTest, MatchesSizesWithinToleranceAndEveryKey) {
    CountingHolder holder;
    const CFontDesc desc = Desc(u"Liberation Sans");
    // The argument order differs between the calls: insert takes the effective DPI (96) before the
    // target DPI (120), while lookup starts with the target and ends with the effective one.
    FontCacheInsert(desc, &holder, 12.000001, 96, 120, kFontCacheGdiplus);
    EXPECT_EQ(holder.references, 1);
    // The sizes differ by 0.000008 and still match; the 0.0001 used further down is too much.
    EXPECT_EQ(FontCacheLookup(120, kFontCacheGdiplus, 12.000009, desc, 96), &holder);
    EXPECT_EQ(FontCacheLookup(120, kFontCacheGdiplus, 12.000001, desc, 96), &holder);
    EXPECT_EQ(holder.references, 1);  // a lookup adds no reference

    struct Miss {
        const char* what;
        int32_t target;
        int32_t kind;
        double size;
        const char16_t* face;
        int32_t effective;
    };
    // Each row changes one key of the stored entry and leaves the rest matching, so a hit names
    // the key that was ignored.
    const Miss misses[] = {
        {"size", 120, kFontCacheGdiplus, 12.0001, u"Liberation Sans", 96},
        {"target DPI", 96, kFontCacheGdiplus, 12.000001, u"Liberation Sans", 96},
        {"effective DPI", 120, kFontCacheGdiplus, 12.000001, u"Liberation Sans", 120},
        {"kind", 120, kFontCacheDWrite, 12.000001, u"Liberation Sans", 96},
        {"face", 120, kFontCacheGdiplus, 12.000001, u"Liberation Serif", 96},
    };
    for (const Miss& m : misses)
        EXPECT_EQ(FontCacheLookup(m.target, m.kind, m.size, Desc(m.face), m.effective), nullptr)
            << m.what;

    CountingHolder other;
    FontCacheInsert(desc, &other, 12.0, 96, 120, kFontCacheGdiplus);
    EXPECT_EQ(FontCacheLookup(120, kFontCacheGdiplus, 12.0001, desc, 96), nullptr);
    ClearFontCacheEntries();  // before the holders go
}

TEST_F(FontCacheTest, TheSixtyFifthInsertReplacesTheLeastRecentlyUsed) {
    // Sized once and never grown, because atomics can be neither copied nor moved and the cache
    // keeps the addresses.
    std::vector<CountingHolder> holders(kFontCacheSize + 1);
    std::vector<std::u16string> faces;
    for (int i = 0; i <= kFontCacheSize; ++i)
        faces.push_back(u"Face " + std::u16string(1, char16_t(u'A' + i)));
    for (int i = 0; i < kFontCacheSize; ++i)
        FontCacheInsert(Desc(faces[size_t(i)].c_str()), &holders[size_t(i)], 10.0, 96, 96, 1);
    // The first entry is used again: the second becomes the oldest.
    ASSERT_EQ(FontCacheLookup(96, 1, 10.0, Desc(faces[0].c_str()), 96), &holders[0]);
    FontCacheInsert(Desc(faces[kFontCacheSize].c_str()), &holders[kFontCacheSize], 10.0, 96, 96, 1);
    EXPECT_EQ(holders[1].releases, 1);
    EXPECT_EQ(holders[1].references, 0);
    EXPECT_EQ(FontCacheLookup(96, 1, 10.0, Desc(faces[1].c_str()), 96), nullptr);
    EXPECT_EQ(FontCacheLookup(96, 1, 10.0, Desc(faces[0].c_str()), 96), &holders[0]);
    EXPECT_EQ(FontCacheLookup(96, 1, 10.0, Desc(faces[kFontCacheSize].c_str()), 96),
              &holders[kFontCacheSize]);
    ClearFontCacheEntries();
}

TEST_F(FontCacheTest, ModuleStopReleasesEveryHolder) {
    std::vector<CountingHolder> holders(5);
    // Sizes 8 to 12 under one face keep the five entries apart.
    for (size_t i = 0; i < holders.size(); ++i)
        FontCacheInsert(Desc(u"Liberation Mono"), &holders[i], 8.0 + double(i), 96, 96, 1);
    ClearFontCacheEntries();
    for (const CountingHolder& holder : holders) {
        EXPECT_EQ(holder.releases, 1);
        EXPECT_EQ(holder.references, 0);
    }
    EXPECT_EQ(FontCacheLookup(96, 1, 8.0, Desc(u"Liberation Mono"), 96), nullptr);
    for (int i = 0; i < kFontCacheSize; ++i)
        EXPECT_EQ(gFontCache.Entries()[i].nUseStamp, 0);
}

TEST_F(FontCacheTest, FourThreadsLookUpAndInsertAtOnce) {
    std::vector<CountingHolder> holders(4 * 40);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const CFontDesc desc = Desc(t % 2 == 0 ? u"Even" : u"Odd");
            for (int i = 0; i < 40; ++i) {
                const double size = 6.0 + i % 25;
                if (FontCacheLookup(96, 1, size, desc, 96) == nullptr)
                    FontCacheInsert(desc, &holders[size_t(t * 40 + i)], size, 96, 96, 1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ClearFontCacheEntries();
    int inserted = 0;
    for (const CountingHolder& holder : holders) {
        EXPECT_EQ(holder.references, 0);
        // Each inserted holder is released once, by eviction or by the clear, so the releases add
        // up to the inserts. Two faces times 25 sizes make 50 distinct keys, and races can only
        // raise the count.
        inserted += holder.releases;
    }
    EXPECT_GE(inserted, 50);  // at least every distinct (face, size) once
}

}  // namespace
