// The component-instance base: error object lifetime, call context, requests, SetError.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/composante.h"
#include "foundation/module_def.h"
#include "foundation/vm_links.h"
#include "platform/win32/kernel.h"
#include "vm/protocol/error_object.h"

namespace {

// An instance with handlers a test can script; it notes its destruction.
class ScriptedComposante final : public CXComposante {
public:
    // The flag is written from the destructor, so it has to outlive the instance.
    explicit ScriptedComposante(bool* destroyed = nullptr) : m_pbDestroyed(destroyed) {}

    int32_t nGetProtocol() override { return 8; }
    int32_t nGetVersion() override { return 2; }
    // A new instance's error object reports this number as its module.
    int32_t nGetComposante() override { return 61; }
    int32_t nOnRequest(int32_t value) override {
        // The observation comes before the script, so context and thread are recorded even when
        // the script throws.
        Observe();
        if (onRequest) onRequest(value);
        // Doubling lets a test see in the result which value arrived: 21 comes back as 42.
        return value * 2;
    }
    void OnRequest2(int32_t value1, int32_t value2) override {
        Observe();
        if (onRequest2) onRequest2(value1, value2);
    }
    void OnRequest3(intptr_t value) override { lastRequest3 = value; }

    std::function<void(int32_t)> onRequest;
    std::function<void(int32_t, int32_t)> onRequest2;
    // Kept from inside the handler, because the context is put back before the request call
    // returns.
    STCallContext* contextInHandler = nullptr;
    DWORD threadInHandler = 0;
    intptr_t lastRequest3 = 0;

private:
    // Private, so a test can neither delete an instance nor let one die on the stack; it ends
    // through Release or DeletingDestructor.
    ~ScriptedComposante() override {
        if (m_pbDestroyed != nullptr) *m_pbDestroyed = true;
    }
    void Observe() {
        contextInHandler = pGetCallContext();
        threadInHandler = nGetCallThread();
    }

    bool* m_pbDestroyed;
};

// The destructor is private, so unique_ptr needs this deleter, which gives up the one reference a
// new instance starts with.
struct ReleaseInstance {
    void operator()(IXComposante* instance) const { instance->Release(); }
};
using Instance = std::unique_ptr<ScriptedComposante, ReleaseInstance>;

Instance NewInstance(bool* destroyed = nullptr) {
    return Instance(new ScriptedComposante(destroyed));
}

// Makes distinct addresses that are only compared and must not be dereferenced: tag 1 gives 0x1010
// and tag 2 gives 0x1020.
STCallContext* FakeContext(int tag) {
    return reinterpret_cast<STCallContext*>(static_cast<intptr_t>(0x1000 + tag * 0x10));
}

class ComposanteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The language is a setting shared beyond one test, so the old value is kept here and put
        // back in TearDown.
        m_nSavedLanguage = *gpnLanguage;
        *gpnLanguage = LANG_FRENCH;
    }
    void TearDown() override { *gpnLanguage = m_nSavedLanguage; }

private:
    int32_t m_nSavedLanguage = 0;
};

TEST_F(ComposanteTest, NewInstanceHoldsItsOwnCleanErrorObject) {
    Instance instance = NewInstance();
    CXError* error = instance->pGetError();
    ASSERT_NE(error, nullptr);
    // pGetError adds no reference: the single one belongs to the instance, and a caller who wants
    // to keep the object must call AddRef.
    EXPECT_EQ(error->nGetRefCount(), 1);
    EXPECT_EQ(error->nGetLevel(), kErrorLevelNone);
    EXPECT_EQ(error->nGetModuleNumber(), 61);
    EXPECT_EQ(instance->pGetCallContext(), nullptr);
    EXPECT_EQ(instance->nGetOwnerThread(), GetCurrentThreadId());
    // The call thread stays 0 until a context is set for the first time.
    EXPECT_EQ(instance->nGetCallThread(), 0u);
    EXPECT_NE(NewInstance()->pGetError(), error) << "one error object per instance";

    EXPECT_EQ(instance->nZero(), 0);
    EXPECT_EQ(instance->bTrue(), 1);
    EXPECT_EQ(instance->ForwardSlot19(), 1);
    // The forwarder must end in OnRequest3, which stores the value.
    instance->ForwardSlot23(77);
    EXPECT_EQ(instance->lastRequest3, 77);
}

TEST_F(ComposanteTest, ReleaseDestroysTheInstanceAndDropsItsErrorReference) {
    bool destroyed = false;
    ScriptedComposante* instance = new ScriptedComposante(&destroyed);
    CXError* error = instance->pGetError();
    error->AddRef();  // kept past the instance to watch its count
    EXPECT_EQ(static_cast<IXComposante*>(instance)->Release(), 0);
    EXPECT_TRUE(destroyed);
    // The count was 2 before the Release; the one left is the test's own, which is why the object
    // can still be read here.
    EXPECT_EQ(error->nGetRefCount(), 1);
    error->Release();
}

TEST_F(ComposanteTest, DeletingDestructorWithoutFlagLeavesTheMemory) {
    // An instance built in place: flag 0 runs the destructors and frees nothing.
    alignas(ScriptedComposante) unsigned char storage[sizeof(ScriptedComposante)];
    bool destroyed = false;
    // The global placement form builds the object in the given storage and allocates nothing for
    // the instance itself.
    auto* instance = ::new (storage) ScriptedComposante(&destroyed);
    CXError* error = instance->pGetError();
    error->AddRef();
    // The storage is on the stack, so freeing it would be an error, yet the instance's reference
    // to its error object must still be dropped.
    instance->DeletingDestructor(0);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(error->nGetRefCount(), 1);
    error->Release();
}

TEST_F(ComposanteTest, CallContextAnswersThePreviousOneAndRecordsTheThread) {
    Instance instance = NewInstance();
    EXPECT_EQ(instance->pSetCallContext(FakeContext(1)), nullptr);
    EXPECT_EQ(instance->nGetCallThread(), GetCurrentThreadId());
    // The previous context is returned so that a caller can put it back after a nested call.
    EXPECT_EQ(instance->pSetCallContext(FakeContext(2)), FakeContext(1));
    EXPECT_EQ(instance->pGetCallContext(), FakeContext(2));

    DWORD other = 0;
    // Setting even a null context records the calling thread. The join comes before the checks, so
    // they read finished values without a race.
    std::thread([&] {
        other = GetCurrentThreadId();
        instance->pSetCallContext(nullptr);
    }).join();
    EXPECT_NE(other, GetCurrentThreadId());
    EXPECT_EQ(instance->nGetCallThread(), other);
    EXPECT_EQ(instance->nGetOwnerThread(), GetCurrentThreadId()) << "the owner stays";
    EXPECT_EQ(instance->pGetCallContext(), nullptr);
}

TEST_F(ComposanteTest, OnlyOptionOneReplacesTheOwnerThread) {
    Instance instance = NewInstance();
    const DWORD owner = instance->nGetOwnerThread();
    // Any option but 1 must be refused and leave the owner as it was, so the owner is compared
    // before option 1 is tried.
    EXPECT_FALSE(instance->bSetOption(2, 4242));
    EXPECT_FALSE(instance->bSetOption(0, 4242));
    EXPECT_EQ(instance->nGetOwnerThread(), owner);
    EXPECT_TRUE(instance->bSetOption(1, 4242));
    EXPECT_EQ(instance->nGetOwnerThread(), 4242u);
}

TEST_F(ComposanteTest, RequestsRunWithTheRecordAsContextThenRestoreIt) {
    Instance instance = NewInstance();
    // An outer context is in place first, so that restoring it can be told apart from merely
    // clearing it.
    instance->pSetCallContext(FakeContext(5));
    // The handlers receive 21 and 34; the leading pair 11 and 22 is not passed to them as
    // arguments.
    STComposanteRequest request{{11, 22}, 21, 34};

    EXPECT_EQ(instance->nRunRequest(&request), 42) << "slot 21 gets the third word";
    // The address of the record itself serves as the context while the handler runs.
    EXPECT_EQ(instance->contextInHandler, reinterpret_cast<STCallContext*>(&request));
    EXPECT_EQ(instance->threadInHandler, GetCurrentThreadId());
    EXPECT_EQ(instance->pGetCallContext(), FakeContext(5));

    int32_t seen1 = 0, seen2 = 0;
    instance->onRequest2 = [&](int32_t a, int32_t b) {
        seen1 = a;
        seen2 = b;
    };
    // The first request left this same address behind, so it is cleared to prove that the second
    // request sets it again.
    instance->contextInHandler = nullptr;
    EXPECT_TRUE(instance->bRunRequest2(&request));
    EXPECT_EQ(seen1, 21);
    EXPECT_EQ(seen2, 34);
    EXPECT_EQ(instance->contextInHandler, reinterpret_cast<STCallContext*>(&request));
    EXPECT_EQ(instance->pGetCallContext(), FakeContext(5));

    // A null record is answered with 0 or false.
    EXPECT_EQ(instance->nRunRequest(nullptr), 0);
    EXPECT_FALSE(instance->bRunRequest2(nullptr));
}

TEST_F(ComposanteTest, RequestTwoAnswersFalseWhenTheHandlerSetsAnError) {
    Instance instance = NewInstance();
    ScriptedComposante* self = instance.get();
    // The handler returns nothing, so the instance's error is the only way it can report a
    // failure. The lambda takes a plain pointer because it is stored inside the instance it refers
    // to.
    instance->onRequest2 = [self](int32_t, int32_t) { self->SetError(gModuleDef, 610012); };
    STComposanteRequest request{{0, 0}, 1, 2};
    EXPECT_FALSE(instance->bRunRequest2(&request));
    EXPECT_EQ(instance->pGetError()->nGetErrorNumber(), 610012u);
}

// Whatever a handler throws stays in the module: the error object tells the failure.
TEST_F(ComposanteTest, ExceptionsOfRequestHandlersBecomeTheInstancesError) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        uint32_t number;
    };
    const Case cases[] = {
        {"module error",
         [] {
             // This exception carries a number, which must arrive in the instance's error. The
             // other cases carry none and must give number 0.
             _CXErrorModule61 error;
             error.SetError(gModuleDef, 610001);
             throw error;
         },
         610001},
        {"error without a level", [] { throw _CXErrorModule61(); }, 0},
        {"bad_alloc", [] { throw std::bad_alloc(); }, 0},
        {"anything", [] { throw 17; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new instance for each case keeps the error of one case from satisfying the next.
        Instance instance = NewInstance();
        instance->pSetCallContext(FakeContext(3));
        instance->onRequest = [&](int32_t) { c.raise(); };
        instance->onRequest2 = [&](int32_t, int32_t) { c.raise(); };
        STComposanteRequest request{{0, 0}, 5, 6};

        EXPECT_EQ(instance->nRunRequest(&request), 0);
        // The outer context must come back on the throwing path too, or later calls would see a
        // record that no longer exists.
        EXPECT_EQ(instance->pGetCallContext(), FakeContext(3));
        // Number 0 does not mean success: bIsError has to be true for the cases without a number
        // as well.
        EXPECT_TRUE(instance->pGetError()->bIsError());
        EXPECT_EQ(instance->pGetError()->nGetErrorNumber(), c.number);

        // Cleared so that the error found after the second request can only come from that
        // request.
        instance->pGetError()->Clear();
        EXPECT_FALSE(instance->bRunRequest2(&request));
        EXPECT_EQ(instance->pGetCallContext(), FakeContext(3));
        EXPECT_TRUE(instance->pGetError()->bIsError());
    }
}

TEST_F(ComposanteTest, SetErrorFillsTheInstancesErrorWithTheInserts) {
    Instance instance = NewInstance();
    instance->SetError(gModuleDef, 610007, -3);
    // The pointer is fetched once and used for both errors, since SetError refills the same
    // object.
    const CXError* error = instance->pGetError();
    EXPECT_EQ(error->nGetErrorNumber(), 610007u);
    EXPECT_EQ(error->nGetLevel(), 3);
    ASSERT_NE(error->pGetMessage(), nullptr);
    // Only the inserted value is looked for, so the test does not depend on the wording of the
    // message.
    EXPECT_NE(std::u16string(error->pGetMessage()).find(u"-3"), std::u16string::npos);

    instance->SetError(gModuleDef, 250004);  // no such number
    // An unknown number is stored as 0, but the level stays at 3, so the failure is not lost.
    EXPECT_EQ(error->nGetErrorNumber(), 0u);
    EXPECT_EQ(error->nGetLevel(), 3);
}

// The VM reads the error object's leading fields by their layout.
TEST_F(ComposanteTest, ErrorObjectHeadMatchesTheErrorObject) {
    Instance instance = NewInstance();
    instance->SetError(gModuleDef, 610002);
    // With a trace added, the pointer comparison below is not just null against null.
    instance->pGetError()->AddTrace(u"##(Test)-trace##");
    const CXError* error = instance->pGetError();
    STErrorObjectHead head;
    // The leading bytes are copied out, because reading the object through a pointer to the
    // unrelated head type would break the aliasing rules. The fields must therefore keep their
    // order and size at the front of the error object.
    std::memcpy(&head, static_cast<const void*>(error), sizeof head);
    EXPECT_EQ(head.nRefCount, 1);
    // The raw field is compared here, not the answer of nGetLevel: 0x10001 is 1 with bit 16 set as
    // well.
    EXPECT_EQ(head.nLevel, 0x10001);
    EXPECT_EQ(head.nErrorNumber, 610002u);
    EXPECT_EQ(head.pMessage, error->pGetMessage());
    EXPECT_EQ(head.pTrace, error->pGetTrace());
    ASSERT_NE(head.pTrace, nullptr);
}

}  // namespace
