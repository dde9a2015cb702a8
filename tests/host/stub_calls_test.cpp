// How the runner calls a stub, seen from the stub: a small component of test stubs stands in
// for the module, so that what each stub receives (its argument storage, the call context and
// its arguments by position, the object of a method) and what the runner does with results
// and errors can be checked one by one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "host/run/script_runner.h"
#include "host/vm/vm_value_record.h"
#include "support/counted_vm_object.h"
#include "vm/protocol/composante_protocol.h"
#include "vm/protocol/vm_context.h"
#include "vm/protocol/vm_types.h"

namespace {

// An error object in the family's shape: the operations the VM calls, then the head fields.
class FakeError {
public:
    // FakeError shares no base with CXError and is reached through a cast pointer, so the order of
    // its virtual functions and fields is what callers depend on. Adding or moving one shifts
    // those after it.
    virtual ~FakeError() { Clear(); }
    virtual int32_t Release() { return 0; }
    virtual WCHAR* DupText(WCHAR**, LPCWSTR) { return nullptr; }
    virtual WCHAR* ReallocText(WCHAR**, int32_t) { return nullptr; }
    virtual WCHAR* AssignText(WCHAR**, LPCWSTR) { return nullptr; }
    virtual WCHAR* AppendText(WCHAR**, LPCWSTR) { return nullptr; }
    // Setting the pointer to null makes a second Clear harmless, as free accepts null.
    virtual void FreeText(WCHAR** text) {
        std::free(*text);
        *text = nullptr;
    }
    virtual void AddNestedError(void*, bool, bool) {}
    virtual void ClearNestedErrors() { ++nestedClears; }
    virtual void CopyFrom(const void*) {}

    // Any earlier message is freed first. The zeroed extra character ends the text, since the copy
    // takes only the characters themselves; the memory comes from calloc because FreeText uses
    // free.
    void Set(int32_t newLevel, uint32_t newNumber, const std::u16string& text) {
        Clear();
        level = newLevel;
        number = newNumber;
        message = static_cast<WCHAR*>(std::calloc(text.size() + 1, sizeof(WCHAR)));
        std::memcpy(message, text.data(), text.size() * sizeof(WCHAR));
    }
    void Clear() { FreeText(&message); }

    int32_t references = 1;
    int32_t level = 1;
    uint32_t number = 0;
    WCHAR* message = nullptr;
    WCHAR* trace = nullptr;
    int nestedClears = 0;
};

// A component instance that keeps the call context it is given (slot 12).
class FakeInstance final : public IXComposante {
public:
    int32_t nGetProtocol() override { return 8; }
    int32_t nGetVersion() override { return 2; }
    // The same number as the component the fixture describes and as the 61 in the script's f61_1.
    int32_t nGetComposante() override { return 61; }
    void Reserved3() override {}
    void Reserved4() override {}
    void Reserved5() override {}
    // Only counts: the instance is a member of the fixture and must not delete itself. The
    // fixture's destructor expects exactly one release.
    int32_t Release() override {
        ++releases;
        return 0;
    }
    int32_t nZero() override { return 0; }
    CXError* pGetError() override { return reinterpret_cast<CXError*>(&error); }
    int32_t ForwardSlot19() override { return 1; }
    void ForwardSlot20() override {}
    bool bSetOption(int32_t, intptr_t) override { return false; }
    // Handing back the previous context lets a caller put it back after a call. A stub can read
    // `current` while it runs, and the tests expect null again afterwards.
    STCallContext* pSetCallContext(STCallContext* context) override {
        STCallContext* previous = current;
        current = context;
        return previous;
    }
    int32_t nRunRequest(STComposanteRequest*) override { return 0; }
    bool bRunRequest2(STComposanteRequest*) override { return true; }
    void ForwardSlot23(intptr_t) override {}
    void DoNothing1(intptr_t) override {}
    void Reserved17() override {}
    void DeletingDestructor(uint32_t) override {}
    int32_t bTrue() override { return 1; }
    void Reserved20() override {}
    int32_t nOnRequest(int32_t) override { return 0; }
    void OnRequest2(int32_t, int32_t) override {}
    void OnRequest3(intptr_t) override {}

    FakeError error;
    STCallContext* current = nullptr;
    int releases = 0;
};

// What the last stub saw.
struct Seen {
    FakeInstance* instance = nullptr;
    STCallContext* current = nullptr;
    int32_t word = 0;
    double real = 0.0;
    std::u16string text;
    bool nullText = false;
    int32_t valueType = -1;
    void* object = nullptr;
    std::vector<int64_t> byPosition;  // slot 128 from position 1 until it fails
    int32_t objectRead = 0;           // slot 211 at the last position
    CXError* methodError = nullptr;
};
// The stubs are plain functions with no pointer to the fixture, so they leave their findings in a
// global. The fixture's constructor resets it, and a second call in one script overwrites what it
// sets.
Seen gSeen;

// Reads plain values from position 1 until slot 128 refuses one, then asks slot 211 about that
// same position. The second answer tells an object (1) from the end of the arguments (0). For (1,
// 5, thing) the words are 1 and 5, and position 3 is the object. An object in the middle would end
// the list early.
std::vector<int64_t> ReadAll(STCallContext* context, int32_t* objectRead) {
    std::vector<int64_t> words;
    for (int32_t position = 1;; ++position) {
        qxhost::VMValue value;
        if (context->pContext->bReadArgument(position, context->nCallHandle, value.Record(),
                                             nullptr) == 0) {
            qxhost::VMValue object;
            *objectRead = context->pContext->bReadArgumentEx(position, context->nCallHandle,
                                                             object.Record(), nullptr);
            break;
        }
        words.push_back(qxhost::ReadValueRecord(value.Record()).integer);
    }
    return words;
}

// (int32, real, text, value) -> int32 word + 1.
int32_t ScalarStub(STCallContext* context, CXComposante* instance, void** args) {
    // Undoes the cast the fixture made when it gave its FakeInstance to the holder; it holds only
    // because no other kind of instance is used here.
    gSeen.instance = reinterpret_cast<FakeInstance*>(instance);
    gSeen.current = gSeen.instance->current;
    // Each entry of args is the address of the argument's storage: the integer and the real are
    // copied from it, the text entry leads to a pointer that may be null, and the value entry is a
    // whole record.
    std::memcpy(&gSeen.word, args[0], sizeof(int32_t));
    std::memcpy(&gSeen.real, args[1], sizeof(double));
    const auto* text = *static_cast<const char16_t* const*>(args[2]);
    gSeen.nullText = text == nullptr;
    gSeen.text = text != nullptr ? text : u"";
    // The mask keeps the low byte of the type word, which is what the test compares with the type
    // constant.
    gSeen.valueType = static_cast<STVMValueRecord*>(args[3])->body.nTypeWord & 0xFF;
    const int32_t result = gSeen.word + 1;
    context->pContext->nSetResult(context->nCallHandle, &result, kVMInt32);
    return 0;
}

// (int32 count, ...) with variable arguments: reads them all by position; fails on count 0.
int32_t VariableStub(STCallContext* context, CXComposante* instance, void** args) {
    std::memcpy(&gSeen.word, args[0], sizeof(int32_t));
    gSeen.byPosition = ReadAll(context, &gSeen.objectRead);
    // The stub still returns 0 after setting the error, so the runner has to notice the failure
    // from the instance's error object.
    if (gSeen.word == 0)
        reinterpret_cast<FakeInstance*>(instance)->error.Set(3, 610007, u"first line\r\nsecond");
    return 0;
}

// A method of Thing taking one int32; hands back a real through slot 181.
int32_t MethodStub(CZEPObject* object, void** args, STPropertyContext* context, CXError* error) {
    gSeen.object = object;
    std::memcpy(&gSeen.word, args[0], sizeof(int32_t));
    gSeen.methodError = error;
    const double result = 0.5;
    return context->pContext->nSetPropertyResult(context, &result, kVMReal8);
}

class StubCalls : public testing::Test {
protected:
    // In each type list the first entry is the result, with 0 for none, and the arguments follow.
    // The count word holds the number of arguments together with flags: 4 for the scalar stub, and
    // 2 for the method, whose object counts as an argument.
    StubCalls() {
        scalar_.stub.pfnCall = ScalarStub;
        variable_.stub.pfnCall = VariableStub;
        method_.stub.pfnMethod = MethodStub;
        qxhost::ComponentInfo component;
        component.number = 61;
        component.typeNames = {"Test:ZEP:Thing"};
        const VMTypeWord thing = MakeTypeWord(kVMObject, 0, 1);
        component.functions = {
            Function(1,
                     {MakeTypeWord(kVMInt32), MakeTypeWord(kVMInt32), MakeTypeWord(kVMReal8),
                      MakeTypeWord(kVMText), MakeTypeWord(kVMValue)},
                     4, &scalar_),
            Function(2, {0, MakeTypeWord(kVMInt32)}, 1 | kOverloadVariableArgs, &variable_),
            Function(3, {MakeTypeWord(kVMReal8), thing, MakeTypeWord(kVMInt32)},
                     2 | kOverloadMethod, &method_),
        };
        descriptors_.components.push_back(std::move(component));
        instanceHolder_ = qxhost::ComposanteInstance(reinterpret_cast<CXComposante*>(&instance_));
        gSeen = {};
    }
    // The holder is reset here by hand so that its release can be checked while instance_ still
    // exists.
    ~StubCalls() override {
        instanceHolder_.Reset();
        EXPECT_EQ(instance_.releases, 1);
    }

    // Builds a function with a single overload. The record is kept as a pointer, so it must
    // outlive the descriptors; the fixture's own members do.
    static qxhost::FunctionInfo Function(int32_t number, std::vector<VMTypeWord> types,
                                         uint32_t count, const STOverloadDesc* record) {
        qxhost::FunctionInfo function;
        function.number = number;
        qxhost::OverloadInfo overload;
        overload.types = std::move(types);
        overload.countWord = count;
        overload.record = record;
        function.overloads.push_back(std::move(overload));
        return function;
    }

    // Runs the script, with `thing` as the variable `thing` when given.
    int Run(const std::string& script, CCountedVMObject* thing = nullptr) {
        // Each run gets a new runner, so variables do not carry over, while the output streams
        // belong to the fixture and keep collecting. The runner is gone when Run returns, so a
        // test can then check that the script's references were given back.
        qxrun::ScriptRunner runner({&descriptors_, &types_, 61, &instanceHolder_}, out_, err_);
        if (thing != nullptr) {
            // The script holds a reference of its own, as for an object a call answered.
            thing->AddRef();
            runner.SetVariable(
                "thing", qxrun::ScriptObject{std::make_shared<qxhost::ObjectRef>(thing), "Thing"});
        }
        std::istringstream in(script);
        return runner.Run(in);
    }

    STOverloadDesc scalar_{};
    STOverloadDesc variable_{};
    STOverloadDesc method_{};
    qxhost::ModuleDescriptors descriptors_;
    qxhost::LanguageTypes types_;
    FakeInstance instance_;
    qxhost::ComposanteInstance instanceHolder_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(StubCalls, EachArgumentIsStoredAsItsTypeAsks) {
    // The second call is the one gSeen describes: 0.25, the empty text and a text as the value.
    // The first shows that the integer 2 is accepted for a real parameter, and the results 42 and
    // 1 are the first argument plus one.
    ASSERT_EQ(Run("print(f61_1(41, 2, \"abc\", 1.5))\nprint(f61_1(0, 0.25, \"\", \"v\"))\n"),
              qxrun::kScriptOk)
        << err_.str();
    EXPECT_EQ(out_.str(), "42\n1\n");
    EXPECT_EQ(gSeen.instance, &instance_);
    // The saved context is only compared with null and not followed, because the call it belonged
    // to is over.
    EXPECT_NE(gSeen.current, nullptr) << "the instance knows the call context during the call";
    EXPECT_EQ(instance_.current, nullptr) << "and forgets it after";
    EXPECT_EQ(gSeen.real, 0.25);
    EXPECT_TRUE(gSeen.nullText) << "an empty text is a null text pointer";
    EXPECT_EQ(gSeen.valueType, kVMWideHeapText);
}

TEST_F(StubCalls, VariableArgumentsAreReadByPositionThroughTheContext) {
    ASSERT_EQ(Run("f61_2(3, 10, -20, 30, 0xFFFFFFFF)\n"), qxrun::kScriptOk) << err_.str();
    EXPECT_EQ(gSeen.word, 3);
    // The declared count is at position 1, ahead of the variable ones. 0xFFFFFFFF comes back as
    // -1, as a signed 32 bit integer.
    EXPECT_EQ(gSeen.byPosition, (std::vector<int64_t>{3, 10, -20, 30, -1}));
    EXPECT_EQ(gSeen.objectRead, 0) << "a position past the last argument fails";
}

TEST_F(StubCalls, AnObjectAmongTheVariableArgumentsIsReadOnlyWithObjects) {
    CCountedVMObject thing;
    ASSERT_EQ(Run("f61_2(1, 5, thing)\n", &thing), qxrun::kScriptOk) << err_.str();
    EXPECT_EQ(gSeen.byPosition, (std::vector<int64_t>{1, 5}));
    EXPECT_EQ(gSeen.objectRead, 1);
    // The one left is the test's own.
    EXPECT_EQ(thing.references, 1) << "the script and the call gave their references back";
}

TEST_F(StubCalls, AMethodGetsItsObjectApartAndAnswersThroughThePropertyContext) {
    CCountedVMObject thing;
    // The script writes the object as the first argument, yet the stub finds 9 in args[0].
    ASSERT_EQ(Run("print(f61_3(thing, 9))\n", &thing), qxrun::kScriptOk) << err_.str();
    EXPECT_EQ(out_.str(), "0.5\n");
    EXPECT_EQ(gSeen.object, &thing.primary) << "the object as its slot 7 answers it";
    EXPECT_EQ(gSeen.word, 9);
    EXPECT_EQ(gSeen.methodError, reinterpret_cast<CXError*>(&instance_.error));
}

TEST_F(StubCalls, AFailureIsPrintedWithItsNumberLevelAndMessageAndThenCleared) {
    // Count 0 makes the stub set its error. The script stops there, so "b" is not printed, and the
    // line break inside the message becomes "; " to keep the report on one line.
    EXPECT_EQ(Run("print(\"a\")\nf61_2(0)\nprint(\"b\")\n"), qxrun::kScriptFailed);
    EXPECT_EQ(out_.str(), "a\n");
    EXPECT_EQ(err_.str(), "line 2: error 610007 (level 3): first line; second\n");
    // Level 1 and number 0 are the values a new FakeError has, so an old failure cannot be taken
    // for one of a later call.
    EXPECT_EQ(instance_.error.level, 1);
    EXPECT_EQ(instance_.error.number, 0u);
    EXPECT_EQ(instance_.error.message, nullptr);
    EXPECT_EQ(instance_.error.nestedClears, 1);
}

}  // namespace
