#include <gtest/gtest.h>

#include <vector>

#include "host/vm/vm_execution.h"
#include "host/vm/vm_host.h"
#include "platform/win32/kernel.h"
#include "vm_fixture.h"

namespace {

using namespace qx::vm;

template <typename T>
T* AskFor(int32_t service) {
    return reinterpret_cast<T*>(Execution(kVMServiceRequest, service));
}

using ExecutionTest = VmTest;

TEST_F(ExecutionTest, ServiceAnswersAndTheirOrderAreRecorded) {
    // The order the module asks in when it links and starts.
    const std::vector<int32_t> order = {9, 10, 12, 13, 2, 18, 15, 20, 14, 17, 7, 1, 5, 3, 4, 8};
    std::vector<intptr_t> answers;
    for (int32_t service : order)
        answers.push_back(Execution(kVMServiceRequest, service));
    EXPECT_EQ(vm.ServiceRequests(), order);

    EXPECT_EQ(answers[0],
              reinterpret_cast<intptr_t>(static_cast<IVMObjectManager*>(&vm.Objects())));
    EXPECT_EQ(answers[2], reinterpret_cast<intptr_t>(static_cast<IVMLocale*>(&vm.LocaleService())));
    EXPECT_EQ(answers[3],
              reinterpret_cast<intptr_t>(static_cast<IVMStringAllocator*>(&vm.Allocator())));
    EXPECT_EQ(answers[4], 12);
    EXPECT_EQ(answers[5], reinterpret_cast<intptr_t>(vm.LanguageWord()));
    EXPECT_EQ(answers[7],
              reinterpret_cast<intptr_t>(static_cast<IVMComposanteRegistry*>(&vm.Registry())));
    EXPECT_EQ(answers[10],
              reinterpret_cast<intptr_t>(static_cast<IVMServices*>(&vm.ServicesObject())));
    for (size_t unused : {1, 6, 8, 9, 12, 13, 15})
        EXPECT_EQ(answers[unused], 0) << order[unused];
    EXPECT_EQ(*AskFor<int32_t>(kServiceLanguageWord), 12);
    EXPECT_EQ(vm.ServiceRequestCount(kServiceLanguageWord), 2);

    // The services answer through their interfaces.
    EXPECT_EQ(AskFor<IVMLocale>(kServiceLocale)->nGetCodePage(), 1252u);
    void* buffer = nullptr;
    auto* allocator = AskFor<IVMStringAllocator>(kServiceStringAllocator);
    ASSERT_EQ(allocator->nAllocate(&buffer, 4, 0), 0);
    EXPECT_EQ(vm.Allocator().LiveBuffers(), 1);
    allocator->Free(buffer);
    EXPECT_EQ(vm.Allocator().LiveBuffers(), 0);

    vm.ClearRecords();
    EXPECT_TRUE(vm.ServiceRequests().empty());
}

TEST_F(ExecutionTest, SettingsChangeTheAnswers) {
    vm.SetLanguage(9);
    vm.SetRunTimeKind(5);
    vm.SetOptionFlags(0x9000);
    vm.SetCodePage(65001);
    vm.SetCurrentLanguage(10);
    EXPECT_EQ(Execution(kVMServiceRequest, kServiceLanguage), 9);
    EXPECT_EQ(Execution(kVMServiceRequest, kServiceRunTimeKind), 5);
    EXPECT_EQ(Execution(kVMServiceRequest, kServiceOptionFlags), 0x9000);
    EXPECT_EQ(AskFor<IVMLocale>(kServiceLocale)->nGetCodePage(), 65001u);
    int32_t* word = AskFor<int32_t>(kServiceLanguageWord);
    EXPECT_EQ(*word, 10);
    vm.SetCurrentLanguage(4);  // the module follows the word, not a copy
    EXPECT_EQ(*word, 4);

    vm.SetLanguageWordAvailable(false);
    EXPECT_EQ(Execution(kVMServiceRequest, kServiceLanguageWord), 0);
    for (int32_t service : {7, 9, 12, 13, 20}) {
        vm.SetServiceAvailable(service, false);
        EXPECT_EQ(Execution(kVMServiceRequest, service), 0) << service;
    }
    vm.ResetSettings();
    EXPECT_EQ(Execution(kVMServiceRequest, kServiceLanguage), 12);
    EXPECT_NE(Execution(kVMServiceRequest, kServiceLanguageWord), 0);
    EXPECT_NE(Execution(kVMServiceRequest, kServiceObjectManager), 0);
    EXPECT_EQ(*word, 12);
}

TEST_F(ExecutionTest, OtherCodesAndNumbersAnswerZero) {
    for (int32_t code : {0, 3052, 3054, 3985, -1}) {
        EXPECT_EQ(Execution(code, kServiceObjectManager), 0) << code;
    }
    EXPECT_TRUE(vm.ServiceRequests().empty());  // only 3053 is a service request
    for (intptr_t number : {intptr_t{0}, intptr_t{6}, intptr_t{11}, intptr_t{19}, intptr_t{21},
                            intptr_t{-9}, intptr_t{1} << 40}) {
        EXPECT_EQ(Execution(kVMServiceRequest, number), 0) << number;
    }
    EXPECT_EQ(vm.ServiceRequests().size(), 7u);
}

TEST_F(ExecutionTest, ModuleHandleOfTheVmFindsItsExecution) {
    HMODULE handle = qxhost::VirtualMachine::VMModuleHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle, qxhost::VirtualMachine::VMModuleHandle());
    auto execution = reinterpret_cast<VMExecutionFn>(
        reinterpret_cast<void*>(GetProcAddress(handle, "Execution")));
    ASSERT_NE(execution, nullptr);
    EXPECT_EQ(execution, &Execution);
    EXPECT_EQ(execution(kVMServiceRequest, kServiceLanguage), 12);
}

TEST_F(ExecutionTest, WithoutAModuleCallsAnswerZero) {
    EXPECT_FALSE(vm.ModuleLoaded());
    EXPECT_EQ(vm.Start(0, 0), 0);
    EXPECT_EQ(vm.Stop(), 0);
    EXPECT_EQ(vm.InfoComposante(0, 0), 0);
    EXPECT_EQ(vm.CommandeComposante(2, 0), 0);
    EXPECT_EQ(vm.RegisterMessageCallback(), 0);
    EXPECT_TRUE(vm.ServiceRequests().empty());
}

TEST_F(ExecutionTest, LoadModuleFindsTheExportsAndReportsFailures) {
    std::string error;
    EXPECT_FALSE(vm.LoadModule("/nonexistent/libnothing.so", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(vm.ModuleLoaded());

    ASSERT_TRUE(vm.LoadModule(QX_MODULE_PATH, &error)) << error;
    EXPECT_TRUE(vm.ModuleLoaded());
    EXPECT_NE(vm.Exports().execution, nullptr);
    error.clear();
    EXPECT_FALSE(vm.LoadModule(QX_MODULE_PATH, &error));
    EXPECT_FALSE(error.empty());
    vm.UnloadModule();
    EXPECT_FALSE(vm.ModuleLoaded());
    EXPECT_EQ(vm.Exports().execution, nullptr);
}

}  // namespace
