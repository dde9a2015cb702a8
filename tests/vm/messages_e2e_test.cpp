// Message texts and component instances through the real module's exports, loaded and driven
// by the VM stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/message_request.h"
#include "host/vm/vm_host.h"

namespace {

// Loads the real module once for the suite and drives it through the VM host, by numbered commands
// and by component instances. Code 3 writes a message text into the caller's buffer, code 4 tells
// whether an id is known, and code 2 with 0 removes the registered callback. A text comes from the
// VM's callback when one is registered and has it, otherwise from the module's own blocks in the
// VM's current language. Settings, records and the callback are cleared before each test, because
// the VM and the module are shared.
constexpr char16_t kFrench6957[] = u"Aucune image ni aucun objet n'est associé à cette valeur.";
constexpr char16_t kEnglish6957[] = u"There is no image or object behind this value.";
constexpr char16_t kSpanish6957[] = u"No hay ninguna imagen ni objeto asociado a este valor.";
// std::size counts the terminator, hence the minus 1. This is the length of the French text alone.
constexpr int32_t kLength6957 = static_cast<int32_t>(std::size(kFrench6957) - 1);

class MessagesEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(qxhost::Vm().LoadModule(QX_MODULE_PATH, &error)) << error;
    }
    static void TearDownTestSuite() { qxhost::Vm().UnloadModule(); }

    void SetUp() override {
        vm.ResetSettings();
        vm.ClearRecords();
        ASSERT_EQ(vm.CommandeComposante(2, 0), 1);  // no VM callback left from earlier tests
    }
    void TearDown() override {
        // A test here leaves at most one start open, even when an assertion ends it early, so
        // eight stops bring the module down with room to spare.
        for (int i = 0; i < 8; ++i)
            vm.Stop();
        vm.CommandeComposante(2, 0);
    }

    // Keeps the command's return value apart from the nResult field it fills, since the two are
    // checked separately.
    struct Answer {
        int32_t answer = 0;
        int32_t result = 0;
    };
    // Code 3 into buffer (size characters); the buffer is pre-filled with 'x'.
    Answer Code3(int32_t id, std::u16string& buffer, int32_t size) {
        // At least one character is allocated even for size 0, so an untouched 'x' can prove that
        // nothing was written.
        buffer.assign(static_cast<size_t>(std::max(size, 1)), u'x');
        // nResult starts at -7, which no test expects, so a field left unwritten shows up.
        STComposanteMessage message{static_cast<int32_t>(sizeof(STComposanteMessage)), id,
                                    buffer.data(), size, -7};
        Answer a;
        a.answer = vm.CommandeComposante(3, reinterpret_cast<intptr_t>(&message));
        a.result = message.nResult;
        return a;
    }
    // Stops at the first terminator and so drops the rest of the 'x' filling.
    static std::u16string Text(const std::u16string& buffer) {
        return std::u16string(buffer.c_str());
    }

    qxhost::VirtualMachine& vm = qxhost::Vm();
};

TEST_F(MessagesEndToEnd, Code3FromTheModulesOwnBlocksForEachBufferSize) {
    ASSERT_EQ(vm.Start(1, 1), 1);
    std::u16string buffer;

    Answer a = Code3(6957, buffer, 0);
    EXPECT_EQ(a.answer, 0);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(buffer, u"x") << "no room: nothing written";

    a = Code3(6957, buffer, 1);
    EXPECT_EQ(a.answer, 0) << "cut to size - 1";
    EXPECT_EQ(buffer[0], u'\0');

    // Ten characters of room give nine of text, "Aucune im", and the terminator.
    a = Code3(6957, buffer, 10);
    EXPECT_EQ(a.answer, 9);
    EXPECT_EQ(Text(buffer), u"Aucune im");

    a = Code3(6957, buffer, 128);
    EXPECT_EQ(a.answer, kLength6957);
    EXPECT_EQ(a.result, kLength6957);
    EXPECT_EQ(Text(buffer), kFrench6957);

    a = Code3(12345, buffer, 128);
    EXPECT_EQ(a.answer, 0) << "an id nobody knows";
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(vm.CommandeComposante(3, 0), 0) << "no record";
}

TEST_F(MessagesEndToEnd, Code3AsksTheRegisteredVMCallbackFirst) {
    vm.Messages().Set(6957, u"Texte de la VM");
    ASSERT_EQ(vm.Start(1, 1), 1);
    std::u16string buffer;
    // Setting a text in the VM is not enough: until the callback is registered, the module answers
    // from its own blocks.
    EXPECT_EQ(Code3(6957, buffer, 128).answer, kLength6957) << "no callback yet";
    EXPECT_TRUE(vm.Messages().Requests().empty());

    ASSERT_EQ(vm.RegisterMessageCallback(), 1);
    Answer a = Code3(6957, buffer, 128);
    EXPECT_EQ(a.answer, 14);
    EXPECT_EQ(a.result, 14);
    EXPECT_EQ(Text(buffer), u"Texte de la VM");

    // The VM's answer is its text's full length, whatever the buffer took.
    a = Code3(6957, buffer, 1);
    EXPECT_EQ(a.answer, 14);
    // The single place takes the first letter and not a terminator, whereas the module's own
    // blocks put a terminator there and answer 0.
    EXPECT_EQ(buffer[0], u'T');

    vm.Messages().ClearRequests();
    a = Code3(6957, buffer, 0);
    EXPECT_EQ(a.answer, 0);
    EXPECT_TRUE(vm.Messages().Requests().empty()) << "no room: the VM is not asked";

    // An id the VM has no text for comes from the module's blocks.
    a = Code3(9970, buffer, 128);
    EXPECT_EQ(Text(buffer), u"Impossible de faire pivoter l'image.");
    // The log was cleared and the call with size 0 added nothing, so this one id shows that the VM
    // was asked before the module fell back on its blocks.
    EXPECT_EQ(vm.Messages().Requests(), std::vector<int32_t>{9970});
}

TEST_F(MessagesEndToEnd, Code4AnswersTheKindAndOtherCodesZero) {
    EXPECT_EQ(vm.CommandeComposante(4, 6957), 0);
    EXPECT_EQ(vm.CommandeComposante(4, 4881), 0);
    EXPECT_EQ(vm.CommandeComposante(4, 12345), -1);
    EXPECT_EQ(vm.CommandeComposante(4, 0), -1) << "the header record is never found";
    EXPECT_EQ(vm.CommandeComposante(4, -1), -1);
    // Codes without a meaning here answer 0, the same value code 4 gives for a known id, so 0
    // alone does not prove that a code exists.
    for (int32_t code : {0, 1, 5, 99, -2})
        EXPECT_EQ(vm.CommandeComposante(code, 6957), 0) << code;
}

TEST_F(MessagesEndToEnd, TheVMsLanguagePicksTheBlock) {
    struct Case {
        int32_t language;
        const char16_t* expected;
    };
    // Both language settings are made before the start, and the stop at the end of the pass gives
    // the next language a fresh start.
    for (const Case& c : {Case{10, kSpanish6957}, Case{12, kFrench6957}, Case{9, kEnglish6957}}) {
        SCOPED_TRACE(c.language);
        vm.SetLanguage(c.language);
        vm.SetCurrentLanguage(c.language);
        ASSERT_EQ(vm.Start(1, 1), 1);
        std::u16string buffer;
        EXPECT_GT(Code3(6957, buffer, 128).answer, 0);
        EXPECT_EQ(Text(buffer), c.expected);
        vm.Stop();
    }
}

TEST_F(MessagesEndToEnd, TheModuleFollowsTheVMsCurrentLanguageWord) {
    ASSERT_EQ(vm.Start(1, 1), 1);
    std::u16string buffer;
    Code3(6957, buffer, 128);
    EXPECT_EQ(Text(buffer), kFrench6957);
    // No restart follows, so the Spanish text below shows that the language is looked up at the
    // request and not fixed at the start.
    vm.SetCurrentLanguage(10);  // changed after the start
    Code3(6957, buffer, 128);
    EXPECT_EQ(Text(buffer), kSpanish6957);
}

TEST_F(MessagesEndToEnd, InstancesComeFromTheDescriptorsFactoryAndGoThroughSlot6) {
    ASSERT_EQ(vm.Start(1, 1), 1);
    qxhost::ComposanteInstance instance = vm.NewInstance(61);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->nGetProtocol(), 8);
    EXPECT_EQ(instance->nGetVersion(), 2);
    EXPECT_EQ(instance->nGetComposante(), 61);

    const qxhost::ErrorReading error = instance.Error();
    // An error record is present even when nothing has failed. IsError, not presence, tells the
    // two apart.
    EXPECT_TRUE(error.present);
    EXPECT_EQ(error.level, 1);
    EXPECT_EQ(error.number, 0u);
    EXPECT_TRUE(error.message.empty());
    EXPECT_FALSE(error.IsError());

    // A call as the VM makes it: its context stored first, the error read after.
    auto* context = reinterpret_cast<STCallContext*>(&instance);
    // The call answers the context it replaces: null the first time, and this pointer when it is
    // cleared after the requests.
    EXPECT_EQ(instance->pSetCallContext(context), nullptr);
    STComposanteRequest request{{0, 0}, 3, 4};
    EXPECT_TRUE(instance->bRunRequest2(&request));
    EXPECT_EQ(instance->nRunRequest(&request), 0);
    EXPECT_EQ(instance->pSetCallContext(nullptr), context) << "restored after the requests";

    qxhost::ComposanteInstance second = vm.NewInstance(61);
    ASSERT_TRUE(second);
    EXPECT_NE(second.Get(), instance.Get());
    // Two instances of one component have separate error records, so releasing the first leaves
    // the second's readable.
    EXPECT_NE(second->pGetError(), instance->pGetError());
    instance.Reset();
    EXPECT_FALSE(instance);
    EXPECT_FALSE(second.Error().IsError()) << "the other instance lives on";
    second.Reset();

    EXPECT_FALSE(vm.NewInstance(25)) << "component 25's instance class is not there yet";
    EXPECT_FALSE(vm.NewInstance(99)) << "no such component";
}

TEST_F(MessagesEndToEnd, InstancesNeedNoStart) {
    // The descriptors answer from load on; so does their factory.
    qxhost::ComposanteInstance instance = vm.NewInstance(61);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->bSetOption(1, 99), true);
    EXPECT_EQ(instance->bSetOption(2, 99), false);
}

}  // namespace
