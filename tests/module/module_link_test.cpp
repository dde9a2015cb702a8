// The module link driven directly, against a fake VM library registered with the platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "component/composante_desc.h"
#include "foundation/vm_links.h"
#include "module/execution.h"
#include "module/module_link.h"
#include "module/module_load.h"
#include "module/module_version.h"
#include "platform/win32/kernel.h"
#include "platform/win32/standin_libraries.h"
#include "text/font_cache.h"
#include "vm/protocol/module_entry.h"
#include "vm/type_pools.h"

namespace {

using namespace qx::vm;

// What the fake VM answers and what it was asked.
struct FakeVM {
    // Request numbers in order of arrival, including those FakeExecution goes on to answer with 0.
    std::vector<intptr_t> asked;
    // Handed out by address, and it holds 10 while kServiceLanguage answers 9, so a test can tell
    // the shared word from the copied number.
    int32_t languageWord = 10;
    bool answerLanguageWord = true;
    // This and servicesToken only lend their addresses: they stand in for interface pointers that
    // the tests compare and do not call through.
    int32_t objectManagerToken = 0;
    int32_t servicesToken = 0;
} gFake;

// Other codes return 0 before the recording step, so `asked` holds service requests and nothing
// else.
intptr_t FakeExecution(int32_t code, intptr_t number) {
    if (code != kVMServiceRequest) return 0;
    gFake.asked.push_back(number);
    switch (number) {
        case kServiceObjectManager:
            return reinterpret_cast<intptr_t>(&gFake.objectManagerToken);
        case kServiceServices:
            return reinterpret_cast<intptr_t>(&gFake.servicesToken);
        case kServiceLanguage:
            return 9;
        case kServiceLanguageWord:
            return gFake.answerLanguageWord ? reinterpret_cast<intptr_t>(&gFake.languageWord) : 0;
        case kServiceRunTimeKind:
            return 5;
        case kServiceOptionFlags:
            return 0x9000;
        default:
            return 0;
    }
}

// Compares the characters through string_view, since two equal names need not share an address.
void* ResolveFakeVM(const char* name) {
    return std::string_view(name) == "Execution" ? reinterpret_cast<void*>(&FakeExecution)
                                                 : nullptr;
}

// Gives a library that loads but has no entry point, which is how the failed start is provoked.
void* ResolveNothing(const char*) {
    return nullptr;
}

class ModuleLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The library's initialisers only run for the shared module; here they run on demand.
        ModuleLoad();
        // Both names must be registered before LoadLibraryW asks for them.
        ASSERT_TRUE(QxRegisterStandInLibrary(u"fakevm.dll", ResolveFakeVM));
        ASSERT_TRUE(QxRegisterStandInLibrary(u"novm.dll", ResolveNothing));
        vm_ = LoadLibraryW(u"fakevm.dll");
        ASSERT_NE(vm_, nullptr);
        // The fake and the module's globals outlive a test, so they are put back here; otherwise
        // the recorded requests of one test would show up in the next.
        gFake = FakeVM{};
        // Stopping does not clear this pointer, and the answer to kExecAcceptEvent4963 depends on
        // it, so a test that expects "no object manager" needs it nulled here.
        gpVMObjectManager = nullptr;
        gpVMServices = nullptr;
        // An earlier link may have left this pointing at the fake's word; the null-answer test
        // relies on it starting at the module's own variable.
        gpnLanguage = &gnLanguage;
    }
    void TearDown() override {
        // Starts are counted, so one stop is not enough after a test that started twice; the loop
        // runs until the link is gone, before the VM library it refers to is freed.
        while (gpModuleLink)
            nExecution(kExecStop, 0);
        gnModuleStartCount = 0;
        FreeLibrary(vm_);
    }

    // Sends one start request. A null `vm` selects the fixture's fake library, and `size` goes
    // into the block's size word as given, whatever the real size of the structure. The block
    // lives on the stack and is gone when the call returns.
    int32_t Start(uint32_t a = 1, uint32_t b = 1, uint32_t size = 16,
                  IVMServices* services = nullptr, HMODULE vm = nullptr) {
        STModuleStartBlock block{size, vm != nullptr ? vm : vm_, a, b, services};
        return nExecution(kExecStart, reinterpret_cast<intptr_t>(&block));
    }

    HMODULE vm_ = nullptr;
};

TEST_F(ModuleLinkTest, StartAsksForTheServicesInOrderAndKeepsThem) {
    ASSERT_EQ(Start(), 1);
    // Comparing the whole vector checks the order and also that none of the sixteen numbers is
    // asked for twice.
    const std::vector<intptr_t> expected{9, 10, 12, 13, 2, 18, 15, 20, 14, 17, 7, 1, 5, 3, 4, 8};
    EXPECT_EQ(gFake.asked, expected);
    EXPECT_EQ(gpVMObjectManager, reinterpret_cast<IVMObjectManager*>(&gFake.objectManagerToken));
    EXPECT_EQ(gpVMServices, reinterpret_cast<IVMServices*>(&gFake.servicesToken));
    EXPECT_EQ(gnLanguage, 9);
    EXPECT_EQ(gpnLanguage, &gFake.languageWord);
    EXPECT_EQ(gnVMRunTimeKind, 5);
    EXPECT_EQ(gnVMOptionFlags, 0x9000);
    EXPECT_EQ(gpModuleLink->hVMModule, vm_);
}

// Both starts pass the same non-null pointer. With a size word of 8 it is ignored and the VM is
// asked; with 12 it is taken and the VM is not asked.
TEST_F(ModuleLinkTest, ServicesObjectOfTheBlockIsUsedOnlyWhenTheSizeWordSaysItIsThere) {
    int32_t given = 0;
    auto* services = reinterpret_cast<IVMServices*>(&given);

    ASSERT_EQ(Start(1, 1, 8, services), 1);
    EXPECT_EQ(gpVMServices, reinterpret_cast<IVMServices*>(&gFake.servicesToken));
    nExecution(kExecStop, 0);

    // Drops the requests of the first start, so the count below covers the second one alone.
    gFake.asked.clear();
    ASSERT_EQ(Start(1, 1, 12, services), 1);
    EXPECT_EQ(gpVMServices, services);
    EXPECT_EQ(std::count(gFake.asked.begin(), gFake.asked.end(), kServiceServices), 0);
}

// A 0 answer must not overwrite gpnLanguage. It still points at gnLanguage, which received the 9
// answered for kServiceLanguage.
TEST_F(ModuleLinkTest, NullLanguageWordKeepsTheModulesOwn) {
    gFake.answerLanguageWord = false;
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(gpnLanguage, &gnLanguage);
    EXPECT_EQ(*gpnLanguage, 9);
}

TEST_F(ModuleLinkTest, StartsAndStopsAreCountedAndTheLastStopUnlinks) {
    ASSERT_EQ(Start(), 1);
    const size_t askedOnce = gFake.asked.size();
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(gFake.asked.size(), askedOnce) << "a second start links nothing again";
    EXPECT_EQ(gnModuleStartCount, 2);

    EXPECT_EQ(nExecution(kExecStop, 0), 1);
    EXPECT_TRUE(gpModuleLink);
    // Two starts and one stop leave a count of 1, so the link still handles the event and answers
    // 1.
    EXPECT_EQ(nExecution(kExecAcceptEvent4963, 0), 1);

    EXPECT_EQ(nExecution(kExecStop, 0), 1);
    EXPECT_FALSE(gpModuleLink);
    EXPECT_EQ(nExecution(kExecAcceptEvent4963, 0), 2) << "object manager known, no link";

    // The count stays at 0 instead of going to -1, which would make the next start miscount.
    EXPECT_EQ(nExecution(kExecStop, 0), 1) << "an unmatched stop does nothing";
    EXPECT_EQ(gnModuleStartCount, 0);

    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(gFake.asked.size(), 2 * askedOnce) << "a start after the final stop links again";
}

TEST_F(ModuleLinkTest, StopBeforeAnyStartAnswersOne) {
    EXPECT_EQ(nExecution(kExecStop, 0), 1);
    EXPECT_FALSE(gpModuleLink);
    EXPECT_EQ(nExecution(kExecAcceptEvent4963, 0), 1) << "no object manager yet";
}

TEST_F(ModuleLinkTest, VMLibraryWithoutExecutionFailsAndTheNextStartLinks) {
    // The load itself succeeds; the failure comes later, when the name "Execution" resolves to
    // null.
    HMODULE novm = LoadLibraryW(u"novm.dll");
    ASSERT_NE(novm, nullptr);
    EXPECT_EQ(Start(1, 1, 16, nullptr, novm), 0);
    EXPECT_TRUE(gFake.asked.empty());
    EXPECT_FALSE(gpModuleLink) << "a failed start leaves no link behind";
    EXPECT_EQ(gnModuleStartCount, 0);

    EXPECT_EQ(Start(), 1);
    EXPECT_FALSE(gFake.asked.empty());
    FreeLibrary(novm);
}

TEST_F(ModuleLinkTest, OtherCodes) {
    EXPECT_EQ(nExecution(kExecEvent5238, 0), 0);
    EXPECT_EQ(nExecution(kExecEvent4879, 0), 1);
    EXPECT_EQ(nExecution(kExecEvent5684, 0), 1);
    EXPECT_EQ(nExecution(kExecEvent5864, 0), 1);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(nExecution(kExecEvent5238, 0), 0);
    EXPECT_EQ(nExecution(kExecEvent4879, 0), 1);
    // Sent while a link exists, so the 0 comes from the code being unhandled and not from a
    // missing link.
    for (int32_t code : {0, 1, 3053, 3984, 3986, 4876, 99999, -1}) {
        EXPECT_EQ(nExecution(code, 0), 0) << code;
    }
    // SetUp does not reset this global, and `token` dies with the test, so the old value has to be
    // restored below.
    IVMLocale* before = gpVMLocale;
    int32_t token = 0;
    EXPECT_EQ(nExecution(kExecSetLocale, reinterpret_cast<intptr_t>(&token)), 1);
    EXPECT_EQ(gpVMLocale, reinterpret_cast<IVMLocale*>(&token));
    gpVMLocale = before;
}

TEST_F(ModuleLinkTest, FinalStopClosesTheTypePools) {
    ASSERT_EQ(Start(), 1);
    // Taken before the stop and used after it, so the pool object must outlive the link; closing
    // it only changes its state, with nCount at -1.
    CZEPObjectPool& pool = TypePool(EPooledType::kCouleur);
    nExecution(kExecStop, 0);
    EXPECT_EQ(pool.nCount, -1);
    // A block given back to a closed pool goes to the heap (the sanitizer sees no leak).
    pool.Free(pool.pAlloc(44));
    EXPECT_EQ(pool.nCount, -1);
}

// Release counts but does not delete, so a holder can live on the stack. The initial 1 stands for
// the reference the cache entry owns.
class CountingHolder final : public IFontCacheHolder {
public:
    void AddRef() override { ++references; }
    void Release() override { --references; }
    int references = 1;
};

TEST_F(ModuleLinkTest, OnlyTheFinalStopEmptiesTheFontCache) {
    ASSERT_EQ(Start(), 1);
    ASSERT_EQ(Start(), 1);
    CountingHolder holder;
    // Every field is given a value other than its cleared one, so the checks after the final stop
    // show real clearing.
    STFontCacheEntry& entry = gFontCache.Entries()[5];
    entry.nUseStamp = 7;
    entry.nKind = 1;
    entry.nEffectiveDpi = 96;
    entry.desc.sFaceName = u"Arial";
    entry.desc.dSize = 12.0;
    entry.pHolder = &holder;

    nExecution(kExecStop, 0);
    EXPECT_EQ(holder.references, 1) << "the first of two stops releases nothing";
    EXPECT_EQ(entry.pHolder, &holder);

    // The count falls from 1 to 0 here; a second Release would show as -1.
    nExecution(kExecStop, 0);
    EXPECT_EQ(holder.references, 0);
    EXPECT_EQ(entry.pHolder, nullptr);
    EXPECT_EQ(entry.nUseStamp, 0);
    EXPECT_EQ(entry.nKind, 0);
    EXPECT_EQ(entry.nEffectiveDpi, 0);
    EXPECT_EQ(entry.desc.sFaceName.nGetLength(), 0);
    EXPECT_EQ(entry.desc.dSize, 0.0);
}

TEST(ModuleVersion, LanguageLetterOfTheMarker) {
    struct Case {
        WCHAR letter;
        int32_t language;
    };
    for (Case c : {Case{u'A', 9}, Case{u'C', 4}, Case{u'E', 10}, Case{u'F', 12}, Case{u'Z', 12}}) {
        WCHAR marker[] = u"VersionVI: 01F270077j";
        // Index 13 is the letter after "VersionVI: 01": ten characters up to the colon, a blank,
        // then two digits. 'Z' gets 12, the same answer as 'F'.
        marker[13] = c.letter;
        EXPECT_EQ(nLanguageFromMarker(marker), c.language) << static_cast<char>(c.letter);
    }
    EXPECT_EQ(nLanguageFromMarker(gszVersionMarker), 12);
}

// The link fixture also runs ModuleLoad, so in a shared process this is a repeated call; the null
// at the end shows that it did not chain a descriptor twice.
TEST(ModuleLoad, DescriptorsAreChainedSixtyOneFirst) {
    ModuleLoad();
    ASSERT_EQ(gpComposanteList, &gComposante61Desc);
    EXPECT_EQ(gComposante61Desc.pNext, &gComposante25Desc);
    EXPECT_EQ(gComposante25Desc.pNext, nullptr);
    EXPECT_EQ(gComposante61Desc.nComposante, 61);
    EXPECT_EQ(gComposante25Desc.nComposante, 25);
}

TEST(TypePools, KeepTenBlocksAndReuseThem) {
    // The 10 is the number of free blocks the pool may keep; the 0 is the current count.
    CZEPObjectPool pool{10, 0, nullptr, nullptr};
    std::vector<void*> blocks;
    // Eleven blocks are taken before one is given back, so none is a reuse of another.
    for (int i = 0; i < 11; ++i)
        blocks.push_back(pool.pAlloc(48));
    // Given back in order: blocks[0] to blocks[9] fill the pool and blocks[10] goes to the heap,
    // which leaves blocks[9] at the head of the free list.
    for (void* b : blocks)
        pool.Free(b);
    EXPECT_EQ(pool.nCount, 10) << "the eleventh block is freed, not kept";
    void* reused = pool.pAlloc(48);
    EXPECT_EQ(reused, blocks[9]) << "the last block given back is handed out first";
    EXPECT_EQ(pool.nCount, 9);
    // Handed back before Close, so that Close releases it along with the other nine.
    pool.Free(reused);
    pool.Close();
    EXPECT_EQ(pool.nCount, -1);
    EXPECT_EQ(pool.pFreeHead, nullptr);
}

}  // namespace
