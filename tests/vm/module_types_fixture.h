// A test suite against the real module loaded by the VM stand-in: the module is started once
// for the suite, its descriptors read and component 61's types registered, as the VM does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/vm/descriptor_reader.h"
#include "host/vm/language_types.h"
#include "host/vm/vm_host.h"

namespace qx_test {

class ModuleTypesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(qxhost::Vm().LoadModule(QX_MODULE_PATH, &error)) << error;
        ASSERT_EQ(qxhost::Vm().Start(1, 1), 1);
        ASSERT_TRUE(
            qxhost::ReadDescriptors(qxhost::Vm().Exports().infoComposante, &descriptors(), &error))
            << error;
        const qxhost::ComponentInfo* c61 = descriptors().Find(61);
        ASSERT_NE(c61, nullptr);
        ASSERT_TRUE(types().Register(*c61, &error)) << error;
    }
    static void TearDownTestSuite() {
        types().Unregister();
        for (int i = 0; i < 4; ++i)
            qxhost::Vm().Stop();
        qxhost::Vm().UnloadModule();
    }

    static qxhost::ModuleDescriptors& descriptors() {
        static qxhost::ModuleDescriptors d;
        return d;
    }
    static qxhost::LanguageTypes& types() {
        static qxhost::LanguageTypes t;
        return t;
    }
};

}  // namespace qx_test
