// The real module, loaded and driven by the VM stand-in as the VM drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <dlfcn.h>

#include "host/vm/vm_host.h"
#include "platform/win32/kernel.h"
#include "platform/win32/standin_libraries.h"

namespace {

// The module is loaded once for the suite, so its state lives on from test to test. That is why
// each test begins with cleared settings and records and ends with the module fully stopped.
class ModuleEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(qxhost::Vm().LoadModule(QX_MODULE_PATH, &error)) << error;
    }
    static void TearDownTestSuite() { qxhost::Vm().UnloadModule(); }

    void SetUp() override {
        vm.ResetSettings();
        vm.ClearRecords();
    }
    void TearDown() override {
        // Each test starts at most a few times; stops beyond the count do nothing.
        for (int i = 0; i < 8; ++i)
            vm.Stop();
    }

    qxhost::VirtualMachine& vm = qxhost::Vm();
};

TEST_F(ModuleEndToEnd, ExportsTheEntryPointsAndNothingElse) {
    EXPECT_NE(vm.Exports().execution, nullptr);
    // RTLD_NOLOAD gives a handle only if the module is already loaded, so the check looks at the
    // copy the VM is using. The handle adds a reference, which dlclose gives back.
    void* module = dlopen(QX_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    // The last name is the C++ mangled form of nExecution(int, long), so neither spelling of it
    // may be visible.
    for (const char* hidden : {"nExecution", "gpModuleLink", "ModuleLoad", "_Z10nExecutionil"}) {
        EXPECT_EQ(dlsym(module, hidden), nullptr) << hidden;
    }
    dlclose(module);
}

TEST_F(ModuleEndToEnd, StartAsksForTheServicesInTheirOrder) {
    ASSERT_EQ(vm.Start(1, 1), 1);
    const std::vector<int32_t> expected{9, 10, 12, 13, 2, 18, 15, 20, 14, 17, 7, 1, 5, 3, 4, 8};
    EXPECT_EQ(vm.ServiceRequests(), expected);
}

TEST_F(ModuleEndToEnd, TwoStartsTwoStopsUnlinkAtTheSecondStop) {
    ASSERT_EQ(vm.Start(1, 1), 1);
    ASSERT_EQ(vm.Start(1, 1), 1);
    // Service 9 is the first one asked for when linking, so the number of its requests tells how
    // many times the module has linked.
    EXPECT_EQ(vm.ServiceRequestCount(9), 1) << "the second start links nothing";
    EXPECT_EQ(vm.Stop(), 1);
    // Code 4963 answers 1 while the link exists and 2 once it is gone, which makes the unlinking
    // visible from outside.
    EXPECT_EQ(vm.Execute(4963, 0), 1) << "still linked after the first stop";
    EXPECT_EQ(vm.Stop(), 1);
    EXPECT_EQ(vm.Execute(4963, 0), 2) << "the object manager is known, the link is gone";
    EXPECT_EQ(vm.Stop(), 1);

    vm.ClearRecords();
    ASSERT_EQ(vm.Start(1, 1), 1);
    EXPECT_EQ(vm.ServiceRequestCount(9), 1) << "a start after the final stop links again";
}

TEST_F(ModuleEndToEnd, SizeWordDecidesWhereTheServicesObjectComesFrom) {
    IVMServices* services = &vm.ServicesObject();
    // The third argument is the size word of the start block. With 8 the services object passed
    // along is ignored and service 7 is requested instead; 16 is enough to cover the field at
    // offset 16.
    ASSERT_EQ(vm.Start(1, 1, 8, services), 1);
    EXPECT_EQ(vm.ServiceRequestCount(7), 1) << "size 8: offset 16 is not read";
    vm.Stop();

    vm.ClearRecords();
    ASSERT_EQ(vm.Start(1, 1, 16, services), 1);
    EXPECT_EQ(vm.ServiceRequestCount(7), 0) << "size 16: the block's services object is used";
}

// Finds no name at all, so the library loads but has no execution entry to offer.
void* NoExports(const char*) {
    return nullptr;
}

TEST_F(ModuleEndToEnd, VMLibraryWithoutExecutionFailsCleanly) {
    ASSERT_TRUE(QxRegisterStandInLibrary(u"vm-without-execution.dll", NoExports));
    HMODULE noVM = LoadLibraryW(u"vm-without-execution.dll");
    ASSERT_NE(noVM, nullptr);
    EXPECT_EQ(vm.Start(1, 1, 16, nullptr, noVM), 0);
    // The start gives up before it asks for a single service, so there is nothing to undo.
    EXPECT_TRUE(vm.ServiceRequests().empty());
    EXPECT_EQ(vm.Start(1, 1), 1) << "the failed start left no link behind";
    EXPECT_EQ(vm.ServiceRequestCount(9), 1);
    FreeLibrary(noVM);
}

TEST_F(ModuleEndToEnd, EventAndUnknownCodes) {
    // The first pass runs with the module not started and the second after a start: these codes
    // must answer the same in both.
    for (bool started : {false, true}) {
        if (started) {
            ASSERT_EQ(vm.Start(1, 1), 1);
        }
        EXPECT_EQ(vm.Execute(5238, 0), 0);
        for (int32_t code : {4879, 5684, 5864})
            EXPECT_EQ(vm.Execute(code, 0), 1) << code;
        for (int32_t code : {0, 3053, 3986, 4874, 12345})
            EXPECT_EQ(vm.Execute(code, 0), 0) << code;
    }
    EXPECT_EQ(vm.Execute(4878, reinterpret_cast<intptr_t>(&vm.LocaleService())), 1);
    // The loop made one start, which this stop matches; the next one is beyond the count.
    EXPECT_EQ(vm.Stop(), 1);
    EXPECT_EQ(vm.Stop(), 1) << "a stop with no start left answers 1";
}

}  // namespace
