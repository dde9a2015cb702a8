/*
 * Checks that the Unicode components are fetched from the VM services on first use, kept until
 * forgotten, and used to find the script of a text. The fixture puts a recording service into the
 * global gpVMServices, so each fetch by CUnicodeManagerLink can be counted and its codes compared.
 * The link's state is shared by the whole process, so it is forgotten before and after every test.
 */
#include "text/unicode_manager_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "draw/gdi/text_run_uniscribe.h"
#include "draw/text_layout.h"
#include "foundation/vm_links.h"
#include "vm/protocol/unicode_components.h"

namespace {

// ASCII gives script 25 and the rest 2, never 0. A 0 from nGetTextScript thus comes from a missing
// component or from text that is null or empty.
class Manager final : public IUnicodeManagerProxy {
public:
    int32_t nGetProtocol() override { return 1; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override { return 59; }
    void Release() override {}
    int32_t nGetScriptCode(uint32_t c) override { return c < 0x80 ? 25 : 2; }
};

class Renderer final : public IUnicodeRendererProxy {
public:
    int32_t nGetProtocol() override { return 1; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override { return 59; }
    void Release() override {}
    int32_t nReorderText(const WCHAR* text, int32_t length, WCHAR* out, int32_t capacity, int32_t,
                         int32_t, int32_t) override {
        // Writes no more than the capacity: "abcd" with room for 2 gives "dc" and returns 2.
        const int32_t n = length < capacity ? length : capacity;
        for (int32_t i = 0; i < n; ++i)
            out[i] = text[length - 1 - i];
        return n;
    }
};

// Records the queries; answers the two components by name.
class RecordingServices final : public IVMServices {
public:
    IComposanteProxy* pQueryComposanteProxy(int32_t code, int32_t composante, LPCWSTR name,
                                            CXError*) override {
        ++queries;
        // Packs both codes into one number: 76 and 59 become 7659.
        codes.push_back(code * 100 + composante);
        // A refused query has already been counted and recorded, so failed attempts show up in
        // codes.
        if (!answer) return nullptr;
        const std::u16string n(name);
        if (n == u"UnicodeManager") return &manager;
        if (n == u"UnicodeRenderer") return &renderer;
        return nullptr;
    }
    void* pCreateComposanteObject(int32_t, int32_t, int32_t, int32_t, LPCWSTR, int32_t,
                                  int32_t) override {
        return nullptr;
    }
    int32_t nGetServiceValue(int32_t, int32_t) override { return 0; }

    // Atomic because the thread test may reach it from several threads.
    std::atomic<int32_t> queries{0};
    std::vector<int32_t> codes;
    bool answer = true;
    Manager manager;
    Renderer renderer;
};

class UnicodeLinkTest : public ::testing::Test {
protected:
    UnicodeLinkTest() {
        ForgetUnicodeComponents();
        saved = gpVMServices;
        gpVMServices = &services;
    }
    // The link may still point at the proxies inside services, which die with the fixture, so it
    // has to forget them here.
    ~UnicodeLinkTest() override {
        ForgetUnicodeComponents();
        gpVMServices = saved;
    }
    RecordingServices services;
    IVMServices* saved = nullptr;
};

TEST_F(UnicodeLinkTest, AsksOnceWithTheComponentCodesAndAgainAfterAFailure) {
    services.answer = false;
    EXPECT_EQ(CUnicodeManagerLink::pGetUnicodeManager(), nullptr);
    services.answer = true;
    EXPECT_EQ(CUnicodeManagerLink::pGetUnicodeManager(), &services.manager);
    EXPECT_EQ(CUnicodeManagerLink::pGetUnicodeManager(), &services.manager);
    EXPECT_EQ(CUnicodeManagerLink::pGetUnicodeRenderer(), &services.renderer);
    // The failure is not remembered, hence 7659 twice. The third call for the manager adds
    // nothing, and the renderer has its own query, 7759.
    EXPECT_EQ(services.codes, (std::vector<int32_t>{7659, 7659, 7759}));
    ForgetUnicodeComponents();
    EXPECT_EQ(CUnicodeManagerLink::Instance().pUnicodeManager, nullptr);
    EXPECT_EQ(CUnicodeManagerLink::pGetUnicodeManager(), &services.manager);
}

TEST_F(UnicodeLinkTest, ThreadsShareOneFetch) {
    std::vector<std::thread> threads;
    std::atomic<int32_t> wrong{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            // 4 threads x 100 calls, all racing for the first fetch. Wrong answers are counted and
            // checked after the joins.
            for (int k = 0; k < 100; ++k)
                if (CUnicodeManagerLink::pGetUnicodeManager() != &services.manager) ++wrong;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(services.queries, 1);
}

TEST_F(UnicodeLinkTest, TextScriptIsTheFirstNonCommonScriptOrZero) {
    services.answer = false;
    EXPECT_EQ(nGetTextScript(u"\u0633", 1), 0);  // no component
    services.answer = true;
    // The first character has script 2 and the second 25: the first one decides.
    EXPECT_EQ(nGetTextScript(u"\u0633a", 2), 2);
    // A null text gives 0 even with a length of 3, so the length is not trusted to mean there are
    // characters.
    EXPECT_EQ(nGetTextScript(nullptr, 3), 0);
    EXPECT_EQ(nGetTextScript(u"", 0), 0);
}

}  // namespace
