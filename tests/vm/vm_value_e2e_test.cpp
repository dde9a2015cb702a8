// bInitKLConvFromVM of the real module, called by the VM stand-in that loaded it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/vm/vm_host.h"
#include "platform/win32/kernel.h"
#include "platform/win32/standin_libraries.h"

namespace {

// It exists to have an address that an export lookup can return; the tests look only at what the
// init call answers.
int32_t StandInConversion(const void*, int32_t, void*, int32_t, int32_t, void*) {
    return 0;
}

// A VM library with only the first of the two conversion exports.
void* OnlyTheConversion(const char* name) {
    // Every other name gets null, so a lookup of the second export fails after the first has
    // succeeded.
    if (std::strcmp(name, "nConversionDepassementExt") == 0) {
        return reinterpret_cast<void*>(&StandInConversion);
    }
    return nullptr;
}

void* NoExports(const char*) {
    return nullptr;
}

// The module is loaded once for the whole suite and unloaded after the last test, so pointers
// linked by one test are still there in the next.
class VMValueEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(qxhost::Vm().LoadModule(QX_MODULE_PATH, &error)) << error;
    }
    static void TearDownTestSuite() { qxhost::Vm().UnloadModule(); }

    static int32_t Init(HMODULE vmModule, int32_t a, int32_t b) {
        // A missing export fails the test and yields -1, which no test expects, instead of a call
        // through a null pointer.
        const qxhost::InitKLConvFromVMFn init = qxhost::Vm().Exports().initKLConvFromVM;
        EXPECT_NE(init, nullptr);
        return init != nullptr ? init(vmModule, a, b) : -1;
    }
};

TEST_F(VMValueEndToEnd, FindsTheVMsConversionExports) {
    const HMODULE vm = qxhost::VirtualMachine::VMModuleHandle();
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(Init(vm, 2, 2), 1);
    // The accepted pairs (2, 2) and (5, -3) and the refused (1, 2), (2, 3) and (-1, 0) fit a first
    // word of at least 2 and a second of at most 2.
    EXPECT_EQ(Init(vm, 5, -3), 1);
    EXPECT_EQ(Init(vm, 2, 2), 1) << "a second call replaces the pointers";
}

TEST_F(VMValueEndToEnd, VersionWordsOutsideTheRangeAnswerZero) {
    const HMODULE vm = qxhost::VirtualMachine::VMModuleHandle();
    EXPECT_EQ(Init(vm, 1, 2), 0);
    EXPECT_EQ(Init(vm, 2, 3), 0);
    EXPECT_EQ(Init(vm, -1, 0), 0);
    // Nothing is looked up: an invalid module handle is never touched.
    EXPECT_EQ(Init(reinterpret_cast<HMODULE>(0x1234), 1, 2), 0);
}

TEST_F(VMValueEndToEnd, AMissingExportAnswersZero) {
    ASSERT_TRUE(QxRegisterStandInLibrary(u"vm-no-conversions.dll", NoExports));
    ASSERT_TRUE(QxRegisterStandInLibrary(u"vm-half-conversions.dll", OnlyTheConversion));
    HMODULE none = LoadLibraryW(u"vm-no-conversions.dll");
    HMODULE half = LoadLibraryW(u"vm-half-conversions.dll");
    ASSERT_NE(none, nullptr);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(Init(none, 2, 2), 0);
    EXPECT_EQ(Init(half, 2, 2), 0);
    EXPECT_EQ(Init(nullptr, 2, 2), 0);
    // The real module still answers 1 after three failed calls, so a failure does not block a
    // later link.
    EXPECT_EQ(Init(qxhost::VirtualMachine::VMModuleHandle(), 2, 2), 1);
    FreeLibrary(none);
    FreeLibrary(half);
}

}  // namespace
